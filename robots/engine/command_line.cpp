// Parsing of the robots manager's command text (see command_line.h).
#include "robots/engine/command_line.h"

#include <vector>

#include "platform/core/process.h"
#include "platform/core/text.h"

namespace robots {
namespace {

std::string optionName(std::string_view token) {
  std::size_t skip = 0;
  while (skip < token.size() && skip < 2 && token[skip] == '-') ++skip;
  return plat::foldCase(token.substr(skip));
}

bool isKnownOption(std::string_view name) {
  for (std::string_view known :
       {"caller", "c", "action", "a", "target", "t", "source", "s", "timeout", "o"}) {
    if (name == known) return true;
  }
  return false;
}

// A token that ends the value before it and starts a new option.
bool startsOption(std::string_view token) {
  if (token.size() < 2 || token[0] != '-') return false;
  if (token[1] == '-') return token.size() > 2;
  return isKnownOption(optionName(token));
}

void store(RobotCommandLine& line, const std::string& name, const std::string& value) {
  const auto put = [&](std::string& field, std::size_t width) {
    field = std::string(plat::cutUtf8(value, width));
  };
  if (name == "caller" || name == "c") {
    put(line.caller, RobotCommandLine::kCallerWidth);
  } else if (name == "action" || name == "a") {
    put(line.action, RobotCommandLine::kActionWidth);
  } else if (name == "target" || name == "t") {
    put(line.target, RobotCommandLine::kTargetWidth);
  } else if (name == "source" || name == "s") {
    put(line.source, RobotCommandLine::kSourceWidth);
  } else if (name == "timeout" || name == "o") {
    put(line.timeout, RobotCommandLine::kTimeoutWidth);
  }
}

}  // namespace

RobotCommandLine RobotCommandLine::parse(std::string_view text) {
  RobotCommandLine line;
  const std::vector<std::string> tokens = plat::splitCommandLine(text);
  std::size_t i = 0;
  while (i < tokens.size()) {
    // The name: a dash token loses its dashes; a plain word (such as a stray
    // "UI") is a name of its own that matches nothing.
    const std::string name = optionName(tokens[i]);
    ++i;
    std::string value;
    bool first = true;
    while (i < tokens.size() && !startsOption(tokens[i])) {
      if (!first) value += ' ';
      value += tokens[i];
      first = false;
      ++i;
    }
    store(line, name, value);
  }
  return line;
}

bool hasWholeArgument(std::string_view text, std::string_view word) {
  for (const std::string& token : plat::splitCommandLine(text)) {
    if (token == word) return true;
  }
  return false;
}

}  // namespace robots
