// What each command writes, in each output mode: the output's name, format, size and JPEG
// settings, whether it carries its source's date, and that the batch ends at the first file of
// another format with nothing after it written or touched.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BatchFixture.h"
#include "app/batch.h"
#include "app/workers/koda.h"
#include "platform/core/Exceptions.h"
#include "support/TempDir.h"
#include "support/Tools.h"
#include "unit/platform/jpeg/JpegTestSupport.h"

namespace velto {
namespace {

namespace fs = std::filesystem;
using testing::BatchFolder;
using testing::RecordingHost;
using testing::Size2;

enum class Source { Jpeg, ProgressiveJpeg, Gif, Bmp };

const char* Extension(Source source) {
  return source == Source::Gif ? ".gif" : source == Source::Bmp ? ".bmp" : ".jpg";
}

// The source pictures are 54 x 13; a resize asks for 36, which makes them 36 x 9.
constexpr int kWidth = 54, kHeight = 13;

void WritePicture(Source source, const std::string& path) {
  TBitmap bitmap;
  testing::FillGradient(bitmap, kWidth, kHeight);
  if (source == Source::Bmp) {
    bitmap.SaveToFile(path);
  } else if (source == Source::Gif) {
    TGIFImage gif;
    gif.Assign(&bitmap);
    gif.SaveToFile(path);
  } else {
    TJPEGImage jpeg;
    jpeg.Assign(&bitmap);
    jpeg.SetCompressionQuality(75);  // a quality no command writes
    jpeg.SetProgressiveEncoding(source == Source::ProgressiveJpeg);
    jpeg.SaveToFile(path);
  }
}

// A picture of another format under the source's extension, and the start of the message its
// reader fails with.
struct WrongFormat {
  Source content;
  const char* message;
};
WrongFormat WrongFormatFor(Source source) {
  if (source == Source::Gif) return {Source::Bmp, "无效的 GIF 签名"};
  if (source == Source::Bmp) return {Source::Jpeg, "位图图像无效"};
  return {Source::Bmp, "JPEG 错误 #"};
}

// The first quantisation table (luminance) of a JPEG file, in file order; empty when it has none.
std::vector<int> LuminanceTable(const std::vector<uint8_t>& jpeg) {
  // Marker segments from SOI to the first scan: FF xx, then a big-endian length that counts itself.
  for (size_t at = 2; at + 4 <= jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != 0xDA;) {
    const size_t end = std::min(jpeg.size(), at + 2 + ((size_t(jpeg[at + 2]) << 8) | jpeg[at + 3]));
    // A DQT segment holds tables one after another: precision and id in one byte, 64 values.
    for (size_t table = at + 4; jpeg[at + 1] == 0xDB && table < end;) {
      const size_t width = (jpeg[table] >> 4) ? 2 : 1;  // bytes per value
      if (table + 1 + 64 * width > end) break;
      if ((jpeg[table] & 0x0F) == 0) {
        std::vector<int> values;
        for (size_t n = 0; n < 64; ++n)
          values.push_back(width == 2 ? (jpeg[table + 1 + 2 * n] << 8) | jpeg[table + 2 + 2 * n] : jpeg[table + 1 + n]);
        return values;
      }
      table += 1 + 64 * width;
    }
    at = end;
  }
  return {};
}

// The luminance table cjpeg writes at a quality, baseline as the program writes.
std::vector<int> CjpegLuminanceTable(int quality) {
  static std::map<int, std::vector<int>> known;
  if (auto found = known.find(quality); found != known.end()) return found->second;
  const testing::TempDir scratch;
  const std::string ppm = scratch.File("grey.ppm"), jpeg = scratch.File("grey.jpg");
  testing::SettingsSandbox::WriteFile(ppm, "P6 8 8 255\n" + std::string(8 * 8 * 3, '\x80'));
  const testing::ToolResult result = testing::RunTool("cjpeg -baseline -quality " + std::to_string(quality) +
                                                      " -outfile " + testing::ShellQuoted(jpeg) + " " +
                                                      testing::ShellQuoted(ppm));
  EXPECT_EQ(result.status, 0) << "cjpeg";
  const std::vector<int> table = LuminanceTable(test::ReadBytes(jpeg));
  EXPECT_EQ(table.size(), 64u) << "cjpeg wrote no luminance table";
  return known[quality] = table;
}

// Every file below the folder, by its path relative to it.
std::set<std::string> FilesBelow(const fs::path& folder) {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), folder).string());
  return files;
}

