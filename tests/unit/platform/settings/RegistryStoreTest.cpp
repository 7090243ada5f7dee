/*
 * Tests the per-user settings store through TRegistry and RegistryFile, each test inside a
 * SettingsSandbox that points the environment at a scratch home and configuration folder. It
 * covers where the file lives, how values keep their type and bytes, and how keys open read-only
 * or writable. It also covers two processes writing at once, an unparseable file moved aside, and
 * a store that cannot be written. The Write and Read helpers build a new TRegistry for every call,
 * so each check sees what an earlier object left in the file, not one object's memory.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/settings/Registry.h"
#include "platform/settings/RegistryFile.h"
#include "platform/settings/XdgPaths.h"
#include "support/SettingsSandbox.h"

namespace velto {
namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

// The key most tests write to; the parse test below writes the same path in its broken file.
constexpr const char* kKey = "Software\\Velto Project\\Velto Image Resizer";

// Opens the key with creation allowed, then writes; false if either step fails, and the object is
// gone when the call returns.
bool Write(const std::string& key, const std::string& name, const RegistryValue& value) {
  TRegistry registry;
  return registry.OpenKey(key, true) && registry.WriteValue(name, value);
}

// nullopt when the key cannot be opened read-only, as for a missing key or an unusable store;
// otherwise ReadValue's answer, which is nullopt for an absent name.
std::optional<RegistryValue> Read(const std::string& key, const std::string& name) {
  TRegistry registry;
  if (!registry.OpenKeyReadOnly(key)) return std::nullopt;
  return registry.ReadValue(name);
}

// Sorted, because directory iteration order is unspecified and the tests compare against a fixed
// list.
std::vector<std::string> FolderEntries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class RegistryStore : public ::testing::Test {
 protected:
  testing::SettingsSandbox sandbox;
};

// The store path follows XDG_CONFIG_HOME. A relative value falls back to HOME/.config, and with
// HOME unset the home folder still comes back as an absolute path.
TEST_F(RegistryStore, LivesInTheConfigFolderTheEnvironmentNames) {
  EXPECT_EQ(UserRegistryPath(), sandbox.StoreFile().string());
  EXPECT_EQ(DefaultRecentFolder(), sandbox.Home().string());

  sandbox.Set("XDG_CONFIG_HOME", "relative/config");  // not absolute: ignored, as the rules say
  EXPECT_EQ(UserRegistryPath(), (sandbox.Home() / ".config/velto-image-resizer/registry.reg").string());
  sandbox.Set("XDG_CONFIG_HOME", nullptr);
  EXPECT_EQ(ConfigHome(), (sandbox.Home() / ".config").string());
  sandbox.Set("HOME", nullptr);
  EXPECT_FALSE(HomeFolder().empty());  // from the password database
  EXPECT_EQ(HomeFolder().front(), '/');
}

TEST_F(RegistryStore, ValuesKeepTypeAndBytesAcrossObjects) {
  // The trailing NULs are part of the data. The binary value holds NUL, 0xFF, newline, quote,
  // percent, bracket and CR, bytes that mean something in the text file, so a round trip shows
  // they are escaped.
  const RegistryValue text{kRegSz, "640\0\0"s};
  const RegistryValue binary{kRegBinary, "\0\xFF\n\"%]\r"s};
  ASSERT_TRUE(Write(kKey, "pixels", text));
  ASSERT_TRUE(Write(kKey, "raw", binary));
  // Same value name under another key, to show keys keep their values apart.
  ASSERT_TRUE(Write("Other\\Key", "pixels", {kRegDword, "\1\0\0\0"s}));

  EXPECT_EQ(Read(kKey, "pixels"), text);
  EXPECT_EQ(Read(kKey, "raw"), binary);
  EXPECT_EQ(Read("Other\\Key", "pixels"), (RegistryValue{kRegDword, "\1\0\0\0"s}));
  EXPECT_EQ(Read(kKey, "absent"), std::nullopt);

  // The writes left the file and its lock, and no temporary file.
  EXPECT_EQ(FolderEntries(sandbox.StoreFolder()), (std::vector<std::string>{"registry.reg", "registry.reg.lock"}));
}

// Before any successful open, writes fail. OpenKey with false does not create the key. After
// CloseKey nothing is open, so ValueExists is false, and a read-only open refuses writes.
TEST_F(RegistryStore, KeysOpenAsTheWrapperOpensThem) {
  TRegistry registry;
  EXPECT_FALSE(registry.OpenKey(kKey, false));
  EXPECT_FALSE(registry.OpenKeyReadOnly(kKey));
  EXPECT_FALSE(registry.WriteValue("pixels", {kRegSz, "1\0"s}));  // nothing open

  ASSERT_TRUE(registry.OpenKey(kKey, true));  // created, empty
  EXPECT_EQ(registry.CurrentPath(), kKey);
  EXPECT_FALSE(registry.ValueExists("pixels"));
  EXPECT_TRUE(registry.WriteValue("pixels", {kRegSz, "1\0"s}));
  EXPECT_TRUE(registry.ValueExists("pixels"));
  registry.CloseKey();
  EXPECT_FALSE(registry.ValueExists("pixels"));

  ASSERT_TRUE(registry.OpenKeyReadOnly(kKey));
  EXPECT_TRUE(registry.ValueExists("pixels"));
  EXPECT_FALSE(registry.WriteValue("pixels", {kRegSz, "2\0"s}));
  EXPECT_EQ(registry.ReadValue("pixels"), (RegistryValue{kRegSz, "1\0"s}));
}

// Two programs write at the same time, each its own values, many times over. Every write re-reads
// the file under the lock, so neither may lose a single value to the other.
TEST_F(RegistryStore, ConcurrentWritersLoseNothing) {
  // 150 writes each, so the two processes overlap over many lock rounds rather than finishing
  // before the other starts.
  constexpr int kWrites = 150;
  const auto writeAll = [](const std::string& writer) {
    for (int i = 0; i < kWrites; ++i)
      if (!Write(kKey, writer + std::to_string(i), {kRegSz, std::to_string(i) + '\0'})) return false;
    return true;
  };
  // The pipe is a start gate: the child blocks in read until the parent writes one byte, so both
  // loops begin together.
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit, which skips atexit handlers and static destructors, and its
  // status is 0 only if the gate byte arrived and all its writes succeeded.
  if (child == 0) {
    char go;
    ::close(start[1]);
    ::_exit(::read(start[0], &go, 1) == 1 && writeAll("child") ? 0 : 1);
  }
  ::close(start[0]);
  ASSERT_EQ(::write(start[1], "g", 1), 1);  // both start now
  ::close(start[1]);
  const bool ok = writeAll("parent");
  int status = 0;
  // The child is reaped before either result is asserted, so a parent failure does not leave it
  // running.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(ok);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  const RegistryTree tree = RegistryFile(UserRegistryPath()).Read();
  ASSERT_EQ(tree.count(kKey), 1u);
  const RegistryKeyValues& values = tree.at(kKey);
  // Exactly 2 x 150 = 300 values: none lost and none extra.
  EXPECT_EQ(values.size(), 2u * kWrites);
  for (const char* writer : {"child", "parent"})
    for (int i = 0; i < kWrites; ++i) {
      const auto found = values.find(writer + std::to_string(i));
      ASSERT_NE(found, values.end()) << writer << i;
      EXPECT_EQ(found->second.data, std::to_string(i) + '\0');
    }
}

// Copies are named "registry.reg.corrupt-" plus a suffix; rfind at position 0 is a prefix test.
std::vector<fs::path> CorruptCopies(const fs::path& folder) {
  std::vector<fs::path> copies;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().rfind("registry.reg.corrupt-", 0) == 0) copies.push_back(entry.path());
  std::sort(copies.begin(), copies.end());
  return copies;
}

TEST_F(RegistryStore, UnparseableFileIsKeptAsideNeverOverwritten) {
  fs::create_directories(sandbox.StoreFolder());
  // The data string never closes its quote, which the parser rejects.
  const std::string garbage = "[Software\\Velto Project\\Velto Image Resizer]\n\"pixels\" = sz \"80";
  sandbox.WriteFile(sandbox.StoreFile(), garbage);

  // The read finds nothing. The bad file is moved aside byte for byte, and no store file remains,
  // so the next write starts a fresh one holding only its own value.
  EXPECT_EQ(Read(kKey, "pixels"), std::nullopt);
  auto copies = CorruptCopies(sandbox.StoreFolder());
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(sandbox.ReadFile(copies[0]), garbage);
  EXPECT_FALSE(fs::exists(sandbox.StoreFile()));

  ASSERT_TRUE(Write(kKey, "pixels", {kRegSz, "800\0\0"s}));
  EXPECT_EQ(RegistryFile(UserRegistryPath()).Read(),
            (RegistryTree{{kKey, {{"pixels", {kRegSz, "800\0\0"s}}}}}));

  // A second bad file in the same second gets a name of its own; the first copy stays intact.
  sandbox.WriteFile(sandbox.StoreFile(), "second garbage");
  // The write itself moves the second bad file aside; "pixels" is then gone because it lived only
  // in the replaced file.
  ASSERT_TRUE(Write(kKey, "jezik", {kRegSz, "2\0"s}));
  copies = CorruptCopies(sandbox.StoreFolder());
  ASSERT_EQ(copies.size(), 2u);
  std::vector<std::string> contents{sandbox.ReadFile(copies[0]), sandbox.ReadFile(copies[1])};
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{garbage, "second garbage"}));
  EXPECT_EQ(Read(kKey, "pixels"), std::nullopt);
  EXPECT_EQ(Read(kKey, "jezik"), (RegistryValue{kRegSz, "2\0"s}));
}

TEST_F(RegistryStore, UnwritableStoreRefusesWritesAndKeepsWhatIsThere) {
  // Root ignores permission bits, so the store is blocked in ways no permission can lift.
  // A regular file where the configuration folder should be:
  const fs::path blocker = sandbox.Root() / "blocker";
  sandbox.WriteFile(blocker, "a file, not a folder");
  sandbox.Set("XDG_CONFIG_HOME", (blocker / "config").string());
  // The configuration folder would have to be created under a regular file, so the write fails and
  // the blocker's contents are unchanged.
  EXPECT_FALSE(Write(kKey, "pixels", {kRegSz, "1\0"s}));
  EXPECT_EQ(Read(kKey, "pixels"), std::nullopt);
  EXPECT_EQ(sandbox.ReadFile(blocker), "a file, not a folder");

  // A folder where the settings file should be: unreadable, so it is neither read nor replaced.
  sandbox.Set("XDG_CONFIG_HOME", sandbox.Config().string());
  // A directory at the store file's path: the write fails, the directory stays, and it is not
  // moved aside as a corrupt copy.
  fs::create_directories(sandbox.StoreFile() / "inside");
  EXPECT_FALSE(Write(kKey, "pixels", {kRegSz, "1\0"s}));
  EXPECT_EQ(Read(kKey, "pixels"), std::nullopt);
  EXPECT_TRUE(fs::is_directory(sandbox.StoreFile() / "inside"));
  EXPECT_TRUE(CorruptCopies(sandbox.StoreFolder()).empty());
}

}  // namespace
}  // namespace velto
