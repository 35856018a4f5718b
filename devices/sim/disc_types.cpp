// The disc type codes of the burning library, their texts, the readable names
// velmora-sim takes, and the usual capacity of each kind of disc.
#include "devices/sim/disc_types.h"

#include <array>
#include <string>

#include "platform/core/text.h"

namespace sim {
namespace {

// Answers questions about a disc type code from one constant table, whose row position is the code
// itself, so rows must not be reordered or removed. Lookups by code go through info, which turns a
// code outside the table into a null pointer and so into an empty text, false or 0. The way back,
// from name to code, compares squeezed names over the rows that have one. The views handed out
// point at string literals and stay valid for the whole run.
struct TypeInfo {
  std::string_view text;
  std::string_view name;  // readable name; empty when the code has none
  std::uint32_t capacity;
  bool rewritable;
  bool readOnly;
};

// Indexed by code, 0..22. Capacities are the common sizes in 2048-byte sectors.
constexpr std::array<TypeInfo, 23> kTypes{{
    {"Unknown", "", 0, false, false},
    {"CD-ROM", "cd-rom", 359846, false, true},
    {"CD-R", "cd-r", 359846, false, false},
    {"CD-RW", "cd-rw", 359846, true, false},
    {"DVD-ROM", "dvd-rom", 2298496, false, true},
    {"DVD-R", "dvd-r", 2298496, false, false},
    {"DVD-RAM", "dvd-ram", 2236704, true, false},
    {"DVD-RW", "dvd-rw", 2298496, true, false},
    {"DVD-RW", "", 2298496, true, false},
    {"DVD+RW", "dvd+rw", 2295104, true, false},
    {"CD-ROM", "", 359846, false, true},
    {"CD-R", "", 359846, false, false},
    {"CD-RW", "", 359846, true, false},
    {"DVD+R", "dvd+r", 2295104, false, false},
    {"Empty", "", 0, false, false},
    {"DVD+R DL", "dvd+r-dl", 4173824, false, false},
    {"DVD-R DL", "dvd-r-dl", 4171712, false, false},
    {"BD-ROM", "bd-rom", 12219392, false, true},
    {"BD-R", "bd-r", 12219392, false, false},
    {"BD-RE", "bd-re", 12219392, true, false},
    {"HD-DVD-ROM", "hd-dvd-rom", 7500000, false, true},
    {"HD-DVD-R", "hd-dvd-r", 7500000, false, false},
    {"HD-DVD-RW", "hd-dvd-rw", 7500000, true, false},
}};

// The range check comes before the cast, since -1 as a size_t would become a huge index.
const TypeInfo* info(int code) {
  if (code < 0 || code >= static_cast<int>(kTypes.size())) return nullptr;
  return &kTypes[static_cast<std::size_t>(code)];
}

// "DVD+R DL", "dvd+r_dl", "dvd+rdl" all become "dvd+rdl" for comparison.
std::string squeeze(std::string_view name) {
  // The plus sign is kept, because it alone tells some kinds apart: "dvd-r" becomes "dvdr" while
  // "dvd+r" stays "dvd+r".
  std::string out;
  for (const char c : plat::foldCase(name))
    if (c != '-' && c != '_' && c != ' ') out += c;
  return out;
}

}  // namespace

std::string_view discTypeText(int code) {
  const TypeInfo* t = info(code);
  return t ? t->text : std::string_view();
}

std::optional<int> discTypeByName(std::string_view name) {
  const std::string wanted = squeeze(name);
  // A name made only of separators, such as "--", is also empty by now and names no disc.
  if (wanted.empty()) return std::nullopt;
  // Several codes share a text, but only one of them carries a name. "dvd-rw" therefore gives 7,
  // never 8, whose name is empty.
  for (std::size_t code = 0; code < kTypes.size(); ++code)
    if (!kTypes[code].name.empty() && squeeze(kTypes[code].name) == wanted)
      return static_cast<int>(code);
  return std::nullopt;
}

std::string_view discTypeName(int code) {
  const TypeInfo* t = info(code);
  return t ? t->name : std::string_view();
}

std::vector<std::string_view> discTypeNames() {
  std::vector<std::string_view> names;
  for (const TypeInfo& t : kTypes)
    if (!t.name.empty()) names.push_back(t.name);
  return names;
}

bool discTypeRewritable(int code) {
  const TypeInfo* t = info(code);
  return t && t->rewritable;
}

bool discTypeReadOnly(int code) {
  const TypeInfo* t = info(code);
  return t && t->readOnly;
}

// A result of 0 does not tell an unknown code from the Unknown and Empty rows, which hold 0
// themselves.
std::uint32_t discTypeCapacity(int code) {
  const TypeInfo* t = info(code);
  return t ? t->capacity : 0;
}

}  // namespace sim
