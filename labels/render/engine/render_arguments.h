// The renderer's command line. Each argument is a token; keywords are found
// by a case-sensitive search in the token's name (the part before its first
// "="), and a value is everything after that "=" (so a path may hold "="):
//   Source=<design>   LOADMERFILD=<merge data file>   CALLER=<caption>
//   NOMERGE (merge fields drawn as placeholders)   RMERFIELD (no effect)
//   /Debug (skipped)
// A token without "=" and without a keyword continues the value named last
// after a blank (a path that reached the renderer in pieces); before any
// value it starts the design's path. A token with "=" and no keyword is
// skipped; a keyword without "=" only makes its value the one named last.
#pragma once

#include <string>
#include <vector>

namespace ulvic {

struct RenderArguments {
  std::string source;
  std::string mergeData;
  std::string caller;
  bool placeholders = false;
  bool fieldMask = false;
};

RenderArguments parseRenderArguments(const std::vector<std::string>& tokens);

}  // namespace ulvic
