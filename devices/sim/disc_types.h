// The disc type codes of the burning library, their texts, the readable names
// velmora-sim takes, and the usual capacity of each kind of disc.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace sim {

// The disc type codes the burning library reports (0 "Unknown" ... 22
// "HD-DVD-RW"; 14 is "Empty", no disc in the drive).
constexpr int kDiscTypeEmpty = 14;

// The text of a code ("DVD-R"); empty above 22 and below 0.
std::string_view discTypeText(int code);
// A readable name as velmora-sim takes it ("dvd-r", "cd-rw", "dvd+r-dl",
// "bd-re", "hd-dvd-r" ...; without regard to case; "dvd-r-dl" and "dvd-rdl"
// both work) to its code; nothing for an unknown name or for "empty".
std::optional<int> discTypeByName(std::string_view name);
// The readable name of a code ("dvd-r"); empty when it has none.
std::string_view discTypeName(int code);
// Every readable name, in code order (for help texts).
std::vector<std::string_view> discTypeNames();
// True for CD-RW, DVD-RAM, DVD-RW, DVD+RW, BD-RE, HD-DVD-RW.
bool discTypeRewritable(int code);
// True for the pressed kinds (CD-ROM, DVD-ROM, BD-ROM, HD-DVD-ROM): such a
// disc is always recorded and closed.
bool discTypeReadOnly(int code);
// The usual capacity of a disc of that type in 2048-byte sectors (0 for
// Unknown and Empty).
std::uint32_t discTypeCapacity(int code);

}  // namespace sim
