// Legal and unique names per file system.
//
// Each file system carries a different set of names. A name is first made
// legal (characters replaced, length cut, keeping the extension), then made
// unique among its siblings, in the order the folder lists them: a later name
// that clashes with an earlier one gets "_1", "_2", ... before its extension.
// The result depends only on the names and their order, and the time it takes
// grows in step with the number of siblings, however many of them clash.
//
// - ISO 9660 level 2: d-characters (A-Z 0-9 _), one '.' before the extension,
//   file name and extension at most 30 characters, folder names at most 31.
//   The names returned carry no ";1" version (the records add it).
//   Clashes compare the names as readers show them, so "A" (a file) and "A" (a
//   folder) clash.
// - Joliet: UCS-2 (a character beyond it, a UTF-16 surrogate pair, becomes
//   '_', so every reader lists the folder), no control characters and none of
//   * / : ; ? \, at most 64 units; clashes compare without regard to ASCII
//   case.
// - UDF: UTF-16 without '/' or NUL, at most 254 characters when every
//   character fits 8 bits, else 127, and at most 255 bytes once written as
//   UTF-8 (the longest name a Linux file system takes); clashes compare
//   exactly.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace burn::image {

struct NameRequest {
  std::u16string name;
  bool folder = false;
};

std::vector<std::string> uniqueIsoNames(const std::vector<NameRequest>& siblings);
std::vector<std::u16string> uniqueJolietNames(const std::vector<NameRequest>& siblings);
std::vector<std::u16string> uniqueUdfNames(const std::vector<NameRequest>& siblings);

// The longest name, in UTF-8 bytes, that a Linux file system takes.
constexpr std::size_t kMaxNameBytes = 255;

// A UTF-8 name cut to at most kMaxNameBytes on a character boundary, keeping
// its extension, with "_n" before the extension when `suffix` is above 0.
std::string localName(std::string_view name, bool folder, int suffix);

// `text` with every character outside UCS-2 (a surrogate pair, or a lone
// surrogate) replaced by one '_'.
std::u16string ucs2Only(std::u16string_view text);

// The ISO 9660 identifier of a directory record: "NAME.EXT;1" for files,
// "NAME" for folders.
std::string isoIdentifier(const std::string& name, bool folder);

// A volume identifier of at most `max` bytes: printable ASCII is kept as it
// is, anything else becomes '_'.
std::string isoVolumeIdentifier(std::u16string_view label, std::size_t max);

}  // namespace burn::image
