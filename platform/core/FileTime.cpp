/*
 * Converts between Unix time and a packed 32-bit local date and time, and uses that value to read
 * or set a regular file's modification time. The high half holds the year since 1980 in seven
 * bits, then the month and the day. The low half holds the hour, the minute and the second in
 * two-second steps. FileAge returns -1 when the file cannot be opened, is not regular, or its time
 * falls outside 1980..2107. FileSetDate refuses a packed value whose fields are out of range.
 */
#include "platform/core/FileTime.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velto {

namespace {

constexpr int kFirstYear = 1980;
constexpr int kLastYear = kFirstYear + 127;  // seven bits of year

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Expects month 1..12; callers test the month range first, since kDays is indexed by month - 1.
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

std::optional<int32_t> UnixTimeToFileDate(std::time_t time) {
  std::tm local{};
  if (::localtime_r(&time, &local) == nullptr) return std::nullopt;
  const int year = local.tm_year + 1900;
  if (year < kFirstYear || year > kLastYear) return std::nullopt;
  // For 2000-03-15 the date half is (20 << 9) | (3 << 5) | 15 = 10351.
  const uint32_t date = uint32_t(year - kFirstYear) << 9 | uint32_t(local.tm_mon + 1) << 5 | uint32_t(local.tm_mday);
  // A leap second (tm_sec 60) stays in the last two-second step of its minute.
  const uint32_t seconds2 = uint32_t(local.tm_sec < 59 ? local.tm_sec : 59) / 2;
  const uint32_t clock = uint32_t(local.tm_hour) << 11 | uint32_t(local.tm_min) << 5 | seconds2;
  // Years from 2044 on set bit 31, so the result is negative. It is never -1, because that would
  // need month 15, which this never produces; FileAge can therefore use -1 for failure.
  return static_cast<int32_t>(date << 16 | clock);
}

std::optional<std::time_t> FileDateToUnixTime(int32_t fileDate) {
  const uint32_t packed = static_cast<uint32_t>(fileDate);
  const uint32_t date = packed >> 16, clock = packed & 0xFFFF;
  const int year = kFirstYear + int(date >> 9), month = int(date >> 5 & 15), day = int(date & 31);
  const int hour = int(clock >> 11), minute = int(clock >> 5 & 63), seconds2 = int(clock & 31);
  // The month is checked before DaysInMonth by short-circuit. Hour 24..31, minute 60..63 and
  // seconds2 30..31 fit their bits but are refused.
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 || minute > 59 ||
      seconds2 > 29)
    return std::nullopt;
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = seconds2 * 2;
  local.tm_isdst = -1;  // whichever applies on that day
  const std::time_t time = std::mktime(&local);
  if (time == -1) return std::nullopt;  // in 1980..2107, -1 can only be mktime's failure
  return time;
}

int32_t FileAge(const std::string& fileName) {
  // Non-blocking, so that a FIFO given by name fails the regular-file test instead of waiting.
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  if (!ok) return -1;
  // Only whole seconds of the modification time are used; the step halves them downward.
  return UnixTimeToFileDate(st.st_mtim.tv_sec).value_or(-1);
}

bool FileSetDate(const std::string& fileName, int32_t fileDate) {
  const auto time = FileDateToUnixTime(fileDate);
  struct stat st {};
  if (!time || ::stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // The access time is left as it is; the modification time is set with zero nanoseconds.
  const timespec times[2] = {{0, UTIME_OMIT}, {*time, 0}};
  return ::utimensat(AT_FDCWD, fileName.c_str(), times, 0) == 0;
}

}  // namespace velto
