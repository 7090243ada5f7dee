// velto-resize killed with SIGKILL at random moments of a batch: whatever moment it dies at,
// every file is its complete old content or the complete new content an uninterrupted run
// writes, no original is damaged, leftovers are only hidden temporary files, and running the
// batch again finishes it.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "gif/GIFImage.h"
#include "platform/graphics/Bitmap.h"
#include "platform/jpeg/JPEGImage.h"
#include "support/FaultBatch.h"
#include "support/FolderFiles.h"
#include "support/Processes.h"
#include "support/SettingsSandbox.h"
#include "support/TempDir.h"

namespace velto {
namespace {

namespace fs = std::filesystem;
using testing::Files;
using testing::IsTemporary;
using testing::Lay;
using testing::Snapshot;

#if defined(__SANITIZE_ADDRESS__)
constexpr int kKillsPerCase = 1;  // the sanitizer build runs the same program several times slower
#else
constexpr int kKillsPerCase = 4;
#endif

// The batch: 50 small JPEG, GIF and BMP files of 200 to 600 pixels a side, made once.
const Files& Inputs() {
  static const Files inputs = [] {
    Files files;
    static const char* const kExtensions[] = {".jpg", ".gif", ".bmp"};
    for (int i = 0; i < 50; ++i) {
      const char* extension = kExtensions[i % 3];
      const int width = 200 + i * 37 % 400, height = 200 + i * 53 % 400;
      files["f" + std::to_string(i) + extension] = testing::PictureFile(extension, width, height, i);
    }
    return files;
  }();
  return inputs;
}

struct KillCase {
  const char* label;
  std::vector<std::string> arguments;  // before the file names
  const char* extension;               // the inputs the command takes ("" for all)
  bool overwrites;                     // outputs replace their sources
};

void PrintTo(const KillCase& killCase, std::ostream* out) { *out << killCase.label; }

class KillDuringBatch : public ::testing::TestWithParam<KillCase> {
 protected:
  Files Selected() const {
    Files files;
    for (const auto& [name, bytes] : Inputs())
      if (fs::path(name).extension() == GetParam().extension || !*GetParam().extension) files[name] = bytes;
    return files;
  }

  testing::ChildProcess Start(const fs::path& folder, const Files& files) const {
    std::vector<std::string> arguments = GetParam().arguments;
    for (const auto& [name, bytes] : files) arguments.push_back(name);
    return testing::ChildProcess::Start(VELTO_RESIZE_PROGRAM, arguments, folder);
  }

  // An uninterrupted run on files in a fresh folder: everything there afterwards.
  Files Uninterrupted(const Files& files, std::chrono::microseconds* took = nullptr) {
    const fs::path folder = NewFolder();
    Lay(files, folder);
    const auto start = std::chrono::steady_clock::now();
    const testing::ChildEnd end = Start(folder, files).Wait();
    if (took) *took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_EQ(end.exitStatus, 0) << end.output;
    return Snapshot(folder);
  }

  fs::path NewFolder() {
    const fs::path folder = root_.Path() / std::to_string(folders_++);
    fs::create_directory(folder);
    return folder;
  }

