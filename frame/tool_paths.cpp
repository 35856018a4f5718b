// Sibling program paths (see tool_paths.h).
#include "frame/tool_paths.h"

#include <fstream>

#include "frame/suite_folders.h"
#include "platform/core/text.h"
#include "platform/registry/registry.h"

namespace fs = std::filesystem;

namespace frame {
namespace {

constexpr std::size_t kPathRoom = 260;

// The value of `name` of the key below the maker key; `fallback` when the key
// does not open; empty when the key opens without the value.
fs::path keyPath(const char* key, const fs::path& fallback, std::string_view name = {}) {
  const auto k =
      plat::RegistryKey::open(plat::RegRoot::CurrentUser, std::string(kMakerKey) + "\\" + key);
  if (!k) return fallback;
  const auto value = k->getString(name);
  if (!value) return {};
  return fs::path(std::string(plat::cutUtf8(*value, kPathRoom - 1)));
}

}  // namespace

ToolPaths readToolPaths(const fs::path& folder) {
  ToolPaths p;
  p.harnel = keyPath("ZRRoboter", folder / "Harnel");
  p.kestrin = keyPath("Orvane Pro3\\Applications\\Queue Manager", folder / "Kestrin");
  p.testrel = keyPath("Testrel", folder / "Testrel");
  p.trimbel = keyPath("Trimbor", folder / "Trimbel");
  p.ovlabeler = keyPath("Ovlabeler", {});
  p.ulvic = keyPath("Ovlabeler", {}, "ULP");
  if (p.ulvic.empty()) p.ulvic = folder / "Ulvic";
  if (!std::ifstream(p.ulvic, std::ios::binary)) p.ulvic.clear();
  p.ovlabeler3 = keyPath("Ovlabeler3", {});
  p.ulvic3 = keyPath("Ovlabeler3", {}, "ULP3");
  if (p.ulvic3.empty()) p.ulvic3 = folder / "Ulvic3";
  p.quellan = keyPath("Quellan", folder / "Quellan");
  p.sundral = keyPath("Sundral", {});
  p.lumerra = keyPath("Lumerra", {});
  p.dremmic = keyPath("Dremmic", {});
  p.grevik = keyPath("Grevik", {});
  p.eraser = keyPath("Eraser", {});
  p.corvath = keyPath("Corvath", {});
  return p;
}

}  // namespace frame
