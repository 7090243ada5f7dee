// Broken and hostile files through velto-resize: each fails with its own message and leaves
// nothing behind, or is resized, within a time and address-space limit that turns a hang or an
// unchecked allocation into a failure of the test rather than of the machine.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <thread>

#include "support/HostileFiles.h"
#include "support/PermissionBits.h"
#include "support/Tools.h"
#include "unit/app/BatchFixture.h"

namespace velto {
namespace {

using testing::HostileFile;
using testing::HostileFiles;

// A sanitizer's runtime reserves terabytes of address space at start, which any such limit
// refuses; there the time limit alone stands guard.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLimitAddressSpace = false;
#elif defined(__has_feature)
constexpr bool kLimitAddressSpace = !__has_feature(address_sanitizer);
#else
constexpr bool kLimitAddressSpace = true;
#endif
// What the program may hold: 1 GiB for its pictures, and the address space its threads reserve
// besides, which grows with the cores. It starts up to two threads per core (a stretch's helpers,
// and the frames an animation encodes ahead), each with a stack of the limit's size; glibc would
// also give each thread a malloc arena of 64 MiB of address space, so the program runs with a
// single arena. The pictures then get the same room on any machine.
constexpr long kPictureKiB = 1 << 20;
constexpr long kThreadStackKiB = 1024;
long AddressSpaceKiB() {
  const long threads = 2 * long(std::max(1u, std::thread::hardware_concurrency())) + 2;
  return kPictureKiB + threads * (kThreadStackKiB + 4);  // and a guard page each
}
constexpr const char* kTimeoutSeconds = "60";
constexpr int kTarget = 40;

std::string ExtensionOf(const std::string& name) { return std::filesystem::path(name).extension().string(); }

// What a command gives each file it reads: the output's name and the format it is written in.
struct Command {
  std::string arguments;  // the command word, if any, and its options
  std::string reads;      // the extension of the files it is given
  std::string prefix;     // before the name: resizes in prefix mode
  std::string appended;   // after the name: conversions
  bool resizes() const { return appended.empty(); }
  std::string OutputOf(const std::string& name) const { return prefix + name + appended; }
};

std::vector<Command> Commands() {
  std::vector<Command> commands;
  const std::string size = " -m prefix -s " + std::to_string(kTarget);
  for (const char* ext : {".gif", ".bmp", ".jpg"}) {
    for (const char* grade : {"fast", "quality"}) {
      commands.push_back({std::string("-g ") + grade + size, ext, "mini-", ""});
      commands.push_back({std::string("resize-") + (ext + 1) + " -g " + grade + size, ext, "mini-", ""});
    }
  }
  commands.push_back({"gif2jpg", ".gif", "", ".jpg"});
  commands.push_back({"jpg2gif", ".jpg", "", ".gif"});
  commands.push_back({"bmp2jpg", ".bmp", "", ".jpg"});
  commands.push_back({"bmp2gif", ".bmp", "", ".gif"});
  return commands;
}

class HostileCli : public ::testing::Test {
 protected:
  void SetUp() override {
    // Root reads whatever the permission bits say: the program then runs held to them, so that
    // the unreadable file is unreadable to it.
    heldToBits = testing::HeldToPermissionBits();
    for (const HostileFile& file : HostileFiles()) testing::WriteHostileFile(folder.Path(), file);
    for (const char* ext : {".gif", ".bmp", ".jpg"}) {
      std::ofstream(folder.Path() / (kSentinel + ext), std::ios::binary) << testing::ValidFile(ext);
      inputs.insert(kSentinel + ext);
    }
    for (const HostileFile& file : HostileFiles()) inputs.insert(file.name);
    lockedIsUnreadable = Shell("cat locked.gif >/dev/null 2>&1 || echo refused").output == "refused\n";
  }