struct OutputCase {
  const char* name;
  BatchCommand command;
  Source source;  // one, two (of another format) and three, selected in that order
  int mode;       // Radio1
  int turn;       // Radio2
  int quality;    // TrackBar7 for the JPEG quality command, TrackBar10 for the others
  bool keepDate;  // CheckBox1
  // What one becomes; it is never the source itself unless overwriting after OK.
  const char* output;
  Size2 size;
  int marker;      // a JPEG output's frame: 0xC0 baseline, 0xC2 progressive
  int components;  // a JPEG output's
  int written;     // a JPEG output's quality, as cjpeg would write it
  bool dateKept;   // else the output bears the time it was written
};

std::ostream& operator<<(std::ostream& out, const OutputCase& c) { return out << c.name; }

constexpr Size2 kSame{kWidth, kHeight}, kTurned{kHeight, kWidth}, kResized{36, 9};

const OutputCase kCases[] = {
    // name, command, source, mode, turn, quality, keep date, output, size, frame, components, written, date kept
    // A turned JPEG goes out through a new image: baseline, whatever the source.
    {"RotateRightIntoTheSubfolder", BatchCommand::Rotate, Source::ProgressiveJpeg, 1, 0, 89, true, "resizer/one.jpg",
     kTurned, 0xC0, 3, 89, true},
    {"RotateLeftWithThePrefix", BatchCommand::Rotate, Source::Gif, 0, 1, 89, true, "left-one.gif", kTurned, 0, 0, 0,
     true},
    {"RotateHalfOverwrites", BatchCommand::Rotate, Source::Bmp, 2, 2, 89, true, "one.bmp", kSame, 0, 0, 0, true},
    {"RotateAtTheOptionsQuality", BatchCommand::Rotate, Source::Jpeg, 0, 2, 30, false, "180-one.jpg", kSame, 0xC0, 3,
     30, false},
    {"QualityZeroWritesOne", BatchCommand::JpegQuality, Source::Jpeg, 0, 0, 0, true, "q-one.jpg", kSame, 0xC0, 3, 1,
     true},
    {"Quality100KeepsProgressive", BatchCommand::JpegQuality, Source::ProgressiveJpeg, 1, 0, 100, false,
     "resizer/one.jpg", kSame, 0xC2, 3, 100, false},
    {"QualityOverwrites", BatchCommand::JpegQuality, Source::Jpeg, 2, 0, 85, true, "one.jpg", kSame, 0xC0, 3, 85,
     true},
    {"GrayscaleIgnoresSubfolderAndDate", BatchCommand::Grayscale, Source::ProgressiveJpeg, 1, 0, 89, true,
     "bw-one.jpg", kSame, 0xC2, 1, 89, false},
    {"GrayscaleAsksNoQuestion", BatchCommand::Grayscale, Source::Jpeg, 2, 0, 60, false, "bw-one.jpg", kSame, 0xC0, 1,
     60, false},
    {"GifToJpgAtNinety", BatchCommand::GifToJpg, Source::Gif, 1, 0, 50, true, "one.gif.jpg", kSame, 0xC0, 3, 90,
     true},
    {"JpgToGifAsksNoQuestion", BatchCommand::JpgToGif, Source::ProgressiveJpeg, 2, 0, 89, true, "one.jpg.gif",
     kSame, 0, 0, 0, true},
    {"BmpToJpgAtNinety", BatchCommand::BmpToJpg, Source::Bmp, 0, 0, 50, false, "one.bmp.jpg", kSame, 0xC0, 3, 90,
     false},
    {"BmpToGifBesideTheSource", BatchCommand::BmpToGif, Source::Bmp, 1, 0, 89, true, "one.bmp.gif", kSame, 0, 0, 0,
     true},
    // The resize assigns its result to the image it loaded, which keeps that file's progression.
    {"MainResizeIntoResized", BatchCommand::MainResize, Source::ProgressiveJpeg, 1, 0, 70, false, "resized/one.jpg",
     kResized, 0xC2, 3, 70, false},
    {"GifTabResizeIntoResizer", BatchCommand::GifTabResize, Source::Gif, 1, 0, 89, true, "resizer/one.gif",
     kResized, 0, 0, 0, true},
    {"BmpTabResizeOverwrites", BatchCommand::BmpTabResize, Source::Bmp, 2, 0, 89, true, "one.bmp", kResized, 0, 0, 0,
     true},
};

