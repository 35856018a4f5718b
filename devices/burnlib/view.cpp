// Volume label and view folder of a written data track.
#include "devices/burnlib/view.h"

#include <fstream>
#include <system_error>

#include "platform/core/text.h"

namespace burn {
namespace {

constexpr std::size_t kSector = 2048;

// Volume descriptors pad names with spaces, and NULs are dropped too. A name of padding alone
// becomes empty.
std::string trimRight(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

}  // namespace

// Empties the folder but keeps the folder itself. A missing folder gives an empty loop, and an
// entry that cannot be removed does not stop the others.
void clearView(const std::filesystem::path& viewFolder) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(viewFolder, ec)) {
    std::filesystem::remove_all(entry.path(), ec);
  }
}

std::string imageVolumeLabel(const std::filesystem::path& trackFile) {
  std::ifstream in(trackFile, std::ios::binary);
  return volumeLabelOf([&in](std::uint64_t sector, char* out) {
    // A failed read leaves error flags that would block the next seek, so they are cleared first.
    in.clear();
    in.seekg(static_cast<std::streamoff>(sector * kSector));
    return static_cast<bool>(in.read(out, static_cast<std::streamsize>(kSector)));
  });
}

std::string volumeLabelOf(const std::function<bool(std::uint64_t, char*)>& readSector) {
  std::string primary;
  // Volume descriptors start at sector 16 and end with the terminator (255).
  for (std::size_t sector = 16; sector < 16 + 32; ++sector) {
    std::string block(kSector, '\0');
    if (!readSector(sector, block.data())) break;
    if (block.compare(1, 5, "CD001") != 0) break;
    const auto type = static_cast<unsigned char>(block[0]);
    if (type == 255) break;
    // The primary name is only kept for now, since a Joliet descriptor may follow and wins.
    if (type == 1) primary = trimRight(block.substr(40, 32));
    if (type == 2 && block[88] == '%' && block[89] == '/') {
      // Joliet: the identifier is UTF-16 big-endian.
      std::u16string label;
      // 32 bytes give 16 code units; the bytes 00 42 become 'B'.
      for (std::size_t i = 40; i + 1 < 72; i += 2) {
        label.push_back(static_cast<char16_t>((static_cast<unsigned char>(block[i]) << 8) |
                                              static_cast<unsigned char>(block[i + 1])));
      }
      while (!label.empty() && (label.back() == u' ' || label.back() == 0)) label.pop_back();
      return plat::utf16ToUtf8(label);
    }
  }
  // Reached at the terminator, a failed read, a foreign sector or after sector 47; empty if no
  // primary descriptor was seen.
  return primary;
}

}  // namespace burn
