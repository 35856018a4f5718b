// Forgetting a folder of programs (see reg_forget.h).
#include "platform/registry/tool/reg_forget.h"

#include <string_view>

namespace plat::regtext {
namespace {

// Deletes the text values under one root that name a folder or a path below it, then the keys this
// leaves without a use. forgetFolder trims and checks the folder and starts Forget::in at the
// root; in settles the subkeys first and tells its caller whether to delete the key itself. A
// failed deletion clears ok, but the walk goes on.
bool names(std::string_view text, std::string_view folder) {
  return text == folder ||
         (text.size() > folder.size() && text.starts_with(folder) && text[folder.size()] == '/');
}

struct Forget {
  std::string folder;
  // May be null; then nothing is listed.
  std::vector<std::string>* removed;
  bool ok = true;

  // Forgets below `key`; true when `key` itself should go.
  bool in(const RegistryKey& key) {
    bool changed = false;
    for (const std::string& name : key.subkeyNames()) {
      const auto sub = key.openSubkey(name);
      if (!sub || !in(*sub)) continue;
      if (!key.deleteSubkeyTree(name)) {
        ok = false;
        continue;
      }
      changed = true;
    }
    bool namedByDefault = false;
    for (const std::string& name : key.valueNames()) {
      const auto value = key.getValue(name);
      if (!value || value->type != RegType::String || !names(value->data, folder)) continue;
      if (!key.deleteValue(name)) {
        ok = false;
        continue;
      }
      changed = true;
      if (name.empty()) namedByDefault = true;
      if (removed) removed->push_back(key.path() + "\\" + (name.empty() ? "(default)" : name));
    }
    // Asked afresh, since the loop above may have deleted subkeys. The root, whose path is empty,
    // stays.
    if (key.path().empty() || !key.subkeyNames().empty()) return false;
    // A key that was empty before stays, because nothing in it changed.
    return namedByDefault || (changed && key.valueNames().empty());
  }
};

}  // namespace

bool forgetFolder(RegRoot root, const std::string& folder, std::vector<std::string>* removed,
                  std::string* error) {
  std::string_view trimmed = folder;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.remove_suffix(1);
  if (!trimmed.starts_with('/')) {
    if (error) *error = "not an absolute folder: \"" + folder + "\"";
    return false;
  }
  const auto top = RegistryKey::open(root, {});
  if (!top) {
    if (error) *error = registryError();
    return false;
  }
  Forget forget{std::string(trimmed), removed};
  forget.in(*top);
  if (!forget.ok && error) *error = registryError();
  return forget.ok;
}

}  // namespace plat::regtext
