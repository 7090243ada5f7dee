/*
 * Checks the settings helpers against a SettingsSandbox, which gtest builds anew for each test as
 * a fixture member. Each test writes through WriteRegString, WriteRegInteger or WriteRegSwitch,
 * looks at the raw typed bytes through TRegistry, then reads back through the helpers. Together
 * the tests pin down the stored layout (kRegSz text with trailing NULs), the fallback to the
 * default for absent or unrecognised values, and the exact ERegistryException messages for wrong
 * types and refused writes.
 */
#include "app/reg.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "platform/core/Exceptions.h"
#include "platform/settings/Registry.h"
#include "support/SettingsSandbox.h"

namespace velto {
namespace {

using namespace std::string_literals;

// Raw typed bytes as stored, without the helpers' NUL trimming or defaults; nullopt when the
// settings key cannot be opened read-only.
std::optional<RegistryValue> Stored(const std::string& name) {
  TRegistry registry;
  if (!registry.OpenKeyReadOnly(SettingsKey)) return std::nullopt;
  return registry.ReadValue(name);
}

// Plants raw values of any type that the helpers would never write; a failing ASSERT here returns
// only from this helper, not from the calling test.
void Store(const std::string& name, const RegistryValue& value) {
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(SettingsKey, true));
  ASSERT_TRUE(registry.WriteValue(name, value));
}

// The exception's exact message, or a note that none came.
template <class Call>
std::string RegistryError(Call call) {
  // Only ERegistryException is caught, so any other exception still escapes and fails the test.
  try {
    call();
  } catch (const ERegistryException& e) {
    return e.Message();
  }
  return "no ERegistryException";
}

class Reg : public ::testing::Test {
 protected:
  testing::SettingsSandbox sandbox;
};

TEST_F(Reg, StringsCarryAnExtraNulThatReadingHides) {
  WriteRegString(SettingsKey, "pixels", "800");
  // Strings get two NULs, so "800" takes five bytes.
  EXPECT_EQ(Stored("pixels"), (RegistryValue{kRegSz, "800\0\0"s}));
  // The store file spells each NUL as %00 in its text form.
  EXPECT_NE(sandbox.ReadFile(sandbox.StoreFile()).find("\"pixels\" = sz \"800%00%00\""), std::string::npos);
  EXPECT_EQ(ReadRegString(SettingsKey, "pixels", "640"), "800");

  WriteRegString(SettingsKey, "pixels", "");
  // Empty text is still a stored value of two NULs, not an absent one.
  EXPECT_EQ(Stored("pixels"), (RegistryValue{kRegSz, "\0\0"s}));
  EXPECT_EQ(ReadRegString(SettingsKey, "pixels", "640"), "");
}

TEST_F(Reg, IntegersAreDecimalTextWithOneNul) {
  // Integers get one NUL, unlike strings; INT_MIN shows the full eleven-character form of the most
  // negative int.
  const std::pair<int, std::string> cases[] = {{2, "2\0"s}, {0, "0\0"s}, {-15, "-15\0"s}, {INT_MIN, "-2147483648\0"s}};
  for (const auto& [number, bytes] : cases) {
    WriteRegInteger(SettingsKey, "jezik", number);
    EXPECT_EQ(Stored("jezik"), (RegistryValue{kRegSz, bytes})) << number;
    // Integers read back through the string reader as the stored text without its NUL.
    EXPECT_EQ(ReadRegString(SettingsKey, "jezik", ""), bytes.substr(0, bytes.size() - 1));
  }
}

TEST_F(Reg, SwitchesAreOneOrZeroAndAnythingElseIsTheDefault) {
  WriteRegSwitch(SettingsKey, "gifAnimation", true);
  EXPECT_EQ(Stored("gifAnimation"), (RegistryValue{kRegSz, "1\0"s}));
  EXPECT_TRUE(ReadRegSwitch(SettingsKey, "gifAnimation", false));
  WriteRegSwitch(SettingsKey, "gifAnimation", false);
  EXPECT_EQ(Stored("gifAnimation"), (RegistryValue{kRegSz, "0\0"s}));
  EXPECT_FALSE(ReadRegSwitch(SettingsKey, "gifAnimation", true));
  // Only exact "1" or "0" count; each of these texts returns whichever default is passed, as the
  // two opposite defaults show.
  for (const std::string& text : {"2"s, "yes"s, ""s, " 1"s}) {
    WriteRegString(SettingsKey, "gifAnimation", text);
    EXPECT_TRUE(ReadRegSwitch(SettingsKey, "gifAnimation", true)) << text;
    EXPECT_FALSE(ReadRegSwitch(SettingsKey, "gifAnimation", false)) << text;
  }
  EXPECT_TRUE(ReadRegSwitch(SettingsKey, "photoMetadata", true));
}

TEST_F(Reg, AbsentKeyOrValueGivesTheDefault) {
  EXPECT_EQ(ReadRegString(SettingsKey, "Recent1", "/home/x"), "/home/x");
  WriteRegString(SettingsKey, "pixels", "800");
  EXPECT_EQ(ReadRegString(SettingsKey, "Recent1", "/home/x"), "/home/x");
  // A key that does not exist at all also falls back to the default.
  EXPECT_EQ(ReadRegString("Software\\Nobody", "pixels", "640"), "640");
}

TEST_F(Reg, AnyTextRoundTripsUpToItsFirstNul) {
  // The stored bytes keep everything, including invalid UTF-8 and an embedded NUL, but reading
  // stops at the first NUL, so "a\0hidden" reads back as "a".
  const std::string texts[] = {
      "/home/李/我的 图片",      "line\nbreak\r\n",  "\"quoted\" 100% [x] ]", "\t",
      "bad utf-8 \xFF\xC3 \xED\xA0\x80",   "a\0hidden"s,
  };
  for (const std::string& text : texts) {
    WriteRegString(SettingsKey, "Recent1", text);
    EXPECT_EQ(Stored("Recent1"), (RegistryValue{kRegSz, text + "\0\0"s}));
    EXPECT_EQ(ReadRegString(SettingsKey, "Recent1", "?"), text.substr(0, text.find('\0')));
  }
}

TEST_F(Reg, ReadingAValueOfAnotherTypeFails) {
  // Every type here raises on read instead of returning the default, and the message names the
  // value.
  const uint32_t wrongTypes[] = {kRegNone, kRegBinary, kRegDword, kRegMultiSz, kRegQword};
  for (uint32_t type : wrongTypes) {
    Store("jezik", {type, "2\0"s});
    EXPECT_EQ(RegistryError([] { ReadRegString(SettingsKey, "jezik", "x"); }), "'jezik'的数据类型无效") << type;
  }
  // kRegExpandSz is read like kRegSz, and a single trailing NUL is enough.
  Store("pixels", {kRegExpandSz, "900\0"s});
  EXPECT_EQ(ReadRegString(SettingsKey, "pixels", "640"), "900");
}

TEST_F(Reg, RefusedWritesFailWithTheValueName) {
  // Root may write anywhere, so the configuration folder is made impossible: its parent is a file.
  const auto blocker = sandbox.Root() / "blocker";
  sandbox.WriteFile(blocker, "");
  sandbox.Set("XDG_CONFIG_HOME", (blocker / "config").string());
  // Both writers report the value's name; the failed write leaves nothing behind, so the read
  // below gets its default.
  EXPECT_EQ(RegistryError([] { WriteRegString(SettingsKey, "pixels", "800"); }), "为 'pixels' 设置数据失败");
  EXPECT_EQ(RegistryError([] { WriteRegInteger(SettingsKey, "jezik", 2); }), "为 'jezik' 设置数据失败");
  EXPECT_EQ(ReadRegString(SettingsKey, "pixels", "640"), "640");
}

TEST_F(Reg, ShellFoldersAreReadThroughTheSameHelpers) {
  // ShellFoldersKey is served from user-dirs.dirs: $HOME expands to the sandbox home, a quoted
  // path comes through as is, and names with no entry read as empty.
  sandbox.WriteFile(sandbox.Config() / "user-dirs.dirs",
                    "XDG_PICTURES_DIR=\"$HOME/Pictures\"\nXDG_DOCUMENTS_DIR=\"/srv/docs\"\n");
  EXPECT_EQ(ReadRegString(ShellFoldersKey, "My Pictures", ""), (sandbox.Home() / "Pictures").string());
  EXPECT_EQ(ReadRegString(ShellFoldersKey, "Personal", ""), "/srv/docs");
  EXPECT_EQ(ReadRegString(ShellFoldersKey, "Desktop", ""), "");
  EXPECT_EQ(ReadRegString(ShellFoldersKey, "Recent", ""), "");
  // This key only reads, so a write raises the same message as a refused write.
  EXPECT_EQ(RegistryError([] { WriteRegString(ShellFoldersKey, "Desktop", "/x"); }),
            "为 'Desktop' 设置数据失败");
}

}  // namespace
}  // namespace velto
