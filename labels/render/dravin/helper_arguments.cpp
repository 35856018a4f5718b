// The render helper's command line.
#include "labels/render/dravin/helper_arguments.h"

#include "platform/core/text.h"

namespace dravin {
namespace {

// Walks the arguments once, with a pointer to the current string of the result deciding where
// value pieces go, so the options may come in any order and pieces before the first known name are
// dropped.
bool isName(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

std::string* fieldFor(HelperArguments& parsed, const std::string& name) {
  const std::string key = plat::foldCase(name);
  if (key == "caller" || key == "c") return &parsed.caller;
  if (key == "action" || key == "a") return &parsed.action;
  if (key == "target" || key == "t") return &parsed.target;
  if (key == "source" || key == "s") return &parsed.source;
  return nullptr;
}

}  // namespace

HelperArguments parseHelperArguments(const std::vector<std::string>& args) {
  HelperArguments parsed;
  std::string* field = nullptr;
  bool started = false;
  for (const std::string& arg : args) {
    if (isName(arg)) {
      field = fieldFor(parsed, arg.substr(arg[1] == '-' ? 2 : 1));
      // Clearing lets a repeated option replace its earlier value: "-a 15 -a 40" leaves 40, not
      // "15 40".
      if (field) field->clear();
      started = false;
      continue;
    }
    if (!field) continue;
    if (started) *field += ' ';
    *field += arg;
    started = true;
  }
  return parsed;
}

}  // namespace dravin
