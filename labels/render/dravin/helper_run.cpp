// One run of the render helper.
#include "labels/render/dravin/helper_run.h"

#include <unistd.h>

#include <fstream>
#include <system_error>

#include "frame/app_registration.h"
#include "labels/render/dravin/disc_shape.h"
#include "labels/render/engine/bmp_file.h"
#include "platform/core/files.h"
#include "platform/core/regular_file.h"
#include "platform/pictures/picture_file.h"
#include "platform/registry/registry.h"

namespace fs = std::filesystem;

namespace dravin {
namespace {

// Records the helper's path in the current user's registry, looks there for a newer version, and
// turns a source picture into a disc-shaped BMP. The program writes its version key first, then
// looks for a newer one, and takes the helper key's default value only when there is none.
// Rendering runs from a look at the first bytes through loading and cutting to the final rename.
std::string sizeText(const QImage& picture) {
  return "size (" + std::to_string(picture.width()) + " x " + std::to_string(picture.height()) +
         ")";
}

}  // namespace

void registerVersion(const fs::path& program) {
  const auto key = plat::RegistryKey::create(plat::RegRoot::CurrentUser,
                                             std::string(kHelperKey) + "\\" + kHelperVersion);
  if (key) key->setString({}, program.string());
}

void registerPath(const fs::path& program) {
  const auto key = plat::RegistryKey::create(plat::RegRoot::CurrentUser, kHelperKey);
  if (key) key->setString({}, program.string());
}

std::optional<fs::path> newerVersion(const fs::path& program) {
  const auto key = plat::RegistryKey::open(plat::RegRoot::CurrentUser, kHelperKey);
  if (!key) return std::nullopt;
  for (const std::string& name : key->subkeyNames()) {
    if (frame::compareVersions(name, kHelperVersion) <= 0) continue;
    const auto path = key->openSubkey(name)->getString();
    if (!path || path->empty()) continue;
    std::error_code ec;
    if (!fs::is_regular_file(*path, ec) || ::access(path->c_str(), X_OK) != 0) continue;
    // Compares the files themselves, so a link to this program or another spelling of its path
    // does not make it start itself.
    if (fs::equivalent(*path, program, ec)) continue;
    return fs::path(*path);
  }
  return std::nullopt;
}

bool renderDiscShape(const HelperArguments& arguments, const Log& log) {
  char head[16] = {};
  std::ifstream source;
  // Opening a FIFO would wait for a writer, so only regular files are opened; for others the head
  // stays zero and matches neither format.
  if (plat::isRegularFile(arguments.source)) source.open(arguments.source, std::ios::binary);
  if (!source || !source.read(head, sizeof head)) {
    log("Read [" + arguments.target + "] file header for file format failed");
  }
  const std::string_view bytes(head, sizeof head);
  const bool bmp = bytes.substr(0, 2) == "BM";
  // A JPEG starts with two two-byte markers and a two-byte length, which puts the first segment's
  // name at offset 6.
  const bool jpeg = bytes.substr(6, 4) == "JFIF" || bytes.substr(6, 4) == "Exif";
  std::string why;
  const QImage picture = (bmp || jpeg) ? plat::readPictureFile(arguments.source, &why) : QImage();
  if (picture.isNull()) {
    log("Unknown format");
    return false;
  }
  log(std::string(bmp ? "BMP: [" : "JPG: [") + arguments.target + "] " + sizeText(picture));
  // Written beside the target, so the rename stays within one directory and the target changes
  // only once the picture is complete.
  const fs::path saved = arguments.target + "~";
  if (!ulvic::writeBmp24(cutDiscShape(picture, arguments.action), saved, &why)) {
    log(why);
    return false;
  }
  log("Rendered image saved to [" + saved.string() + "]");
  std::error_code ec;
  fs::rename(saved, arguments.target, ec);
  if (ec) {
    log("rename [" + saved.string() + "] to [" + arguments.target + "] failed: " + ec.message());
    return false;
  }
  log("rename [" + saved.string() + "] to [" + arguments.target + "]");
  return true;
}

}  // namespace dravin
