// Paths of the sibling programs a GUI program starts: each is the default
// value of its key under the maker key, with the fall-back file in the
// program folder where one is given. For the robots manager and the queue
// manager a key that opens but lacks its default value leaves the path
// empty. A worker tool (Testrel, Trimbel, Corvath, Sundral, Lumerra, Eraser,
// Grevik) writes its key only at its own first start, so on a fresh profile
// its key is missing or empty: its path is then the program of that name
// beside this one.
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

  // The path of one program (`tool` names the member), read again first when
  // the one kept names no program file: a tool that wrote its key after
  // these paths were read (at its first start) is found without a restart.
  const std::filesystem::path& current(std::filesystem::path ToolPaths::*tool,
                                       const std::filesystem::path& programFolder);
};

// True when `path` names a regular file this user may run.
bool isProgramFile(const std::filesystem::path& path);

// Reads every path; `programFolder` is the folder of the fall-backs.
ToolPaths readToolPaths(const std::filesystem::path& programFolder);

// The member of one of the suite's tools (ToolPaths::current reads it).
std::filesystem::path ToolPaths::*toolMember(suite::Tool tool);

}  // namespace frame
