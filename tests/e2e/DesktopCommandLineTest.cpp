// The desktop program's --help, --version and bad usage: answered on the terminal, with no display
// to open a window on (a program that tried would be ended by Qt for want of one). And its desktop
// entry: what the file manager offers it for.

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Version.h"
#include "support/TempDir.h"
#include "support/Tools.h"

namespace velto {
namespace {

// The exit status and stdout, or stderr instead with errors.
testing::ToolResult WithoutADisplay(const std::string& arguments, bool errors = false) {
  const testing::ToolResult run = testing::RunTool("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                                                   testing::ShellQuoted(VELTO_DESKTOP_PROGRAM) + " " + arguments +
                                                   (errors ? " </dev/null 2>&1 >/dev/null" : " </dev/null 2>/dev/null"));
  return {WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1, run.output};
}

TEST(DesktopCommandLine, VersionAndHelpNeedNoWindow) {
  for (const char* option : {"--version", "-v"}) {
    SCOPED_TRACE(option);
    const testing::ToolResult run = WithoutADisplay(option);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, std::string("velto-image-resizer ") + kVersion + "\n");
  }
  for (const char* arguments : {"--help", "-h", "photos --help", "--help-all"}) {
    SCOPED_TRACE(arguments);
    const testing::ToolResult run = WithoutADisplay(arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output.rfind("Usage: velto-image-resizer [options] [FILE|FOLDER]...\n", 0), 0u) << run.output;
    for (const char* word : {"--help", "--version", "FILE|FOLDER"})
      EXPECT_NE(run.output.find(word), std::string::npos) << word;
  }
}

// Options that neither the program nor Qt knows are bad usage, refused before a display is needed;
// Qt's own options are left for Qt, and do not hide a bad one.
TEST(DesktopCommandLine, UnknownOptionsAreBadUsage) {
  const struct {
    const char* arguments;
    const char* unknown;
  } cases[] = {
      {"--bogus", "bogus"},
      {"-x photos", "x"},
      {"-platform offscreen --bogus", "bogus"},
      {"--style=fusion photos --bogus=1", "bogus"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const testing::ToolResult run = WithoutADisplay(c.arguments, true);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output.rfind(std::string("velto-image-resizer: Unknown option '") + c.unknown + "'.\n", 0), 0u)
        << run.output;
  }
  const testing::ToolResult help = WithoutADisplay("-platform offscreen --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.output.rfind("Usage: velto-image-resizer", 0), 0u) << help.output;
}

// The file manager offers the program for what it opens: its pictures and folders. The types are
// the ones the system's own detection gives them.
TEST(DesktopEntry, OffersTheProgramForPicturesAndFolders) {
  std::ifstream entry(VELTO_DESKTOP_ENTRY);
  std::string line, listed;
  while (std::getline(entry, line))
    if (line.rfind("MimeType=", 0) == 0) listed = ";" + line.substr(9);
  ASSERT_FALSE(listed.empty());

  testing::TempDir folder;
  const std::string pictures = testing::ShellQuoted(folder.Path().string()) + "/a.";
  for (const char* ext : {"jpg", "gif", "bmp", "png", "webp"})
    ASSERT_EQ(testing::RunTool("convert -size 3x2 xc:red " + pictures + ext).status, 0) << ext;
  for (const char* name : {"", "a.jpg", "a.gif", "a.bmp", "a.png", "a.webp"}) {
    SCOPED_TRACE(name);
    const testing::ToolResult type =
        testing::RunTool("file -b --mime-type " + testing::ShellQuoted((folder.Path() / name).string()));
    ASSERT_EQ(type.status, 0);
    const std::string mime = type.output.substr(0, type.output.find('\n'));
    EXPECT_NE(listed.find(";" + mime + ";"), std::string::npos) << mime << " not in " << listed;
  }
}

}  // namespace
}  // namespace velto
