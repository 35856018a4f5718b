// Sibling program paths (see tool_paths.h).
#include "frame/tool_paths.h"

#include <unistd.h>

#include <fstream>
#include <system_error>

#include "platform/core/text.h"
#include "platform/registry/registry.h"
#include "suite/registry_keys.h"

namespace fs = std::filesystem;

namespace frame {
namespace {

// Builds the table of program paths from per-user registry keys, with files in a given folder as
// the fall-back. readToolPaths fills a whole ToolPaths through two helpers that differ in one
// case: keyPath leaves the path empty when the key opens without the value, workerPath then takes
// the program in the folder. ToolPaths::current later repeats that reading for a single member
// whose file cannot be run.
constexpr std::size_t kPathRoom = 260;

// The value of `name` of the key below the maker key; `fallback` when the key
// does not open; empty when the key opens without the value.
fs::path keyPath(const char* key, const fs::path& fallback, std::string_view name = {}) {
  const auto k = plat::RegistryKey::open(plat::RegRoot::CurrentUser, suite::makerSubkey(key));
  if (!k) return fallback;
  const auto value = k->getString(name);
  if (!value) return {};
  // Text longer than 259 is cut, so an overlong value gives a shortened path and no error.
  return fs::path(std::string(plat::cutUtf8(*value, kPathRoom - 1)));
}

// A worker tool: the key's value, else (no key, or no value in it) the
// program beside this one.
fs::path workerPath(const char* key, const fs::path& folder, const char* program) {
  // The empty fall-back makes a missing key and a missing value look alike, so one test covers
  // both.
  fs::path path = keyPath(key, {});
  return path.empty() ? folder / program : path;
}

}  // namespace

ToolPaths readToolPaths(const fs::path& folder) {
  ToolPaths p;
  namespace keys = suite::toolkeys;
  p.harnel = keyPath(keys::kHarnel, folder / "Harnel");
  p.kestrin = keyPath(keys::kKestrin, folder / "Kestrin");
  p.testrel = workerPath(keys::kTestrel, folder, "Testrel");
  p.trimbel = workerPath(keys::kTrimbel, folder, "Trimbel");
  p.ovlabeler = keyPath(keys::kOvlabeler, {});
  p.ulvic = keyPath(keys::kOvlabeler, {}, "ULP");
  if (p.ulvic.empty()) p.ulvic = folder / "Ulvic";
  // Opening the file is the test: a renderer that cannot be read leaves the path empty.
  if (!std::ifstream(p.ulvic, std::ios::binary)) p.ulvic.clear();
  p.ovlabeler3 = keyPath(keys::kOvlabeler3, {});
  p.ulvic3 = keyPath(keys::kOvlabeler3, {}, "ULP3");
  if (p.ulvic3.empty()) p.ulvic3 = folder / "Ulvic3";
  p.quellan = keyPath(keys::kQuellan, folder / "Quellan");
  p.sundral = workerPath(keys::kSundral, folder, "Sundral");
  p.lumerra = workerPath(keys::kLumerra, folder, "Lumerra");
  p.dremmic = keyPath(keys::kDremmic, {});
  p.grevik = workerPath(keys::kGrevik, folder, "Grevik");
  p.eraser = workerPath(keys::kEraser, folder, "Eraser");
  p.corvath = workerPath(keys::kCorvath, folder, "Corvath");
  return p;
}

fs::path ToolPaths::*toolMember(suite::Tool tool) {
  switch (tool) {
    case suite::Tool::Testrel:
      return &ToolPaths::testrel;
    case suite::Tool::Trimbel:
      return &ToolPaths::trimbel;
    case suite::Tool::Corvath:
      return &ToolPaths::corvath;
    case suite::Tool::Eraser:
      return &ToolPaths::eraser;
    case suite::Tool::Lumerra:
      return &ToolPaths::lumerra;
    case suite::Tool::Sundral:
      return &ToolPaths::sundral;
    case suite::Tool::Grevik:
      break;
  }
  return &ToolPaths::grevik;
}

bool isProgramFile(const fs::path& path) {
  std::error_code ec;
  // The error_code overload keeps a failing lookup from throwing. The file type is tested as well
  // because a folder can also pass X_OK.
  return !path.empty() && fs::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

const fs::path& ToolPaths::current(fs::path ToolPaths::*tool, const fs::path& programFolder) {
  // Every key is read again, but only this member is replaced. The result may still name no
  // program, so callers test it with isProgramFile.
  if (!isProgramFile(this->*tool)) this->*tool = readToolPaths(programFolder).*tool;
  return this->*tool;
}

}  // namespace frame
