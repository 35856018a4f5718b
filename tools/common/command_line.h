// The worker tools' command line: pairs of a switch name and a value.
//
// Callers pass each switch and each value as separate arguments ("--source",
// path), so a value is always whole, whatever blanks or dashes it holds. A
// switch is an argument of two dashes and a letter ("--target", "--Foo"), or
// one dash and a name the tool knows ("-t", "-speed"); names compare without
// regard to case. The value of a switch is the argument after it; when a
// caller split a value at its blanks, the following arguments up to the next
// switch are joined back with single blanks. A switch followed directly by
// another switch gets an empty value; a later pair of the same name replaces
// the earlier one; unknown names are ignored with their values.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tools {

struct ToolCommandLine {
  std::string caller;  // mailbox caption to answer to
  std::string action;
  std::string target;  // drive "E:" or, for the data burner, an image path
  std::string source;
  std::string speed;   // normalised to a speed label when it is one
  bool debug = false;  // "--mode debug" (the value compared exactly)
  int quality = 0;
};

// Which names a program takes: the data burner takes neither "mode" nor
// "quality".
enum class CommandLineFlavor { Tool, DataBurner };

// Parses the arguments after the program name.
ToolCommandLine parseToolCommandLine(const std::vector<std::string>& args,
                                     CommandLineFlavor flavor = CommandLineFlavor::Tool);

// The speed label of a speed text ("16x", "16 X", "16.0X" -> "16.0x"); a text
// that is not in the list stays exactly as passed (for example "MAX").
std::string normaliseSpeed(std::string_view speed);

}  // namespace tools