  testing::SettingsSandbox sandbox_;  // the program reads the stored size: keep it off the user's
  testing::TempDir root_;
  int folders_ = 0;
};

// Each output decodes as the format its name says.
void ExpectDecodes(const Files& outputs) {
  RegisterJPEGImage();
  for (const auto& [name, bytes] : outputs) {
    SCOPED_TRACE(name);
    TMemoryStream stream(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    const std::string ext = fs::path(name).extension().string();
    if (ext == ".jpg") {
      TJPEGImage jpeg;
      EXPECT_NO_THROW(jpeg.LoadFromStream(stream); jpeg.DIBNeeded());
    } else if (ext == ".gif") {
      TGIFImage gif;
      EXPECT_NO_THROW(gif.LoadFromStream(stream));
    } else {
      TBitmap bitmap;
      EXPECT_NO_THROW(bitmap.LoadFromStream(stream));
    }
  }
}

TEST_P(KillDuringBatch, EveryFileIsOldOrNewAndARerunFinishes) {
  const Files inputs = Selected();
  std::chrono::microseconds took{};
  const Files expected = Uninterrupted(inputs, &took);
  // An output or an overwritten source, as an uninterrupted run leaves it.
  Files outputs;
  for (const auto& [name, bytes] : expected)
    if (!inputs.count(name) || bytes != inputs.at(name)) outputs[name] = bytes;
  ASSERT_EQ(outputs.size(), inputs.size());
  ExpectDecodes(outputs);
  // A rerun after the kill works again on sources that were already overwritten.
  const Files twice = GetParam().overwrites ? Uninterrupted(expected) : expected;

  const unsigned seed = testing::KillSeed();
  SCOPED_TRACE("seed " + std::to_string(seed) + " (VELTO_KILL_SEED=" + std::to_string(seed) +
               " replays these delays); an uninterrupted run took " + std::to_string(took.count()) + " us");
  std::mt19937 random(seed);
  // Kills land anywhere from before the program starts to near the end of the batch; a kill that
  // came after the end (the machine was faster than when the batch was timed) narrows the range.
  long latest = took.count() * 9 / 10;

  int interrupted = 0, leftovers = 0;
  // Kills that came too late still check the files, but do not count towards kKillsPerCase.
  for (int kill = 0; interrupted < kKillsPerCase && kill < kKillsPerCase + 3; ++kill) {
    const long killAfter = std::uniform_int_distribution<long>(0, latest)(random);
    SCOPED_TRACE("kill " + std::to_string(kill) + " after " + std::to_string(killAfter) + " us");
    const fs::path folder = NewFolder();
    Lay(inputs, folder);
    const testing::ChildEnd end = Start(folder, inputs).KillAfter(std::chrono::microseconds(killAfter));
    if (end.signal == SIGKILL) {
      ++interrupted;
    } else {
      EXPECT_EQ(end.exitStatus, 0) << end.output;
      latest /= 2;
    }

    const Files afterKill = Snapshot(folder);
    for (const auto& [name, bytes] : afterKill) {
      SCOPED_TRACE(name);
      if (IsTemporary(name)) {
        ++leftovers;
        // Hidden, so the window's file list never shows it.
        EXPECT_EQ(fs::path(name).filename().string().front(), '.');
      } else if (inputs.count(name)) {
        EXPECT_TRUE(bytes == inputs.at(name) || (GetParam().overwrites && bytes == expected.at(name)))
            << "a source is neither its old nor its new content";
      } else {
        EXPECT_TRUE(expected.count(name) && bytes == expected.at(name)) << "not a complete output";
      }
    }
    for (const auto& [name, bytes] : inputs) EXPECT_TRUE(afterKill.count(name)) << name << " vanished";

    const testing::ChildEnd rerun = Start(folder, inputs).Wait();
    EXPECT_EQ(rerun.exitStatus, 0) << rerun.output;
    const Files final = Snapshot(folder);
    for (const auto& [name, bytes] : expected) {
      SCOPED_TRACE(name);
      const bool overwrittenBefore =
          inputs.count(name) && afterKill.count(name) && afterKill.at(name) != inputs.at(name);
      ASSERT_TRUE(final.count(name));
      EXPECT_TRUE(final.at(name) == (overwrittenBefore ? twice.at(name) : bytes)) << "the rerun wrote something else";
    }
    // Besides the outputs, only the leftovers of the killed run, untouched.
    for (const auto& [name, bytes] : final) {
      if (expected.count(name)) continue;
      EXPECT_TRUE(IsTemporary(name) && afterKill.count(name) && afterKill.at(name) == bytes) << name;
    }
  }
  std::cout << "[ kills    ] " << interrupted << " hit a running batch; " << leftovers << " temporary files left\n";
  EXPECT_EQ(interrupted, kKillsPerCase);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, KillDuringBatch,
    ::testing::Values(KillCase{"ResizePrefix", {"-m", "prefix", "-s", "260"}, "", false},
                      KillCase{"ResizeFastSubfolder", {"-m", "subfolder", "-s", "260", "-g", "fast"}, "", false},
                      KillCase{"ResizeOverwrite", {"-m", "overwrite", "-y", "-s", "260"}, "", true},
                      KillCase{"ResizeTwoJobs", {"-m", "prefix", "-s", "260", "-j", "2"}, "", false},
                      KillCase{"BmpToGif", {"bmp2gif"}, ".bmp", false},
                      KillCase{"RotateOverwrite", {"rotate", "-m", "overwrite", "-y", "-t", "left"}, "", true},
                      KillCase{"JpegQualitySubfolder", {"jpeg-quality", "-m", "subfolder", "-l", "70"}, ".jpg", false},
                      KillCase{"Grayscale", {"grayscale"}, ".jpg", false}),
    [](const ::testing::TestParamInfo<KillCase>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace velto
