/*
 * Tests reading the XDG user-dirs file. ParseUserDirs turns its lines into a map from variable
 * name to absolute folder, replacing $HOME with the given home. The shell folders key in TRegistry
 * offers some of those folders as read-only values under their own names.
 */
#include "platform/settings/ShellFolders.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/settings/Registry.h"
#include "support/SettingsSandbox.h"

namespace velto {
namespace {

using namespace std::string_literals;
using Folders = std::map<std::string, std::string>;

// $HOME is replaced only when "/" or the end of the string follows, a trailing slash is dropped
// except on "/" itself, backslash escapes a quote or backslash, and a later line for the same
// variable wins.
TEST(UserDirs, ParsesTheLinesXdgUserDirsWrites) {
  struct Case {
    const char* text;
    Folders expected;
  };
  const Case cases[] = {
      {"# This file is written by xdg-user-dirs-update\n"
       "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
       "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
       {{"XDG_DESKTOP_DIR", "/home/ana/Desktop"}, {"XDG_PICTURES_DIR", "/home/ana/Bilder"}}},
      {"XDG_DOCUMENTS_DIR=\"/srv/文档 \\\"a\\\\b\\\"\"", {{"XDG_DOCUMENTS_DIR", "/srv/文档 \"a\\b\""}}},
      {"  XDG_MUSIC_DIR = \"$HOME/Music/\"  \n", {{"XDG_MUSIC_DIR", "/home/ana/Music"}}},
      {"XDG_DESKTOP_DIR=\"$HOME\"", {{"XDG_DESKTOP_DIR", "/home/ana"}}},
      {"XDG_DESKTOP_DIR=\"/\"", {{"XDG_DESKTOP_DIR", "/"}}},
      {"XDG_DESKTOP_DIR=\"/a\"\nXDG_DESKTOP_DIR=\"/b\"", {{"XDG_DESKTOP_DIR", "/b"}}},
      // Not folders: relative, unquoted, unterminated, commented out, another variable.
      {"XDG_DESKTOP_DIR=\"Desktop\"\n"
       "XDG_PICTURES_DIR=$HOME/Pictures\n"
       "XDG_DOCUMENTS_DIR=\"$HOME/Docs\n"
       "#XDG_MUSIC_DIR=\"$HOME/Music\"\n"
       "XDG_VIDEOS=\"/v\"\n"
       "XDG_PUBLICSHARE_DIR=\"$HOMEX/p\"\n",
       {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseUserDirs(c.text, "/home/ana"), c.expected) << c.text;
  // A home with a trailing slash gives no double slash, and home "/" gives "/D".
  EXPECT_EQ(ParseUserDirs("XDG_DESKTOP_DIR=\"$HOME/D\"", "/home/ana/"), (Folders{{"XDG_DESKTOP_DIR", "/home/ana/D"}}));
  EXPECT_EQ(ParseUserDirs("XDG_DESKTOP_DIR=\"$HOME/D\"", "/"), (Folders{{"XDG_DESKTOP_DIR", "/D"}}));
}

// Desktop and My Pictures come from the matching lines. With no documents line there is no
// Personal, and the music folder is not offered under its variable name.
TEST(ShellFolders, KeyOffersTheUserDirectoriesReadOnly) {
  testing::SettingsSandbox sandbox;
  sandbox.WriteFile(sandbox.Config() / "user-dirs.dirs",
                    "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                    "XDG_PICTURES_DIR=\"/data/我的 图片\"\n"
                    "XDG_MUSIC_DIR=\"$HOME/Musik\"\n");
  const std::string home = sandbox.Home().string();

  TRegistry registry;
  ASSERT_TRUE(registry.OpenKeyReadOnly(kShellFoldersKey));
  EXPECT_EQ(registry.ReadValue("Desktop"), (RegistryValue{kRegSz, home + "/Schreibtisch\0"s}));
  EXPECT_EQ(registry.ReadValue("My Pictures"), (RegistryValue{kRegSz, "/data/我的 图片\0"s}));
  EXPECT_FALSE(registry.ValueExists("Personal"));  // no documents line
  EXPECT_FALSE(registry.ValueExists("Recent"));
  EXPECT_FALSE(registry.ValueExists("XDG_MUSIC_DIR"));

  // The key opens writable, yet the write is refused and no settings file is created.
  ASSERT_TRUE(registry.OpenKey(kShellFoldersKey, true));
  EXPECT_FALSE(registry.WriteValue("Desktop", {kRegSz, "/elsewhere\0"s}));
  EXPECT_FALSE(std::filesystem::exists(sandbox.StoreFile()));  // nothing was written anywhere

  std::filesystem::remove(sandbox.Config() / "user-dirs.dirs");
  // Reopened after the file is removed, the key no longer has Desktop.
  ASSERT_TRUE(registry.OpenKeyReadOnly(kShellFoldersKey));
  EXPECT_FALSE(registry.ValueExists("Desktop"));
}

}  // namespace
}  // namespace velto
