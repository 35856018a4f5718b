// Parsing of the worker tools' switch-and-value pairs.
#include "tools/common/command_line.h"

#include <cctype>
#include <optional>

#include "platform/core/text.h"
#include "suite/write_speeds.h"

namespace tools {
namespace {

enum class Field { Caller, Action, Target, Source, Speed, Mode, Quality, Unknown };

// Case does not matter. Outside the Tool flavor "mode" and "quality" are Unknown, which also
// decides below whether "-mode" is a switch at all.
Field fieldOf(std::string_view name, CommandLineFlavor flavor) {
  const std::string n = plat::foldCase(name);
  if (n == "caller" || n == "c") return Field::Caller;
  if (n == "action" || n == "a") return Field::Action;
  if (n == "target" || n == "t") return Field::Target;
  if (n == "source" || n == "s") return Field::Source;
  if (n == "speed") return Field::Speed;
  if (flavor == CommandLineFlavor::Tool && n == "mode") return Field::Mode;
  if (flavor == CommandLineFlavor::Tool && n == "quality") return Field::Quality;
  return Field::Unknown;
}

// The name of a switch argument, or nothing when the argument is a value.
std::optional<std::string> switchName(const std::string& arg, CommandLineFlavor flavor) {
  // Two dashes and a letter make a switch even when the name is unknown, so the values after it
  // are collected and dropped instead of joining the previous switch.
  if (arg.size() >= 3 && arg[0] == '-' && arg[1] == '-' &&
      std::isalpha(static_cast<unsigned char>(arg[2]))) {
    return arg.substr(2);
  }
  // With one dash only known names count, so a value such as "-5" stays a value.
  if (arg.size() >= 2 && arg[0] == '-' && arg[1] != '-' &&
      fieldOf(std::string_view(arg).substr(1), flavor) != Field::Unknown) {
    return arg.substr(1);
  }
  return std::nullopt;
}

void assign(ToolCommandLine& line, Field field, std::string value) {
  switch (field) {
    case Field::Caller:
      line.caller = std::move(value);
      break;
    case Field::Action:
      line.action = std::move(value);
      break;
    case Field::Target:
      line.target = std::move(value);
      break;
    case Field::Source:
      line.source = std::move(value);
      break;
    case Field::Speed:
      line.speed = std::move(value);
      break;
    case Field::Mode:
      line.debug = value == "debug";
      break;
    case Field::Quality:
      // Text that does not start with a number gives 0.
      line.quality = plat::leadingNumber<int>(value).value_or(0);
      break;
    case Field::Unknown:
      break;
  }
}

}  // namespace

std::string normaliseSpeed(std::string_view speed) { return suite::speedLabel(speed); }

// Joins the arguments up to the next switch with single spaces: --source My Disc.iso gives "My
// Disc.iso". A repeated switch replaces the earlier value, and one without a value sets an empty
// text.
ToolCommandLine parseToolCommandLine(const std::vector<std::string>& args,
                                     CommandLineFlavor flavor) {
  ToolCommandLine line;
  std::optional<Field> pending;
  std::string value;
  // Kept apart from value.empty() so that an empty first argument still gets its space: "" and "a"
  // give " a".
  bool haveValue = false;
  auto flush = [&] {
    if (pending) assign(line, *pending, value);
    pending.reset();
    value.clear();
    haveValue = false;
  };
  for (const auto& arg : args) {
    if (auto name = switchName(arg, flavor)) {
      flush();
      pending = fieldOf(*name, flavor);
      continue;
    }
    if (!pending) continue;  // a value without a switch
    if (haveValue) value += ' ';
    value += arg;
    haveValue = true;
  }
  // No switch follows the last one to store its value.
  flush();
  line.speed = normaliseSpeed(line.speed);
  return line;
}

}  // namespace tools
