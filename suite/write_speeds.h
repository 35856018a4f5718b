// The write speeds, in one table for the whole suite: the speed texts the
// front ends offer per disc class ("MAX", "52.0 X", ...), the speed labels
// the worker tools take ("52.0x"; "16x", "16 X" and "16.0X" all mean it),
// and what each label is in KB/s on a CD, a DVD and a BD. Every text a
// front end offers reaches a burner as a label the burner's table holds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace suite {

// The disc-type index of the wizards: 0 CD, 1 DVD, 2 DVD DL, 3 BD, 4 BD DL,
// 5 BD XL; -1 offers every speed of every class.
// "MAX" first, then the class's speeds from the fastest ("52.0 X"); only
// "MAX" for a class without a list (BD XL, or an unknown index).
std::vector<std::string> speedTexts(int discTypeIndex);

// The label of a speed text: blanks dropped, "X" as "x", a whole number with
// ".0" ("16 X" -> "16.0x"); a text that names no speed of the table stays
// exactly as passed (for example "MAX").
std::string speedLabel(std::string_view text);

enum class SpeedClass { CD, DVD, BD };

// KB/s of a label on a disc of the class; nothing when the class has no
// such speed (the burner then takes its own fall-back).
std::optional<std::uint32_t> speedKBs(std::string_view label, SpeedClass speedClass);

}  // namespace suite
