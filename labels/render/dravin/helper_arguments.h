// The render helper's command line: pairs of an option name with one or two
// leading dashes and a value ("-caller", a caption, "-action", 15, "-target",
// an output BMP path, "-source", a picture path), names compared without
// regard to case, with the short forms c, a, t and s. A value runs up to the
// next argument that starts with a dash (a lone "-" is part of the value);
// the pieces of a value that arrived split at blanks are joined again with
// one blank. Unknown names are ignored.
#pragma once

#include <string>
#include <vector>

namespace dravin {

struct HelperArguments {
  std::string caller;
  std::string action;  // the hole's diameter in millimetres
  std::string target;  // the output BMP
  std::string source;  // the picture
};

HelperArguments parseHelperArguments(const std::vector<std::string>& args);

}  // namespace dravin
