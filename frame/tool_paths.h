// Paths of the sibling programs a GUI program starts: each is the default
// value of its key under the maker key, with the fall-back file in the
// program folder where one is given. A key that opens but lacks its default
// value leaves the path empty.
#pragma once

#include <filesystem>
#include <string>

#include "suite/programs.h"

namespace frame {

struct ToolPaths {
  std::filesystem::path harnel;     // robots manager
  std::filesystem::path kestrin;    // queue manager
  std::filesystem::path testrel;    // disc-information tool
  std::filesystem::path trimbel;    // data burner (key "Trimbor")
  std::filesystem::path ovlabeler;  // label designer
  std::filesystem::path ulvic;      // label renderer (checked to be readable)
  std::filesystem::path ovlabeler3;
  std::filesystem::path ulvic3;
  std::filesystem::path quellan;  // autorun suppressor
  std::filesystem::path sundral;
  std::filesystem::path lumerra;
  std::filesystem::path dremmic;
  std::filesystem::path grevik;
  std::filesystem::path eraser;
  std::filesystem::path corvath;
};

// Reads every path; `programFolder` is the folder of the fall-backs.
ToolPaths readToolPaths(const std::filesystem::path& programFolder);

// The path of one of the suite's tools.
std::filesystem::path toolPath(const ToolPaths& paths, suite::Tool tool);

}  // namespace frame
