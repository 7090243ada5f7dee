// The desktop program's --help and --version: printed on stdout, with no display to open a window
// on (a program that tried would be ended by Qt for want of one).

#include <sys/wait.h>

#include <gtest/gtest.h>

#include "Version.h"
#include "support/Tools.h"

namespace velto {
namespace {

testing::ToolResult WithoutADisplay(const std::string& arguments) {
  const testing::ToolResult run = testing::RunTool("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                                                   testing::ShellQuoted(VELTO_DESKTOP_PROGRAM) + " " + arguments +
                                                   " </dev/null 2>/dev/null");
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

}  // namespace
}  // namespace velto
