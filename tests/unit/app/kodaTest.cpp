#include "app/workers/koda.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "support/SettingsSandbox.h"

namespace velto {
namespace {

namespace fs = std::filesystem;

int32_t Pack(int year, int month, int day, int hour, int minute, int second) {
  return static_cast<int32_t>(uint32_t(year - 1980) << 25 | uint32_t(month) << 21 | uint32_t(day) << 16 |
                              uint32_t(hour) << 11 | uint32_t(minute) << 5 | uint32_t(second / 2));
}

// Seconds since the epoch of a wall-clock time at a fixed offset east of UTC, without the time zone.
std::time_t Epoch(int year, int month, int day, int hour, int minute, int second, int offsetHours) {
  std::tm utc{};
  utc.tm_year = year - 1900;
  utc.tm_mon = month - 1;
  utc.tm_mday = day;
  utc.tm_hour = hour;
  utc.tm_min = minute;
  utc.tm_sec = second;
  return ::timegm(&utc) - offsetHours * 3600;
}

struct stat Stat(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

void SetTimes(const fs::path& path, std::time_t access, std::time_t modification) {
  const timespec times[2] = {{access, 0}, {modification, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Central European time, written out so that no time zone database is needed: +1, and +2 from
// the last Sunday of March to the last Sunday of October.
class FileDate : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox.Set("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    ::tzset();
    file = sandbox.Root() / "photo.jpg";
    sandbox.WriteFile(file, "x");
  }

  // Declared before the sandbox, so it goes after the sandbox has put TZ back.
  struct ZoneReload {
    ~ZoneReload() { ::tzset(); }
  } zoneReload;
  testing::SettingsSandbox sandbox;
  fs::path file;
};

TEST_F(FileDate, RoundTripsThroughLocalTime) {
  struct Case {
    int32_t value;
    std::time_t utc;
  };
  const Case cases[] = {
      {Pack(2021, 7, 15, 12, 34, 56), Epoch(2021, 7, 15, 12, 34, 56, 2)},  // summer time
      {Pack(2021, 1, 10, 8, 0, 0), Epoch(2021, 1, 10, 8, 0, 0, 1)},
      {Pack(1980, 1, 1, 0, 0, 0), Epoch(1980, 1, 1, 0, 0, 0, 1)},           // first value
      {Pack(2107, 12, 31, 23, 59, 58), Epoch(2107, 12, 31, 23, 59, 58, 1)},  // last value
      {Pack(2024, 2, 29, 23, 59, 58), Epoch(2024, 2, 29, 23, 59, 58, 1)},
      {Pack(2050, 6, 1, 0, 0, 2), Epoch(2050, 6, 1, 0, 0, 2, 2)},  // negative as a 32-bit integer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    WriteFileDate(file.string(), c.value);
    const struct stat st = Stat(file);
    EXPECT_EQ(st.st_mtim.tv_sec, c.utc);
    EXPECT_EQ(st.st_mtim.tv_nsec, 0);
    EXPECT_EQ(ReadFileDate(file.string()), c.value);
  }
}

TEST_F(FileDate, ReadsInTwoSecondSteps) {
  SetTimes(file, 0, Epoch(2021, 7, 15, 12, 34, 57, 2));
  EXPECT_EQ(ReadFileDate(file.string()), Pack(2021, 7, 15, 12, 34, 56));
}

TEST_F(FileDate, UnreadableGivesMinusOne) {
  EXPECT_EQ(ReadFileDate((sandbox.Root() / "missing.jpg").string()), -1);
  EXPECT_EQ(ReadFileDate(sandbox.Root().string()), -1);  // a folder is not a file
  const fs::path fifo = sandbox.Root() / "pipe.jpg";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(ReadFileDate(fifo.string()), -1);  // and returns at once instead of waiting for a writer
  SetTimes(file, 0, Epoch(1979, 12, 31, 23, 59, 59, 1));
  EXPECT_EQ(ReadFileDate(file.string()), -1);
  SetTimes(file, 0, Epoch(2108, 1, 1, 0, 0, 0, 1));
  EXPECT_EQ(ReadFileDate(file.string()), -1);
}

TEST_F(FileDate, InvalidValuesAndMissingFilesChangeNothing) {
  const std::time_t before = Epoch(2001, 5, 6, 7, 8, 9, 2);
  SetTimes(file, before, before);
  const int32_t invalid[] = {
      -1,
      Pack(2021, 0, 10, 8, 0, 0),   Pack(2021, 13, 10, 8, 0, 0), Pack(2021, 1, 0, 8, 0, 0),
      Pack(2021, 2, 29, 8, 0, 0),   Pack(2021, 4, 31, 8, 0, 0),  Pack(2021, 1, 10, 24, 0, 0),
      Pack(2021, 1, 10, 8, 60, 0),  Pack(2021, 1, 10, 8, 0, 60),
  };
  for (int32_t value : invalid) {
    WriteFileDate(file.string(), value);
    EXPECT_EQ(Stat(file).st_mtim.tv_sec, before) << value;
  }

  const fs::path missing = sandbox.Root() / "missing.jpg";
  WriteFileDate(missing.string(), Pack(2021, 1, 10, 8, 0, 0));
  EXPECT_FALSE(fs::exists(missing));

  const fs::path folder = sandbox.Root() / "resized";
  fs::create_directory(folder);
  SetTimes(folder, before, before);
  WriteFileDate(folder.string(), Pack(2021, 1, 10, 8, 0, 0));
  EXPECT_EQ(Stat(folder).st_mtim.tv_sec, before);
}

TEST_F(FileDate, LeavesTheAccessTimeAlone) {
  const std::time_t access = Epoch(2003, 3, 3, 3, 3, 3, 1);
  SetTimes(file, access, Epoch(2004, 4, 4, 4, 4, 4, 2));
  WriteFileDate(file.string(), Pack(2021, 7, 15, 12, 34, 56));
  const struct stat st = Stat(file);
  EXPECT_EQ(st.st_atim.tv_sec, access);
  EXPECT_EQ(st.st_mtim.tv_sec, Epoch(2021, 7, 15, 12, 34, 56, 2));
}

}  // namespace
}  // namespace velto
