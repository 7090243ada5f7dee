// Broken and hostile files through the window's batch driver, each between two good files: the
// error box gets the file's own message, the batch ends there and the progress bar stays at the
// one file done before it; or the file is resized like its neighbours.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>

#include "BatchFixture.h"
#include "app/batch.h"
#include "platform/core/Exceptions.h"
#include "support/HostileFiles.h"
#include "support/PermissionBits.h"

namespace velto {
namespace {

using testing::HostileFile;

constexpr int kTarget = 40;

// A command as the window runs it, named as velto-resize names it.
struct DriverCommand {
  const char* word;
  BatchCommand command;
  int grade;             // 0 fast, 1 quality; conversions have none
  const char* reads;     // extension of the files it is given
  const char* prefix;    // before the name of an output, in prefix mode
  const char* appended;  // after it
  bool gifOptions = false;  // the animation kept and the adaptive palette, which must fail alike
};

const DriverCommand kCommands[] = {
    {"resize", BatchCommand::MainResize, 0, ".gif", "mini-", ""},
    {"resize", BatchCommand::MainResize, 1, ".gif", "mini-", ""},
    {"resize", BatchCommand::MainResize, 0, ".bmp", "mini-", ""},
    {"resize", BatchCommand::MainResize, 1, ".bmp", "mini-", ""},
    {"resize", BatchCommand::MainResize, 0, ".jpg", "mini-", ""},
    {"resize", BatchCommand::MainResize, 1, ".jpg", "mini-", ""},
    {"resize-gif", BatchCommand::GifTabResize, 0, ".gif", "mini-", ""},
    {"resize-gif", BatchCommand::GifTabResize, 1, ".gif", "mini-", ""},
    {"resize-gif", BatchCommand::GifTabResize, 0, ".gif", "mini-", "", true},
    {"resize-gif", BatchCommand::GifTabResize, 1, ".gif", "mini-", "", true},
    {"resize-bmp", BatchCommand::BmpTabResize, 0, ".bmp", "mini-", ""},
    {"resize-bmp", BatchCommand::BmpTabResize, 1, ".bmp", "mini-", ""},
    {"resize-jpg", BatchCommand::JpgTabResize, 0, ".jpg", "mini-", ""},
    {"resize-jpg", BatchCommand::JpgTabResize, 1, ".jpg", "mini-", ""},
    {"gif2jpg", BatchCommand::GifToJpg, 0, ".gif", "", ".jpg"},
    {"jpg2gif", BatchCommand::JpgToGif, 0, ".jpg", "", ".gif"},
    {"bmp2jpg", BatchCommand::BmpToJpg, 0, ".bmp", "", ".jpg"},
    {"bmp2gif", BatchCommand::BmpToGif, 0, ".bmp", "", ".gif"},
};

TEST(HostileFiles, EachEndsTheBatchWithItsMessageOrIsResized) {
  testing::BatchFolder folder;
  for (const HostileFile& file : testing::HostileFiles()) testing::WriteHostileFile(folder.Path(), file);
  for (const char* ext : {".gif", ".bmp", ".jpg"})
    for (const char* neighbour : {"0-before", "9-after"})
      std::ofstream(folder.Path() / (neighbour + std::string(ext)), std::ios::binary) << testing::ValidFile(ext);
  // Root reads whatever the permission bits say: the batch then runs held to them.
  bool lockedIsUnreadable;
  {
    const testing::PermissionBitsHeld held;
    const int fd = ::open("locked.gif", O_RDONLY);
    lockedIsUnreadable = fd < 0;
    if (fd >= 0) ::close(fd);
  }
  if (!lockedIsUnreadable) std::cerr << "locked.gif stays readable here: that case is left out\n";

  for (const DriverCommand& c : kCommands) {
    for (const HostileFile& file : testing::HostileFiles()) {
      if (std::filesystem::path(file.name).extension() != c.reads) continue;
      if (file.kind == testing::HostileKind::Unreadable && !lockedIsUnreadable) continue;
      SCOPED_TRACE(std::string(c.word) + " grade " + std::to_string(c.grade) + (c.gifOptions ? " -a -p adaptive " : " ") +
                   file.name);
      const std::string before = std::string("0-before") + c.reads, after = std::string("9-after") + c.reads;
      const auto output = [&](const std::string& name) { return c.prefix + name + c.appended; };
      for (const std::string& name : {before, file.name, after}) std::filesystem::remove(output(name));

      testing::RecordingHost host;
      host.items = {{before, true}, {file.name, true}, {after, true}};
      BatchControls controls;
      controls.Edit5 = controls.Edit1 = controls.Edit2 = controls.Edit3 = std::to_string(kTarget);
      controls.TrackBar4 = controls.TrackBar1 = controls.TrackBar2 = controls.TrackBar3 = c.grade;
      controls.Radio1 = 0;
      controls.KeepGifAnimation1 = controls.AdaptiveGifPalette1 = c.gifOptions;
      BatchState state;
      std::string message = "(none)";
      {
        const testing::PermissionBitsHeld held;
        try {
          RunBatch(c.command, host, controls, state);
        } catch (const Exception& e) {
          message = e.Message();
        } catch (const std::exception& e) {
          message = std::string("not the program's own failure: ") + e.what();
        }
      }

      // A resize writes the target size; a conversion keeps the size, any picture will do.
      const auto expectWritten = [&](const std::string& name) {
        const int side = testing::LongerSide(output(name));
        if (*c.appended == '\0')
          EXPECT_EQ(side, kTarget) << name;
        else
          EXPECT_GT(side, 0) << name;
      };
      const std::string& expected = testing::ExpectedMessage(file, c.word);
      expectWritten(before);
      EXPECT_EQ(host.progressMax, 3);
      if (expected.empty()) {
        EXPECT_EQ(message, "(none)");
        EXPECT_EQ(host.progressPosition, 3);
        EXPECT_FALSE(host.progressVisible);
        expectWritten(file.name);
        expectWritten(after);
      } else {
        EXPECT_EQ(message, expected);
        EXPECT_EQ(host.progressPosition, 1);
        EXPECT_TRUE(host.progressVisible);
        EXPECT_EQ(host.calls, (std::vector<std::string>{"recent", "show"}));  // no refresh, no hide
        EXPECT_EQ(host.messagesProcessed, 1);
        EXPECT_FALSE(std::filesystem::exists(output(file.name)));
        EXPECT_FALSE(std::filesystem::exists(output(after)));
      }
    }
  }
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
    EXPECT_NE(entry.path().filename().string().rfind(".velto-tmp-", 0), 0u) << entry.path();
}

}  // namespace
}  // namespace velto
