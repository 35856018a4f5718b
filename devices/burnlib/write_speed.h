// The write-speed rule of every burner: which speed a speed label asks of a
// drive for the disc in it, and which of its own speeds the drive then takes.
// "MAX" (and any text that names no speed) asks for the drive's maximum,
// which a device passes on as "unpaced"; a named speed the drive lacks takes
// the nearest one it has. What a listed label is in KB/s is the suite's
// speed table (suite/write_speeds.h); the worker tools join the two.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace burn {

// The speed class of a disc type code: CD-R/RW (1 to 3), DVD (4 to 9, 13,
// 15, 16), BD (17 to 19); every other code has none.
enum class DiscClass { None, CD, DVD, BD };
DiscClass discClassOf(int discType);

// KB/s that a speed label ("16.0x", "18X", "MAX") asks for on a disc of
// `cls`, given the table's value for it (`listed`, nothing without a row):
// the listed value, otherwise the label's multiple of the class's 1x speed.
// kMaxSpeed (the drive's maximum) for "MAX", for an empty text or one that
// names no speed, and on a disc of no class.
std::uint32_t writeSpeedOf(std::string_view label, DiscClass cls,
                           std::optional<std::uint32_t> listed);

// The speed a drive with the write speeds `available` (KB/s, any order)
// takes when asked for `wanted`: kMaxSpeed stays the drive's maximum; any
// other speed becomes the nearest the drive has (the slower of two equally
// near), or stays as asked when the drive names no speeds (a pseudo-drive
// writes at whatever pace it is given).
std::uint32_t nearestSpeed(std::uint32_t wanted, std::span<const std::uint32_t> available);

}  // namespace burn
