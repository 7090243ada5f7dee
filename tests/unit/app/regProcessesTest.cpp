// The window's own settings writes from two running copies of the program at once: one closes
// again and again (storing "pixels") while the other switches the language (storing "jezik"),
// and each also keeps values of its own. Every last value of both is there afterwards.

#include <unistd.h>

#include <gtest/gtest.h>

#include <exception>
#include <string>

#include "app/reg.h"
#include "support/Processes.h"
#include "support/SettingsSandbox.h"

namespace velto {
namespace {

constexpr int kWrites = 40;

std::string Own(const char* program, int i) { return std::string(program) + std::to_string(i); }

int Program(const char* program, bool closes) {
  ::alarm(60);  // a lock nobody releases fails the test instead of hanging it
  try {
    for (int i = 0; i < kWrites; ++i) {
      WriteRegString(SettingsKey, Own(program, i), "folder " + std::to_string(i));
      if (closes) WriteRegString(SettingsKey, "pixels", std::to_string(100 + i));
      else WriteRegInteger(SettingsKey, "jezik", i);
    }
  } catch (const std::exception&) {
    return 1;
  }
  return 0;
}

TEST(RegProcesses, TwoProgramsWritingSettingsAtOnceLoseNoValue) {
  testing::SettingsSandbox sandbox;
  testing::ChildProcess closing = testing::ChildProcess::Fork([] { return Program("a", true); });
  testing::ChildProcess switching = testing::ChildProcess::Fork([] { return Program("b", false); });
  EXPECT_EQ(closing.Wait().exitStatus, 0);
  EXPECT_EQ(switching.Wait().exitStatus, 0);

  EXPECT_EQ(ReadRegString(SettingsKey, "pixels", "640"), std::to_string(100 + kWrites - 1));
  EXPECT_EQ(ReadRegString(SettingsKey, "jezik", ""), std::to_string(kWrites - 1));
  for (const char* program : {"a", "b"})
    for (int i = 0; i < kWrites; ++i)
      EXPECT_EQ(ReadRegString(SettingsKey, Own(program, i), ""), "folder " + std::to_string(i)) << Own(program, i);
}

}  // namespace
}  // namespace velto
