// Dates recorded in an image: a local date and time with its offset from UTC,
// and its encodings in ISO 9660 volume descriptors (17 bytes), ISO 9660
// directory records (7 bytes) and UDF timestamps (12 bytes).
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace burn::image {

struct VolumeTime {
  int year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int centiseconds = 0;
  int offsetMinutes = 0;  // local time minus UTC, in minutes

  // The current local time with the zone offset in force.
  static VolumeTime now();
  // A moment (seconds since the epoch) as local time with the offset in force
  // at that moment.
  static VolumeTime fromEpoch(std::time_t when);
};

// "YYYYMMDDHHMMSScc" and the offset in 15-minute units.
std::string isoVolumeDate(const VolumeTime& t);
// Years since 1900, month, day, hour, minute, second, offset in 15-minute units.
std::string isoRecordDate(const VolumeTime& t);
// UDF timestamp: type 1 (local time) with the offset in minutes.
std::string udfTimestamp(const VolumeTime& t);

}  // namespace burn::image
