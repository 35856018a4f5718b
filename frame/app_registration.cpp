// Start-up and registration (see app_registration.h).
#include "frame/app_registration.h"

#include <unistd.h>

#include <cctype>
#include <fstream>
#include <system_error>

#include "frame/suite_folders.h"
#include "platform/core/process.h"
#include "platform/core/text.h"
#include "platform/registry/registry.h"

namespace fs = std::filesystem;

namespace frame {
namespace {

constexpr AppInfo kApps[] = {
    {"Sorvik", "Burn Audio", "Jobs", "3.5.0.3", "ZR Burn Audio",
     "You can burn audio files located on your computer to discs.\nOr you can burn and print discs "
     "with publishing supported models.",
     "ZR_Sorvik:", false},
    {"Tandrel", "Dev Evi Vada", "Bonus", "3.5.0.1", "Dev Evi Vada",
     "You can burn a disc set to many copies.\nOr you can burn and print the set with publishing "
     "supported models.",
     "OrvanePro3:Tandrel", true},
    {"Pellara", "Burn Data", "Jobs", "3.5.0.9", "ZR Data To Disc",
     "You can burn files/folders located on your computer to discs.\nOr you can burn and print "
     "discs with publishing supported models.",
     "ZR_Pellara:", false},
    {"Fennic", "Print Label", "Tools", "3.5.0.3", "ZR Print Label",
     "You can print discs with publishing supported models.\nPrinter maintenance or adjustment can "
     "be setup here.",
     "OrvanePro3:Fennic", true},
    {"Raskel", "Burn Image", "Jobs", "3.5.0.1", "ZR Image To Disc",
     "You can burn an ISO/MDS image file located on your computer to discs.\nOr you can burn and "
     "print discs with publishing supported models.",
     "ZR_Raskel:", false},
    {"Morvet", "Copy Disc", "Jobs", "3.5.0.1", "ZR Copy Disc",
     "You can copy discs from a master disc in the local drive of your computer.\nOr you can copy "
     "and print discs with publishing supported models.",
     "ZR_Morvet:", false},
    {"Halvek", "Disc to Image", "Tools", "3.5.0.5", "ZR Disc To Image",
     "You can create ISO image files from master discs in the autoloader.", "OrvanePro3:Halvek",
     true},
    {"Brenlo", "Disc to HDD", "Bonus", "3.5.0.14 Beta", "ZR Disc To HDD",
     "You can copy files/folders into selected hard drive from the master discs in the "
     "autoloader.",
     "OrvanePro3:Brenlo", true},
    {"Kestrin", "Queue Manager", "Tools", "3.5.1.16", "Queue Manager",
     "You can monitor and manage jobs to be processed.", "ZR_Spooler:", false},
    {"Wendra", "Erase Disc", "Tools", "3.5.0.1", "ZR Erase Disc",
     "You can erase the re-writable discs in the autoloader.", "OrvanePro3:Wendra", true},
    {"Nollis", "Data to Image", "Tools", "3.3.1.1", "ZR Data To Image",
     "You can create an ISO image file from files/folders.", "ZR_Nollis:", false},
    {"Galdra", "Interleave Copy", "Bonus", "3.5.0.1", "ZR Interleave Copy",
     "You can copy multiple master discs in interleave mode.", "OrvanePro3:Galdra", true},
};

std::vector<unsigned long long> versionParts(std::string_view version) {
  std::vector<unsigned long long> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = version.find('.', start);
    const std::string_view part =
        version.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    unsigned long long value = 0;
    std::size_t i = 0;
    while (i < part.size() && part[i] == ' ') ++i;
    for (; i < part.size() && std::isdigit(static_cast<unsigned char>(part[i])); ++i)
      value = value < 1000000000000ull ? value * 10 + (part[i] - '0') : value;
    parts.push_back(value);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts;
}

std::string appKeyPath(const AppInfo& app) {
  return std::string(kApplicationsKey) + "\\" + app.appKey;
}

}  // namespace

const AppInfo* findApp(std::string_view program) {
  for (const AppInfo& app : kApps)
    if (plat::equalsNoCase(app.program, program)) return &app;
  return nullptr;
}

bool hasInitArgument(const std::vector<std::string>& args) {
  for (const std::string& arg : args)
    if (arg == "INIT" || arg == "-INIT") return true;
  return false;
}

int compareVersions(std::string_view a, std::string_view b) {
  const auto pa = versionParts(a);
  const auto pb = versionParts(b);
  for (std::size_t i = 0; i < std::max(pa.size(), pb.size()); ++i) {
    const auto x = i < pa.size() ? pa[i] : 0;
    const auto y = i < pb.size() ? pb[i] : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

void RegisterVersionKey(const AppInfo& app, const fs::path& programPath) {
  const std::string path = appKeyPath(app) + "\\" + app.version;
  if (const auto key = plat::RegistryKey::create(plat::RegRoot::CurrentUser, path))
    key->setString({}, programPath.string());
}

void RegisterAppInfo(const AppInfo& app, const fs::path& programPath) {
  const auto key = plat::RegistryKey::create(plat::RegRoot::CurrentUser, appKeyPath(app));
  if (!key) return;  // a start never fails because of the registry
  key->setString({}, programPath.string());
  key->setString("Title", app.appKey);
  key->setString("Default Text", app.defaultText);
  key->setString("Type", app.type);
}

std::optional<fs::path> FindNewerVersion(const AppInfo& app) {
  const auto key = plat::RegistryKey::open(plat::RegRoot::CurrentUser, appKeyPath(app));
  if (!key) return std::nullopt;
  for (const std::string& name : key->subkeyNames()) {
    if (compareVersions(name, app.version) <= 0) continue;
    const auto sub = key->openSubkey(name);
    if (!sub) continue;
    const auto value = sub->getString();
    if (!value || value->empty()) continue;
    const fs::path candidate(std::string(plat::cutUtf8(*value, 259)));
    std::error_code ec;
    if (!fs::is_regular_file(candidate, ec)) continue;
    if (::access(candidate.c_str(), X_OK) != 0) continue;
    return candidate;
  }
  return std::nullopt;
}

StartDecision startUp(const AppInfo& app, const std::vector<std::string>& args,
                      const fs::path& programPath) {
  RegisterVersionKey(app, programPath);
  if (const auto newer = FindNewerVersion(app)) {
    std::error_code ec;
    const bool same = fs::equivalent(*newer, programPath, ec);
    std::ifstream probe(*newer, std::ios::binary);
    if (!same && probe) {
      const auto started = plat::startProgram(*newer, args, plat::Show::Normal);
      if (started.started) return StartDecision::HandedOver;
    }
  }
  RegisterAppInfo(app, programPath);
  if (hasInitArgument(args)) return StartDecision::Registered;
  return StartDecision::Run;
}

}  // namespace frame
