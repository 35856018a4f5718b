// The robots manager's command text: option names with one or two dashes,
// each followed by its value ("--caller Box1 --action load --target E:").
//
// The text is split as plat::splitCommandLine splits it, so a value that a
// caller passed as one argument (blanks, dashes and all) stays whole. A value
// ends at the next option: a token that names one of the known options
// (caller/c, action/a, target/t, source/s, timeout/o) or any token that starts
// with two dashes. A single-dash word that names no option ("-y.iso") is part
// of the value, never a cut. Every field is cleared before parsing and cut to
// its width on a character boundary.
#pragma once

#include <string>
#include <string_view>

namespace robots {

struct RobotCommandLine {
  static constexpr std::size_t kCallerWidth = 259;
  static constexpr std::size_t kActionWidth = 15;
  static constexpr std::size_t kTargetWidth = 127;
  static constexpr std::size_t kSourceWidth = 127;
  static constexpr std::size_t kTimeoutWidth = 31;

  std::string caller;
  std::string action;
  std::string target;
  std::string source;
  std::string timeout;

  static RobotCommandLine parse(std::string_view text);
};

// True when one whole argument of the text equals `word` (exact case).
bool hasWholeArgument(std::string_view text, std::string_view word);

}  // namespace robots
