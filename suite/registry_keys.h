// The registry keys and value names of the suite, all below the maker key.
#pragma once

#include <string>
#include <string_view>

namespace suite {

// The maker key: the suite's settings ("Debug", "Language") and one subkey
// per tool whose default value is that tool's path.
inline constexpr const char* kMakerKey = "SOFTWARE\\Velmora Systems";
// The product key: its default value is the launcher's path.
inline constexpr const char* kProductKey = "SOFTWARE\\Velmora Systems\\Orvane Pro3";
// One subkey per GUI program: path, "Title", "Default Text", "Type", and a
// subkey per registered version.
inline constexpr const char* kApplicationsKey =
    "SOFTWARE\\Velmora Systems\\Orvane Pro3\\Applications";
// The robot tree the robots manager publishes; its default value is the
// robots manager's path.
inline constexpr const char* kRobotTreeKey = "SOFTWARE\\Velmora Systems\\ZRRoboter";
// The robots manager's registered versions.
inline constexpr const char* kHarnelVersionKey = "SOFTWARE\\Velmora Systems\\HarnelVersion";
// Drive products that write Blu-ray discs, one subkey each.
inline constexpr const char* kBluRayKey = "SOFTWARE\\Velmora Systems\\Blu-Ray";

// Values of the maker key and of the product key.
inline constexpr const char* kDebugValue = "Debug";        // DWORD: the day logs are on
inline constexpr const char* kLanguageValue = "Language";  // section of the language files

// Subkeys of the maker key that carry a program's path as default value.
namespace toolkeys {
inline constexpr const char* kHarnel = "ZRRoboter";
inline constexpr const char* kKestrin = "Orvane Pro3\\Applications\\Queue Manager";
inline constexpr const char* kTestrel = "Testrel";
inline constexpr const char* kTrimbel = "Trimbor";
inline constexpr const char* kOvlabeler = "Ovlabeler";    // value "ULP": the label renderer
inline constexpr const char* kOvlabeler3 = "Ovlabeler3";  // value "ULP3"
inline constexpr const char* kQuellan = "Quellan";
inline constexpr const char* kSundral = "Sundral";
inline constexpr const char* kLumerra = "Lumerra";
inline constexpr const char* kDremmic = "Dremmic";
inline constexpr const char* kGrevik = "Grevik";
inline constexpr const char* kEraser = "Eraser";
inline constexpr const char* kCorvath = "Corvath";
}  // namespace toolkeys

// "SOFTWARE\Velmora Systems\<name>".
inline std::string makerSubkey(std::string_view name) {
  return std::string(kMakerKey) + "\\" + std::string(name);
}

}  // namespace suite
