// The suite's fixed folders (see suite_folders.h).
#include "suite/suite_folders.h"

#include <system_error>

#include "platform/core/files.h"
#include "platform/core/text.h"

namespace suite {

// Derives the suite's folder paths from the documents folder, afresh at each call, and creates
// folders only in makeTempFolder and createLogFolders. The other functions take their names from
// suiteFolders. Creation errors are dropped, so a returned path may not exist.
SuiteFolders suiteFolders() {
  SuiteFolders f;
  f.documents = plat::documentsFolder();
  f.maker = f.documents / "Velmora Systems";
  f.temp = f.maker / "Temp";
  f.log = f.maker / "ZRLOG";
  f.myJobs = f.maker / "Orvane Pro 3" / "My Jobs";
  f.queue = f.temp / "Orvane Pro 3" / "Queue";
  f.history = f.queue / "History";
  return f;
}

std::filesystem::path makeTempFolder() {
  const auto temp = suiteFolders().temp;
  std::error_code ec;
  std::filesystem::create_directories(temp, ec);
  return temp;
}

std::filesystem::path workFolderOn(const std::filesystem::path& root) {
  const auto temp = suiteFolders().temp;
  return root / temp.parent_path().filename() / temp.filename();
}

bool inWorkFolder(const std::filesystem::path& file) {
  if (file.empty() || !file.has_filename()) return false;
  // Normalized before the parent is taken, so "Temp/../a.iso" does not count as lying in "Temp".
  const auto folder = std::filesystem::absolute(file).lexically_normal().parent_path();
  const auto temp = std::filesystem::absolute(suiteFolders().temp).lexically_normal();
  // On other roots the last two folder names decide: "/mnt/x/Velmora Systems/Temp/a.iso" matches,
  // a file in a subfolder of that "Temp" does not.
  return folder == temp || (folder.filename() == temp.filename() &&
                            folder.parent_path().filename() == temp.parent_path().filename());
}

std::filesystem::path createLogFolders() {
  const SuiteFolders folders = suiteFolders();
  std::error_code ec;
  std::filesystem::create_directories(folders.temp, ec);
  for (int day = 1; day <= 31; ++day)
    std::filesystem::create_directories(folders.log / plat::format("%02d", day), ec);
  return folders.log;
}

}  // namespace suite
