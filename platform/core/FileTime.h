#pragma once
// A file's last-write time in the packed DOS form, always in local time:
//
//   bit  31        25 24    21 20     16 15     11 10       5 4         0
//        year - 1980  month     day       hour      minute     seconds / 2
//
// The form has two-second steps and covers 1980 to 2107, so a file time outside that range has
// no packed value. -1 is never a valid one (its month would be 15).

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace velto {

// Seconds since the epoch -> packed local date-time; nothing outside 1980..2107.
std::optional<int32_t> UnixTimeToFileDate(std::time_t time);
// Packed local date-time -> seconds since the epoch; nothing for a field out of range (month 0,
// 30 February, hour 24, ...). A local time that a clock change skips is taken as mktime takes it.
std::optional<std::time_t> FileDateToUnixTime(int32_t fileDate);

// The modification time of a regular file that can be opened for reading, or -1.
int32_t FileAge(const std::string& fileName);
// Sets the modification time of a regular file and leaves its access time alone; false when the
// value is not a valid date-time or the file is not there or cannot be changed.
bool FileSetDate(const std::string& fileName, int32_t fileDate);

}  // namespace velto
