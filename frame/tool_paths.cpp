// Sibling program paths (see tool_paths.h).
#include "frame/tool_paths.h"

#include <fstream>

#include "platform/core/text.h"
#include "platform/registry/registry.h"
#include "suite/registry_keys.h"

namespace fs = std::filesystem;

namespace frame {
namespace {

constexpr std::size_t kPathRoom = 260;

// The value of `name` of the key below the maker key; `fallback` when the key
// does not open; empty when the key opens without the value.
fs::path keyPath(const char* key, const fs::path& fallback, std::string_view name = {}) {
  const auto k = plat::RegistryKey::open(plat::RegRoot::CurrentUser, suite::makerSubkey(key));
  if (!k) return fallback;
  const auto value = k->getString(name);
  if (!value) return {};
  return fs::path(std::string(plat::cutUtf8(*value, kPathRoom - 1)));
}

}  // namespace

ToolPaths readToolPaths(const fs::path& folder) {
  ToolPaths p;
  namespace keys = suite::toolkeys;
  p.harnel = keyPath(keys::kHarnel, folder / "Harnel");
  p.kestrin = keyPath(keys::kKestrin, folder / "Kestrin");
  p.testrel = keyPath(keys::kTestrel, folder / "Testrel");
  p.trimbel = keyPath(keys::kTrimbel, folder / "Trimbel");
  p.ovlabeler = keyPath(keys::kOvlabeler, {});
  p.ulvic = keyPath(keys::kOvlabeler, {}, "ULP");
  if (p.ulvic.empty()) p.ulvic = folder / "Ulvic";
  if (!std::ifstream(p.ulvic, std::ios::binary)) p.ulvic.clear();
  p.ovlabeler3 = keyPath(keys::kOvlabeler3, {});
  p.ulvic3 = keyPath(keys::kOvlabeler3, {}, "ULP3");
  if (p.ulvic3.empty()) p.ulvic3 = folder / "Ulvic3";
  p.quellan = keyPath(keys::kQuellan, folder / "Quellan");
  p.sundral = keyPath(keys::kSundral, {});
  p.lumerra = keyPath(keys::kLumerra, {});
  p.dremmic = keyPath(keys::kDremmic, {});
  p.grevik = keyPath(keys::kGrevik, {});
  p.eraser = keyPath(keys::kEraser, {});
  p.corvath = keyPath(keys::kCorvath, {});
  return p;
}

std::filesystem::path toolPath(const ToolPaths& paths, suite::Tool tool) {
  switch (tool) {
    case suite::Tool::Testrel:
      return paths.testrel;
    case suite::Tool::Trimbel:
      return paths.trimbel;
    case suite::Tool::Corvath:
      return paths.corvath;
    case suite::Tool::Eraser:
      return paths.eraser;
    case suite::Tool::Lumerra:
      return paths.lumerra;
    case suite::Tool::Sundral:
      return paths.sundral;
    case suite::Tool::Grevik:
      break;
  }
  return paths.grevik;
}

}  // namespace frame