  // Runs a shell command in the folder, its first word held to the permission bits, within the limits;
  // the result holds standard output and error together, and the exit status (-1 when there is
  // none).
  testing::ToolResult Shell(const std::string& command) {
    std::string line = "cd " + testing::ShellQuoted(folder.Path().string()) + " && ";
    if (kLimitAddressSpace)
      line += "ulimit -s " + std::to_string(kThreadStackKiB) + " && ulimit -v " + std::to_string(AddressSpaceKiB()) +
              " && GLIBC_TUNABLES=glibc.malloc.arena_max=1 ";
    line += std::string("timeout ") + kTimeoutSeconds + " " + heldToBits + command;
    const testing::ToolResult run = testing::RunTool(line);
    return {WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1, run.output};
  }

  testing::ToolResult VeltoResize(const std::string& arguments) {
    return Shell(testing::ShellQuoted(VELTO_RESIZE_PROGRAM) + " " + arguments + " </dev/null 2>&1");
  }

  // The cases this test can build: the unreadable file only where it truly is.
  std::vector<HostileFile> Cases(const std::string& ext) const {
    std::vector<HostileFile> cases;
    for (const HostileFile& file : HostileFiles())
      if (ExtensionOf(file.name) == ext && (file.kind != testing::HostileKind::Unreadable || lockedIsUnreadable))
        cases.push_back(file);
    return cases;
  }

  // Every entry of the folder is an input or an output that a succeeding file may have.
  void ExpectOnlyInputsAndOutputs(const std::set<std::string>& outputs) const {
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(inputs.count(name) || outputs.count(name)) << "left behind: " << name;
    }
  }

  inline static const std::string kSentinel = "zz-good";
  testing::BatchFolder folder;
  std::string heldToBits;
  std::set<std::string> inputs;
  bool lockedIsUnreadable = false;
};

// The line velto-resize prints for a file the driver refuses. A folder is no file to it: it
// stands for the pictures in it, and one without pictures is reported as such.
std::string CliLine(const HostileFile& file, const std::string& expected) {
  if (file.kind == testing::HostileKind::Folder)
    return "velto-resize: " + file.name + " 中没有可以调整的图片\n";
  return file.name + ": " + expected + "\n";
}

// Each file alone, through the default command in both grades: the exit status and the one
// line that names the file and its failure, or a resized picture and silence.
TEST_F(HostileCli, EachFileAloneEndsWithItsMessageOrIsResized) {
  if (!lockedIsUnreadable)
    std::cerr << "locked.gif stays readable here (root, and its capabilities that pass permissions cannot be "
                 "dropped): that case is left out\n";
  std::set<std::string> outputs;
  for (const Command& command : Commands()) {
    if (command.arguments.rfind("-g ", 0) != 0) continue;  // the default command only
    for (const HostileFile& file : Cases(command.reads)) {
      SCOPED_TRACE(command.arguments + " " + file.name);
      const testing::ToolResult run = VeltoResize(command.arguments + " " + testing::ShellQuoted(file.name));
      const std::string output = command.OutputOf(file.name);
      if (file.expected.empty()) {
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(testing::LongerSide(output), kTarget);
        outputs.insert(output);
      } else {
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output, CliLine(file, file.expected));
        EXPECT_FALSE(std::filesystem::exists(folder.Path() / output));
      }
    }
  }
  ExpectOnlyInputsAndOutputs(outputs);
}

// Every command that reads a format, given all its files at once with -k: one line per failing
// file, in order, and every other file written, the good one at the end included.
TEST_F(HostileCli, EveryCommandGoesOnPastEachFailingFile) {
  std::set<std::string> outputs;
  for (const Command& command : Commands()) {
    SCOPED_TRACE(command.arguments);
    std::vector<HostileFile> cases = Cases(command.reads);
    cases.push_back({kSentinel + command.reads, "", ""});
    std::string arguments = command.arguments + " -k";
    std::string namesOutput, filesOutput;  // names are reported before the batch starts
    for (const HostileFile& file : cases) {
      arguments += " " + testing::ShellQuoted(file.name);
      const std::string& expected = testing::ExpectedMessage(file, command.arguments);
      if (!expected.empty())
        (file.kind == testing::HostileKind::Folder ? namesOutput : filesOutput) += CliLine(file, expected);
    }
    const testing::ToolResult run = VeltoResize(arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, namesOutput + filesOutput);
    for (const HostileFile& file : cases) {
      const std::string output = command.OutputOf(file.name);
      if (testing::ExpectedMessage(file, command.arguments).empty()) {
        const int side = testing::LongerSide(output);
        if (command.resizes())
          EXPECT_EQ(side, kTarget) << file.name;
        else
          EXPECT_GT(side, 0) << file.name;
        outputs.insert(output);
      } else {
        EXPECT_FALSE(std::filesystem::exists(folder.Path() / output)) << file.name;
      }
    }
  }
  ExpectOnlyInputsAndOutputs(outputs);
}

