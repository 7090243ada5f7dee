// Several programs changing the settings at once, each in a process of its own: no value is
// lost, no reader ever sees one vanish, and a program killed in the middle of a write costs
// nothing but that write.

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/core/AtomicFile.h"
#include "platform/settings/Registry.h"
#include "platform/settings/RegistryFile.h"
#include "platform/settings/XdgPaths.h"
#include "support/Processes.h"
#include "support/SettingsSandbox.h"

namespace velto {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

constexpr const char* kKey = "Software\\Velto Project\\Velto Image Resizer";
// A writer that cannot get on (a lock nobody releases) dies of this alarm instead of hanging.
constexpr unsigned kStuckSeconds = 60;

std::string Name(int writer, int i) { return "w" + std::to_string(writer) + "-" + std::to_string(i); }
std::string Data(int writer, int i) { return "value " + std::to_string(writer * 1000 + i) + '\0'; }

bool Write(const std::string& name, const std::string& data) {
  TRegistry registry;
  return registry.OpenKey(kKey, true) && registry.WriteValue(name, {kRegSz, data});
}

// Writes count values of its own, then reports them all through the exit status.
int Writer(int writer, int count) {
  ::alarm(kStuckSeconds);
  for (int i = 0; i < count; ++i)
    if (!Write(Name(writer, i), Data(writer, i))) return 1;
  return 0;
}

RegistryKeyValues CurrentValues() {
  const RegistryTree tree = RegistryFile(UserRegistryPath()).Read();
  const auto key = tree.find(kKey);
  return key == tree.end() ? RegistryKeyValues{} : key->second;
}

// What the settings folder holds besides the file and its lock: a file moved aside as
// unreadable, or the temporary file of a save that did not finish.
std::vector<std::string> Strays(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name != "registry.reg" && name != "registry.reg.lock") names.push_back(name);
  }
  return names;
}

class RegistryProcesses : public ::testing::Test {
 protected:
  testing::SettingsSandbox sandbox;
};

// Four writers at once, and a fifth process reading all the while: every value a reader has
// seen stays there in every later read, and in the end every value of every writer is present.
TEST_F(RegistryProcesses, FourWritersAndAReaderLoseNoValue) {
  constexpr int kWriters = 4, kWrites = 50;
  constexpr size_t kValues = kWriters * kWrites + 1;  // and "start"
  ASSERT_TRUE(Write("start", "1\0"s));  // the file exists before anyone reads

  testing::ChildProcess reader = testing::ChildProcess::Fork([] {
    ::alarm(kStuckSeconds);
    RegistryKeyValues seen;
    while (seen.size() < kValues) {
      const RegistryKeyValues now = CurrentValues();
      for (const auto& [name, value] : seen) {
        const auto found = now.find(name);
        if (found == now.end() || found->second != value) return 1;  // a value went missing or changed
      }
      seen = now;
    }
    return 0;
  });
  std::vector<testing::ChildProcess> writers;
  for (int w = 0; w < kWriters; ++w) writers.push_back(testing::ChildProcess::Fork([w] { return Writer(w, kWrites); }));
  for (int w = 0; w < kWriters; ++w) {
    const testing::ChildEnd end = writers[w].Wait();
    EXPECT_EQ(end.exitStatus, 0) << "writer " << w << " failed a write (signal " << end.signal << ")";
  }
  const testing::ChildEnd readerEnd = reader.Wait();
  EXPECT_EQ(readerEnd.exitStatus, 0) << "a reader saw a value vanish (signal " << readerEnd.signal << ")";

  const RegistryKeyValues values = CurrentValues();
  EXPECT_EQ(values.size(), kValues);
  for (int w = 0; w < kWriters; ++w)
    for (int i = 0; i < kWrites; ++i) {
      const auto found = values.find(Name(w, i));
      ASSERT_NE(found, values.end()) << Name(w, i);
      EXPECT_EQ(found->second.data, Data(w, i));
    }
  EXPECT_EQ(Strays(sandbox.StoreFolder()), std::vector<std::string>{});
}

// A writer killed at a random moment, holding the lock or not, mid-save or not, while another
// writes on: the other is not held up, every write the killed one completed is kept, and the
// file stays whole (nothing is moved aside as unreadable).
TEST_F(RegistryProcesses, AWriterKilledAtAnyMomentCostsOnlyItsUnfinishedWrite) {
  constexpr int kRounds = 5, kSteadyWrites = 30, kVictim = 9;
  const unsigned seed = testing::KillSeed();
  SCOPED_TRACE("seed " + std::to_string(seed) + " (VELTO_KILL_SEED=" + std::to_string(seed) + " replays these delays)");
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delay(0, 40000);

  int written = 0;  // values of the killed writers known to be complete
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int done[2];
    ASSERT_EQ(::pipe(done), 0);
    // The victim reports each completed write by one byte; it goes on until it is killed.
    testing::ChildProcess victim = testing::ChildProcess::Fork([&] {
      ::close(done[0]);
      for (int i = written;; ++i) {
        if (!Write(Name(kVictim, i), Data(kVictim, i))) return 1;
        if (::write(done[1], "+", 1) != 1) return 1;
      }
    });
    ::close(done[1]);
    testing::ChildProcess steady = testing::ChildProcess::Fork([round] { return Writer(round, kSteadyWrites); });

    const testing::ChildEnd victimEnd = victim.KillAfter(std::chrono::microseconds(delay(random)));
    EXPECT_EQ(victimEnd.signal, SIGKILL);
    char reports[4096];
    for (ssize_t n; (n = ::read(done[0], reports, sizeof reports)) > 0;) written += static_cast<int>(n);
    ::close(done[0]);
    const testing::ChildEnd steadyEnd = steady.Wait();
    EXPECT_EQ(steadyEnd.exitStatus, 0) << "the other writer was held up or failed (signal " << steadyEnd.signal << ")";

    const RegistryKeyValues values = CurrentValues();
    for (int i = 0; i < kSteadyWrites; ++i) EXPECT_TRUE(values.count(Name(round, i))) << Name(round, i);
    for (int i = 0; i < written; ++i) {
      const auto found = values.find(Name(kVictim, i));
      ASSERT_NE(found, values.end()) << Name(kVictim, i) << " was reported written";
      EXPECT_EQ(found->second.data, Data(kVictim, i));
    }
    // A write that the kill cut short is either complete or absent, never half there.
    const auto cut = values.find(Name(kVictim, written));
    if (cut != values.end()) {
      EXPECT_EQ(cut->second.data, Data(kVictim, written));
      ++written;
    }
    // Never a file moved aside as unreadable; at most the temporary file of the killed save.
    for (const std::string& name : Strays(sandbox.StoreFolder()))
      EXPECT_EQ(name.rfind(kTemporaryFileMarker, 0), 0u) << name;
  }
  // The store works on after all that: a plain write and read.
  ASSERT_TRUE(Write("after", "done\0"s));
  EXPECT_EQ(CurrentValues().at("after").data, "done\0"s);
}

}  // namespace
}  // namespace velto
