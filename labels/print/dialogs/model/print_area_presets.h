// Print-area presets: a printable area (outer diameter, the calibration's
// Max Size, and inner diameter, its Blank Center, both in millimetres)
// stored under a name the user types, one subkey per preset below
// "SOFTWARE\Velmora Systems\Print Area", whose default value is
// "<outer>,<inner>".
//
// A key name cannot hold a backslash (it separates keys), so a title is
// stored with every '\' written as "%5C" and every '%' as "%25"; listing
// turns them back. Titles without either character are stored exactly as
// typed, so presets written by other programs list as they are.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace labeldialogs {

inline constexpr const char* kPrintAreaKey = "SOFTWARE\\Velmora Systems\\Print Area";
// A preset's value is read through a 32-byte buffer: a longer one is not listed.
inline constexpr std::size_t kPresetValueRoom = 32;

struct PrintAreaPreset {
  std::string title;  // as the user typed it
  std::string outer;  // the value's text before the first ','
  std::string inner;  // the text after it, up to the next ','
};

// The subkey name of a title, and the title of a subkey name.
std::string presetKeyName(std::string_view title);
std::string presetTitle(std::string_view keyName);

// Whether a title can be stored: not empty, and its key name not longer than
// a key name may be.
bool presetTitleFits(std::string_view title);

// Stores (or replaces) a preset; false when the title does not fit or the
// registry cannot be written.
bool savePrintAreaPreset(std::string_view title, int maxSize, int blankCenter);

// Every readable preset in registry order; empty when the key is missing.
std::vector<PrintAreaPreset> listPrintAreaPresets();

// Deletes a preset by its title.
bool deletePrintAreaPreset(std::string_view title);

// The area a preset applies: the outer and inner diameter as whole numbers,
// clamped to what the calibration takes (90..120 and 15..50); nothing when
// the preset's texts are not numbers.
struct PrintArea {
  int maxSize = 118;
  int blankCenter = 22;
};
std::optional<PrintArea> presetArea(const PrintAreaPreset& preset);

}  // namespace labeldialogs
