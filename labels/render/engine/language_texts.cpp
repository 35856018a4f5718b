// The language texts of the date and time items.
#include "labels/render/engine/language_texts.h"

#include "platform/core/text.h"
#include "platform/registry/registry.h"

namespace ulvic {

// Looks up texts in a language file, under the section that a registry value names, or "English"
// when the key or value is missing. Section and file are each loaded at first use and then kept,
// so later changes to them go unseen by the same object.
std::string readLanguageSection() {
  const auto key =
      plat::RegistryKey::open(plat::RegRoot::LocalMachine, "SOFTWARE\\Velmora Systems\\OvLabeler");
  if (!key) return "English";
  const auto value = key->getString("Language");
  if (!value) return "English";
  const std::u16string wide = plat::utf8ToUtf16(plat::cutUtf8(*value, 511));
  return plat::utf16ToUtf8(plat::cutUtf16(wide, 127));
}

LanguageTexts::LanguageTexts(std::filesystem::path iniFile) : iniFile_(std::move(iniFile)) {}

const std::string& LanguageTexts::section() {
  if (!section_) section_ = readLanguageSection();
  return *section_;
}

std::string LanguageTexts::text(std::string_view key, std::string_view fallback, std::size_t room) {
  if (!file_) file_ = plat::IniFile::load(iniFile_);
  return file_->get(section(), key, fallback, room);
}

}  // namespace ulvic
