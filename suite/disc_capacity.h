// What a disc of each of the wizards' disc types holds ("CD", "DVD",
// "DVD DL", "BD", "BD DL", "BD XL", the DISC values of a job file): the
// usable capacity, where the capacity ruler sets its dark-red mark. A data
// job larger than that is refused where it is compiled, and the queue
// manager checks it again before any disc moves.
//
// A burner that finds the job too large for a blank disc answers "Error"
// with the class "Disc" on the first line of its detail (as every disc
// failure) and a second line that says it does not fit: the queue manager
// ends such a job at once, since the next disc fares no better.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace suite {

// The usable capacity in KB (1 MB = 1024 KB) of a disc type named exactly
// as the wizards name it; nothing for any other text.
std::optional<std::uint64_t> usableDiscKb(std::string_view discType);

// Decimal digits with "," between groups of three counted from the right.
std::string thousands(std::uint64_t value);

// Whole MB (rounded up) with thousands separators and " MB": "4,483 MB".
std::string megabytesText(std::uint64_t kb);

// Why `kb` of data cannot go on a disc of `discType` ("5,121 MB, more than
// a DVD holds (4,483 MB)"); empty when it fits or the type is unknown.
std::string overfullText(std::uint64_t kb, std::string_view discType);

// The burner's detail for data of `neededBytes` on a blank disc with
// `freeBytes` free: "Disc", a line feed, and what does not fit.
std::string doesNotFitInfo(std::uint64_t neededBytes, std::uint64_t freeBytes);

// The same with the burner's own words for what does not fit ("79:59 of
// sound, 79:57 on the disc").
std::string doesNotFitInfo(std::string_view what);

// Whether a burner's "Error" detail says the data does not fit the disc.
bool saysDoesNotFit(std::string_view info);

}  // namespace suite
