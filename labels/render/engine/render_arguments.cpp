// The renderer's command line.
#include "labels/render/engine/render_arguments.h"

namespace ulvic {

// Fills the arguments in one pass over the tokens. `current` points at the member of the result
// named last, so that a later bare token can be appended to it. The order of the tests matters,
// because keywords are searched for anywhere in the name and the first match wins.
RenderArguments parseRenderArguments(const std::vector<std::string>& tokens) {
  RenderArguments parsed;
  std::string* current = nullptr;
  for (const std::string& token : tokens) {
    const std::size_t equals = token.find('=');
    const std::string name = token.substr(0, equals);
    const std::string value =
        equals == std::string::npos ? std::string() : token.substr(equals + 1);
    const auto keyword = [&](const char* word, std::string& target) {
      if (name.find(word) == std::string::npos) return false;
      if (equals != std::string::npos) target = value;
      current = &target;
      return true;
    };
    // Tested first, so that a program path such as "C:\Source\Ulvic.exe" is not taken for the
    // keyword "Source".
    if (name.find("Ulvic.exe") != std::string::npos) continue;
    if (name.find("NOMERGE") != std::string::npos) {
      parsed.placeholders = true;
      continue;
    }
    if (name.find("RMERFIELD") != std::string::npos) {
      parsed.fieldMask = true;
      continue;
    }
    // The || stops at the first keyword that matches, so one token sets at most one value.
    if (keyword("LOADMERFILD", parsed.mergeData) || keyword("CALLER", parsed.caller) ||
        keyword("Source", parsed.source)) {
      continue;
    }
    if (name.find("/Debug") != std::string::npos || equals != std::string::npos) continue;
    if (current) {
      *current += " " + token;
    } else {
      parsed.source += token;
      current = &parsed.source;
    }
  }
  return parsed;
}

}  // namespace ulvic
