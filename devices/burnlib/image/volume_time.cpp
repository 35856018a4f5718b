// Encodings of recorded dates; see volume_time.h.
#include "devices/burnlib/image/volume_time.h"

#include <algorithm>
#include <cstdio>

#include "devices/burnlib/image/bytes.h"

namespace burn::image {

// Turns a moment into local date fields and packs such fields into three fixed-size encodings. The
// encoders clamp each field on its own and carry nothing over, so month 13 becomes 12 in the same
// year and the output length never changes.
VolumeTime VolumeTime::fromEpoch(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  VolumeTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  // A leap second can show as 60, which the encodings here do not take.
  t.second = std::min(local.tm_sec, 59);
  // tm_gmtoff is in seconds east of UTC: 3600 gives 60.
  t.offsetMinutes = static_cast<int>(local.tm_gmtoff / 60);
  return t;
}

VolumeTime VolumeTime::now() { return fromEpoch(std::time(nullptr)); }

namespace {
// ISO 9660 offsets are signed 15-minute units from -48 (west) to +52 (east).
std::int8_t quarterHours(int offsetMinutes) {
  // Division drops a part quarter toward zero: 330 gives 22, -210 gives -14.
  return static_cast<std::int8_t>(std::clamp(offsetMinutes / 15, -48, 52));
}
}  // namespace

std::string isoVolumeDate(const VolumeTime& t) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%04d%02d%02d%02d%02d%02d%02d", std::clamp(t.year, 1, 9999),
                std::clamp(t.month, 1, 12), std::clamp(t.day, 1, 31), std::clamp(t.hour, 0, 23),
                std::clamp(t.minute, 0, 59), std::clamp(t.second, 0, 59),
                std::clamp(t.centiseconds, 0, 99));
  // Clamping holds the text to 4 + 6 * 2 = 16 digits; the explicit length leaves out the closing
  // NUL.
  std::string out(digits, 16);
  out.push_back(static_cast<char>(quarterHours(t.offsetMinutes)));
  return out;
}

std::string isoRecordDate(const VolumeTime& t) {
  std::string out(7, '\0');
  // A single byte counts from 1900, so 2024 is 124, and years outside 1900 to 2155 go to the
  // nearer end.
  out[0] = static_cast<char>(std::clamp(t.year - 1900, 0, 255));
  out[1] = static_cast<char>(std::clamp(t.month, 1, 12));
  out[2] = static_cast<char>(std::clamp(t.day, 1, 31));
  out[3] = static_cast<char>(std::clamp(t.hour, 0, 23));
  out[4] = static_cast<char>(std::clamp(t.minute, 0, 59));
  out[5] = static_cast<char>(std::clamp(t.second, 0, 59));
  out[6] = static_cast<char>(quarterHours(t.offsetMinutes));
  return out;
}

std::string udfTimestamp(const VolumeTime& t) {
  std::string out(12, '\0');
  const int offset = std::clamp(t.offsetMinutes, -1440, 1440);
  // Type 1 (local time) in the top four bits, the signed 12-bit offset below.
  const std::uint16_t typeAndZone =
      static_cast<std::uint16_t>((1u << 12) | (static_cast<unsigned>(offset) & 0x0FFFu));
  // The mask keeps the offset's low 12 bits in two's complement: 60 gives 0x103C, -60 gives
  // 0x1FC4.
  bytes::put16le(out, 0, typeAndZone);
  bytes::put16le(out, 2, static_cast<std::uint16_t>(std::clamp(t.year, 1, 9999)));
  bytes::put8(out, 4, static_cast<std::uint8_t>(std::clamp(t.month, 1, 12)));
  bytes::put8(out, 5, static_cast<std::uint8_t>(std::clamp(t.day, 1, 31)));
  bytes::put8(out, 6, static_cast<std::uint8_t>(std::clamp(t.hour, 0, 23)));
  bytes::put8(out, 7, static_cast<std::uint8_t>(std::clamp(t.minute, 0, 59)));
  bytes::put8(out, 8, static_cast<std::uint8_t>(std::clamp(t.second, 0, 59)));
  bytes::put8(out, 9, static_cast<std::uint8_t>(std::clamp(t.centiseconds, 0, 99)));
  return out;
}

}  // namespace burn::image