class CommandOutputs : public ::testing::TestWithParam<OutputCase> {};

TEST_P(CommandOutputs, NamesFormatsDatesAndTheStopAtAnotherFormat) {
  const OutputCase& c = GetParam();
  BatchFolder folder;
  const std::string ext = Extension(c.source);
  const std::string one = "one" + ext;
  const WrongFormat wrong = WrongFormatFor(c.source);
  WritePicture(c.source, one);
  WritePicture(wrong.content, "two" + ext);
  WritePicture(c.source, "three" + ext);
  const int32_t old = (int32_t(2001 - 1980) << 25) | (3 << 21) | (4 << 16) | (5 << 11) | (6 << 5) | 7;
  std::map<std::string, std::vector<uint8_t>> before;
  for (const std::string& name : FilesBelow(folder.Path())) {
    WriteFileDate(name, old);
    before[name] = test::ReadBytes(name);
  }
  if (ext == ".jpg") {
    ASSERT_EQ(test::ReadFrame(before[one]).marker, c.source == Source::ProgressiveJpeg ? 0xC2 : 0xC0);
  }
  const auto started = fs::file_time_type::clock::now();

  RecordingHost host;
  host.Select({one.c_str(), ("two" + ext).c_str(), ("three" + ext).c_str()});
  BatchControls controls;
  controls.Edit1 = controls.Edit2 = controls.Edit3 = controls.Edit5 = "36";
  controls.Radio1 = c.mode;
  controls.Radio2 = c.turn;
  (c.command == BatchCommand::JpegQuality ? controls.TrackBar7 : controls.TrackBar10) = c.quality;
  controls.CheckBox1 = c.keepDate;
  BatchState state;
  try {
    RunBatch(c.command, host, controls, state);
    ADD_FAILURE() << "two" << ext << " of another format was taken";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message().rfind(wrong.message, 0), 0u) << e.Message();
  }

  // The batch stopped at two: only one's output is new, nothing else was touched, and the
  // progress stays showing at 1 of 3. Only an overwrite asks.
  const bool overwrites = c.output == one;
  std::set<std::string> expected;
  for (const auto& [name, bytes] : before) expected.insert(name);
  expected.insert(c.output);
  EXPECT_EQ(FilesBelow(folder.Path()), expected);
  for (const auto& [name, bytes] : before) {
    if (name != c.output) {
      EXPECT_EQ(test::ReadBytes(name), bytes) << name << " was touched";
    }
  }
  EXPECT_EQ(host.progressMax, 3);
  EXPECT_EQ(host.progressPosition, 1);
  EXPECT_TRUE(host.progressVisible);
  EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "confirm"), overwrites ? 1 : 0);

  // one's output.
  ASSERT_TRUE(folder.Exists(c.output));
  const std::vector<uint8_t> written = test::ReadBytes(c.output);
  if (overwrites) {
    EXPECT_NE(written, before[one]) << "not written again";
  }
  const std::string outExt = fs::path(c.output).extension().string();
  if (outExt == ".jpg") {
    const test::FrameInfo frame = test::ReadFrame(written);
    EXPECT_EQ((Size2{frame.width, frame.height}), c.size);
    EXPECT_EQ(frame.marker, c.marker);
    EXPECT_EQ(frame.components, c.components);
    EXPECT_EQ(LuminanceTable(written), CjpegLuminanceTable(c.written)) << "not quality " << c.written;
  } else {
    EXPECT_EQ(outExt == ".gif" ? testing::GifSize(c.output) : testing::BmpSize(c.output), c.size);
  }
  if (c.dateKept) {
    EXPECT_EQ(ReadFileDate(c.output), old);
  } else {
    EXPECT_GE(fs::last_write_time(c.output), started - std::chrono::seconds(2));
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandOutputs, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velto
