// The texts of audio tags as the track list keeps them: decoded from the
// encodings the tags use (Windows-1252, UTF-16 in either byte order, UTF-8),
// each ended at its first zero character, and made fit for a job file line
// and the track list: '|' (the separator of a job's track line) becomes '/',
// every other control character a blank, and the text keeps at most 63
// UTF-16 units (never half a character).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace audioreaders {

inline constexpr std::size_t kTextUnits = 63;

// Each decoder stops at the first zero character (or the end of the bytes).
std::u16string fromWindows1252(std::string_view bytes);
std::u16string fromUtf16(std::string_view bytes, bool bigEndian);
// A broken sequence becomes U+FFFD.
std::u16string fromUtf8(std::string_view bytes);

// The text as the track list keeps it (see above).
std::u16string tagText(std::u16string text);

}  // namespace audioreaders
