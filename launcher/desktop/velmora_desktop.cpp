// velmora-desktop: writes the desktop entry and the picture of every program
// of the suite that has one and is installed, for the installation
// (cmake --install runs it):
//
//   velmora-desktop EXEC_FOLDER INSTALLED_FOLDER OUT_FOLDER
//
// EXEC_FOLDER is the program folder as the entries name it, INSTALLED_FOLDER
// where its programs lie now (the same, unless a staging root comes first),
// OUT_FOLDER receives applications/<name>.desktop, icons/<name>.svg and
// mime/packages/velmora-orvane.xml, the suite's own MIME types (files of
// those kinds already there are replaced or removed).
#include <QFile>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "frame/icons/suite_icons.h"
#include "launcher/desktop/desktop_entry.h"
#include "platform/core/files.h"
#include "platform/core/regular_file.h"
#include "suite/programs.h"

namespace fs = std::filesystem;

namespace {

// An empty folder of that name, keeping nothing of an earlier run.
bool freshFolder(const fs::path& folder) {
  std::error_code ec;
  fs::remove_all(folder, ec);
  return fs::create_directories(folder, ec) || fs::is_directory(folder);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s EXEC_FOLDER INSTALLED_FOLDER OUT_FOLDER\n", argv[0]);
    return 2;
  }
  const fs::path execFolder = argv[1], installed = argv[2], out = argv[3];
  const fs::path entries = out / "applications", pictures = out / "icons",
                 mime = out / "mime" / "packages";
  if (!freshFolder(entries) || !freshFolder(pictures) || !freshFolder(mime)) {
    std::fprintf(stderr, "velmora-desktop: cannot make %s\n", out.c_str());
    return 1;
  }
  for (const suite::AppInfo* app : suite::desktopPrograms()) {
    if (!plat::isExecutableFile(installed / app->program)) continue;  // not built
    std::string error;
    const fs::path entry = entries / desktop::entryFileName(*app);
    if (!plat::atomicReplace(entry, desktop::desktopEntry(*app, execFolder / app->program),
                             &error)) {
      std::fprintf(stderr, "velmora-desktop: %s\n", error.c_str());
      return 1;
    }
    const QString picture =
        QString::fromStdString((pictures / (std::string(app->icon) + ".svg")).string());
    if (!QFile::copy(icons::applicationDrawing(*app), picture) ||
        !QFile::setPermissions(
            picture, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther)) {
      std::fprintf(stderr, "velmora-desktop: cannot write %s\n", picture.toLocal8Bit().data());
      return 1;
    }
  }
  if (std::string error;
      !plat::atomicReplace(mime / desktop::kMimePackageFile, desktop::mimePackage(), &error)) {
    std::fprintf(stderr, "velmora-desktop: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