// A small file that declares a huge picture costs little: a 32 KB run-length BMP declaring 1.7
// gigapixels once took 1.6 GB before it was found invalid, one of a single row of 16777216 pixels
// 2 GB in the quality grade, a GIF screen far larger than its file could paint 1.6 GB and such a
// frame 1 GB. Each is refused as it is read, in both grades.
TEST_F(HostileCli, SmallFilesDeclaringHugePicturesCostLittleMemory) {
  constexpr long kMostKiB = 100 << 10;
  std::vector<HostileFile> cases{
      {"gif-screen-20000-small-frame.gif", testing::GifOnLargeScreen(20000), "内存不足，无法分配 1200000000 字节"}};
  testing::WriteHostileFile(folder.Path(), cases[0]);
  const std::set<std::string> huge{"bmp-rle8-bomb-900x1900000.bmp",   "bmp-rle8-bomb-60000x30000.bmp",
                                   "bmp-rle8-16777216x1.bmp",         "bmp-rle8-268435456x1.bmp",
                                   "bmp-rle8-2767000x97.bmp",         "gif-screen-16384-two-tiny-frames.gif",
                                   "gif-frame-16384-tiny-data.gif"};
  for (const char* ext : {".bmp", ".gif"})
    for (const HostileFile& file : Cases(ext))
      if (huge.count(file.name)) cases.push_back(file);
  ASSERT_EQ(cases.size(), huge.size() + 1);
  for (const HostileFile& c : cases) {
    for (const char* grade : {"fast", "quality"}) {
      SCOPED_TRACE(c.name + " " + grade);
      const testing::ToolResult run =
          Shell("/usr/bin/time -q -f 'peak-kib %M' " + testing::ShellQuoted(VELTO_RESIZE_PROGRAM) + " -g " + grade +
                " -m prefix -s " + std::to_string(kTarget) + " " + c.name + " </dev/null 2>&1");
      EXPECT_EQ(run.status, 1);
      const size_t peak = run.output.find("peak-kib ");
      ASSERT_NE(peak, std::string::npos) << run.output;
      EXPECT_EQ(run.output.substr(0, peak), c.name + ": " + c.expected + "\n");
      EXPECT_LT(std::stol(run.output.substr(peak + 9)), kMostKiB);
    }
  }
}

// Where the address space is limited, pictures whose working copies do not fit end with an
// out-of-memory message like any failing file: no allocation escapes as a crash or as a
// library's own failure.
TEST_F(HostileCli, PicturesBeyondTheAddressSpaceEndWithAnOutOfMemoryMessage) {
  if (!kLimitAddressSpace) GTEST_SKIP() << "no address-space limit under the sanitizer";
  for (const HostileFile& file : testing::LargePictures()) testing::WriteHostileFile(folder.Path(), file);
  // Each command holds at least two full copies of the picture at once.
  for (const char* arguments :
       {"bmp2gif large.bmp", "resize-bmp -g quality large.bmp", "resize-gif -g fast large.gif", "jpg2gif large.jpg"}) {
    SCOPED_TRACE(arguments);
    const testing::ToolResult run = VeltoResize(arguments);
    const std::string name = std::string(arguments).substr(std::string(arguments).rfind(' ') + 1);
    EXPECT_EQ(run.status, 1);
    const bool outOfMemory =
        run.output.rfind(name + ": 内存不足，无法分配 ", 0) == 0 || run.output == name + ": 未能为 GIF DIB 分配内存\n";
    EXPECT_TRUE(outOfMemory) << run.output;
  }
}

}  // namespace
}  // namespace velto
