// Print-area presets in the registry (see print_area_presets.h).
#include "labels/print/dialogs/model/print_area_presets.h"

#include <algorithm>

#include "labels/print/dialogs/model/print_calibration.h"
#include "platform/core/text.h"
#include "platform/registry/registry.h"

namespace labeldialogs {
namespace {

using plat::RegistryKey;
using plat::RegRoot;

// The accepted span is far wider than either diameter's range, so a stored 500 still parses and
// presetArea pulls it back to 120.
std::optional<int> wholeNumber(std::string_view text) {
  return plat::parseNumber<int>(plat::trim(text), -1000000, 1000000);
}

}  // namespace

// Escaping '%' as well keeps the mapping reversible: a typed "%5C" is stored as "%255C" and comes
// back as typed, where an unescaped one would be listed as a backslash.
std::string presetKeyName(std::string_view title) {
  std::string name;
  for (const char c : title) {
    if (c == '\\')
      name += "%5C";
    else if (c == '%')
      name += "%25";
    else
      name += c;
  }
  return name;
}

// One pass from left to right, and a decoded character is not looked at again: "%255C" yields '%'
// and then the plain letters "5C". A '%' that starts neither escape is kept as it is.
std::string presetTitle(std::string_view keyName) {
  std::string title;
  for (std::size_t i = 0; i < keyName.size(); ++i) {
    const std::string_view rest = keyName.substr(i);
    if (rest.size() >= 3 && plat::equalsNoCase(rest.substr(0, 3), "%5C")) {
      title += '\\';
      i += 2;
    } else if (rest.substr(0, 3) == "%25") {
      title += '%';
      i += 2;
    } else {
      title += keyName[i];
    }
  }
  return title;
}

bool presetTitleFits(std::string_view title) {
  // The length is measured on the escaped name, where each backslash or percent sign takes three
  // bytes, so a title can be refused although its typed length would fit.
  return !title.empty() && presetKeyName(title).size() <= plat::kMaxKeyNameBytes &&
         title.find('\0') == std::string_view::npos;
}

bool savePrintAreaPreset(std::string_view title, int maxSize, int blankCenter) {
  if (!presetTitleFits(title)) return false;
  const auto area = RegistryKey::create(RegRoot::CurrentUser, kPrintAreaKey);
  if (!area) return false;
  const auto preset = area->createSubkey(presetKeyName(title));
  // The empty value name addresses the key's default value. The numbers are stored as passed in;
  // clamping happens in presetArea when the preset is applied.
  return preset && preset->setString({}, plat::format("%d,%d", maxSize, blankCenter));
}

std::vector<PrintAreaPreset> listPrintAreaPresets() {
  std::vector<PrintAreaPreset> presets;
  const auto area = RegistryKey::open(RegRoot::CurrentUser, kPrintAreaKey);
  if (!area) return presets;
  for (const std::string& name : area->subkeyNames()) {
    const auto key = area->openSubkey(name);
    const auto value = key ? key->getString() : std::nullopt;
    // The limit leaves room for a terminator, so 31 characters is the longest value listed.
    if (!value || value->size() >= kPresetValueRoom) continue;
    const std::string text = value->substr(0, value->find('\0'));
    const auto comma = text.find(',');
    // Without a comma the whole text becomes the outer part and the inner part stays empty.
    // "118,22,5" gives "118" and "22"; the rest is dropped.
    PrintAreaPreset preset{presetTitle(name), text.substr(0, comma), {}};
    if (comma != std::string::npos) {
      const std::string rest = text.substr(comma + 1);
      preset.inner = rest.substr(0, rest.find(','));
    }
    presets.push_back(std::move(preset));
  }
  return presets;
}

bool deletePrintAreaPreset(std::string_view title) {
  // Opened, not created, so deleting from a missing key returns false and leaves no empty key
  // behind.
  const auto area = RegistryKey::open(RegRoot::CurrentUser, kPrintAreaKey);
  return area && area->deleteSubkeyTree(presetKeyName(title));
}

std::optional<PrintArea> presetArea(const PrintAreaPreset& preset) {
  const auto outer = wholeNumber(preset.outer);
  const auto inner = wholeNumber(preset.inner);
  if (!outer || !inner) return std::nullopt;
  // Numbers outside the ranges are moved to the nearest limit, not refused: "200,10" becomes 120
  // and 15.
  return PrintArea{std::clamp(*outer, kMaxSizeLow, kMaxSizeHigh),
                   std::clamp(*inner, kBlankCenterLow, kBlankCenterHigh)};
}

}  // namespace labeldialogs
