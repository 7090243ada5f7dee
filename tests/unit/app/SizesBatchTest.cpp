// The resize commands with the sizes of the size grammar: fill and crop in every format's worker,
// several sizes in one run, and what overwrite mode and a trailing ">" make of them.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/batch.h"
#include "app/formats/PictureCodec.h"
#include "app/formats/PictureFormats.h"
#include "gif/GIFImage.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Exceptions.h"
#include "platform/core/StringUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/RowSource.h"
#include "platform/jpeg/JPEGImage.h"
#include "unit/app/BatchFixture.h"

namespace velto {
namespace {

using testing::BatchFolder;
using testing::BmpSize;
using testing::JpegSize;
using testing::RecordingHost;
using testing::Size2;

// Three upright bands, red | green | blue, each a third of 60 x 20: a picture cut anywhere but
// in its middle shows red or blue.
Dib Bands() {
  Dib dib;
  dib.Allocate(60, 20, DibFormat::Bgr24);
  for (int y = 0; y < dib.height; ++y)
    for (int x = 0; x < dib.width; ++x) {
      uint8_t* pixel = dib.Row(y) + 3 * x;
      pixel[0] = x >= 40 ? 255 : 0;             // blue
      pixel[1] = x >= 20 && x < 40 ? 255 : 0;  // green
      pixel[2] = x < 20 ? 255 : 0;              // red
    }
  return dib;
}

void WritePicture(const std::string& path, const Dib& pixels) {
  const std::string ext = path.substr(path.rfind('.'));
  TBitmap bitmap;
  bitmap.LoadFromDib(pixels);
  if (ext == ".bmp") {
    bitmap.SaveToFile(path);
  } else if (ext == ".gif") {
    TGIFImage gif;
    gif.Assign(&bitmap);
    gif.SaveToFile(path);
  } else if (ext == ".jpg") {
    TJPEGImage jpeg;
    jpeg.Assign(&bitmap);
    jpeg.SetCompressionQuality(95);
    jpeg.SaveToFile(path);
  } else {
    PictureWriteOptions options;
    options.lossless = true;
    SaveFileAtomically(path, [&](TStream& stream) { FormatOfFile(path)->codec->write(pixels, options, stream); });
  }
}

// The file's pixels, 24 bits each.
Dib ReadPixels(const std::string& path) {
  const std::string ext = path.substr(path.rfind('.'));
  TBitmap bitmap;
  if (ext == ".bmp") {
    bitmap.LoadFromFile(path);
  } else if (ext == ".gif") {
    TGIFImage gif;
    gif.LoadFromFile(path);
    bitmap.Assign(&gif);
  } else if (ext == ".jpg") {
    TJPEGImage jpeg;
    jpeg.LoadFromFile(path);
    bitmap.Assign(&jpeg);
  } else {
    bitmap.LoadFromDib(ReadWholePicture(*FormatOfFile(path)->codec->open(path)));
  }
  bitmap.SetPixelFormat(pf24bit);
  return bitmap.Image();
}

// Runs command over the named files with controls; the host that saw it.
RecordingHost RunOn(BatchControls controls, std::initializer_list<const char*> names,
                  BatchCommand command = BatchCommand::MainResize) {
  RecordingHost host;
  host.Select(names);
  BatchState state;
  RunBatch(command, host, controls, state);
  return host;
}

bool Green(const Dib& dib, int x, int y) {
  const uint8_t* pixel = dib.Row(y) + 3 * x;
  return pixel[1] > 180 && pixel[0] < 80 && pixel[2] < 80;
}

// "10x10^" on the bands: scaled by a half to 30 x 10, the middle 10 x 10 kept, which is all green.
// Every format's worker, both grades, and the GIF animation worker.
TEST(FillAndCrop, EveryWorkerKeepsTheMiddleOfTheCoveringResize) {
  const struct {
    const char* name;
    int grade;
    bool keepAnimation;
  } cases[] = {
      {"b.bmp", 0, false}, {"b.bmp", 1, false}, {"b.jpg", 0, false}, {"b.jpg", 1, false}, {"b.gif", 0, false},
      {"b.gif", 1, false}, {"b.gif", 0, true},  {"b.gif", 1, true},  {"b.png", 0, false}, {"b.png", 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.name << " grade " << c.grade << (c.keepAnimation ? " -a" : ""));
    BatchFolder folder;
    WritePicture(c.name, Bands());
    BatchControls controls;
    controls.Edit5 = "10x10^";
    controls.TrackBar4 = c.grade;
    controls.KeepGifAnimation1 = c.keepAnimation;
    controls.Radio1 = 0;
    RunOn(controls, {c.name});
    const Dib output = ReadPixels(std::string("mini-") + c.name);
    ASSERT_EQ((Size2{output.width, output.height}), (Size2{10, 10}));
    // Near the cut the quality grade blends in its neighbours; the middle is green in any grade.
    EXPECT_TRUE(Green(output, 5, 5));
    if (c.grade == 0) {
      for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) EXPECT_TRUE(Green(output, x, y)) << x << ", " << y;
    }
  }
}

// Each size writes its own output of every file, named after the size: a prefix per size in
// prefix mode, a folder per size in the output subfolder.
TEST(SeveralSizes, EachWritesItsOwnNamedOutputOfEveryFile) {
  const struct {
    int mode;
    const char* pattern;  // %s: the size's tag, then the source's name
  } modes[] = {{0, "mini-%s-"}, {1, "resized/%s/"}};
  for (const auto& m : modes) {
    SCOPED_TRACE(m.mode);
    BatchFolder folder;
    testing::WriteJpeg("p.jpg", 100, 47);
    testing::WriteBmp("s.bmp", 47, 100);
    BatchControls controls;
    controls.Edit5 = "50, 20x, 10X10^, 50";
    controls.Radio1 = m.mode;
    const RecordingHost host = RunOn(controls, {"p.jpg", "s.bmp"});
    const auto named = [&](const char* tag, const char* source) { return Format(m.pattern, tag) + source; };
    EXPECT_EQ(JpegSize(named("50", "p.jpg")), (Size2{50, 24}));
    EXPECT_EQ(JpegSize(named("20x", "p.jpg")), (Size2{20, 9}));
    EXPECT_EQ(JpegSize(named("10x10fill", "p.jpg")), (Size2{10, 10}));
    EXPECT_EQ(BmpSize(named("50", "s.bmp")), (Size2{24, 50}));
    EXPECT_EQ(BmpSize(named("20x", "s.bmp")), (Size2{20, 43}));
    EXPECT_EQ(BmpSize(named("10x10fill", "s.bmp")), (Size2{10, 10}));
    EXPECT_EQ(host.written.size(), 6u);  // every output reported, the size named twice once
    EXPECT_EQ(host.progressMax, 2);
    EXPECT_EQ(host.progressPosition, 2);
    EXPECT_EQ(JpegSize("p.jpg"), (Size2{100, 47}));  // the sources untouched
    EXPECT_EQ(BmpSize("s.bmp"), (Size2{47, 100}));
  }
}

// The tabs' hidden resizes read their own size box by the same grammar, into their subfolder.
TEST(SeveralSizes, ATabResizeReadsItsOwnBox) {
  BatchFolder folder;
  testing::WriteJpeg("p.jpg", 100, 47);
  BatchControls controls;
  controls.Edit2 = "50,x20";
  RunOn(controls, {"p.jpg"}, BatchCommand::JpgTabResize);
  EXPECT_EQ(JpegSize("resizer/50/p.jpg"), (Size2{50, 24}));
  EXPECT_EQ(JpegSize("resizer/x20/p.jpg"), (Size2{43, 20}));
  EXPECT_FALSE(folder.Exists("resized"));
}

TEST(SeveralSizes, OverwriteModeRefusesThemBeforeAnyFileIsTouched) {
  BatchFolder folder;
  testing::WriteJpeg("p.jpg", 100, 47);
  const auto before = folder.Entries();
  RecordingHost host;
  host.Select({"p.jpg"});
  BatchControls controls;
  controls.Edit5 = "640,320";
  controls.Radio1 = 2;
  BatchState state;
  try {
    RunBatch(BatchCommand::MainResize, host, controls, state);
    ADD_FAILURE() << "ran";
  } catch (const Exception& e) {
    EXPECT_NE(e.Message().find("'640,320'"), std::string::npos) << e.Message();
  }
  EXPECT_TRUE(host.calls.empty());  // not even the overwrite question
  EXPECT_EQ(folder.Entries(), before);
  // One size, written twice, is one size.
  controls.Edit5 = "50, 50";
  RunBatch(BatchCommand::MainResize, host, controls, state);
  EXPECT_EQ(JpegSize("p.jpg"), (Size2{50, 24}));
}

// A file that one size fails keeps no output of the others, which no host would hear of.
TEST(SeveralSizes, AFileFailingAtOneSizeKeepsNoOutputOfTheOthers) {
  BatchFolder folder;
  testing::WriteJpeg("p.jpg", 100, 47);
  testing::WriteJpeg("q.jpg", 100, 47);
  const std::vector<std::string> before = folder.Entries();
  struct GoingOn : RecordingHost {
    std::vector<std::string> failed;
    bool ContinueAfterFailure(const std::string& item, const std::exception&) override {
      failed.push_back(item);
      return true;
    }
  } host;
  host.Select({"p.jpg", "q.jpg"});
  // 1000000 on the longer side is past the pixel ceiling; 50 is written before it is tried.
  BatchControls controls;
  controls.Edit5 = "50,1000000";
  controls.Radio1 = 0;
  BatchState state;
  RunBatch(BatchCommand::MainResize, host, controls, state);
  EXPECT_EQ(host.failed.size(), 2u);
  EXPECT_TRUE(host.written.empty());
  EXPECT_EQ(folder.Entries(), before);
}

// A trailing ">" passes over, size by size, a picture already within it; never-enlarge does so for
// every size. A picture that no size writes is passed over as a whole.
TEST(SeveralSizes, OnlySmallerPassesOverEachSizeOnItsOwn) {
  const struct {
    const char* sizes;
    bool noEnlarge;
    std::vector<std::string> written;
  } cases[] = {
      {"200>, 50", false, {"mini-50-p.jpg"}},
      {"200, 50", true, {"mini-50-p.jpg"}},
      {"200, 50", false, {"mini-200-p.jpg", "mini-50-p.jpg"}},
      {"x47>, 100x>", false, {}},
      {"x48>, 99x>", false, {"mini-99xmax-p.jpg"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sizes);
    BatchFolder folder;
    testing::WriteJpeg("p.jpg", 100, 47);
    BatchControls controls;
    controls.Edit5 = c.sizes;
    controls.NoEnlarge1 = c.noEnlarge;
    controls.Radio1 = 0;
    const RecordingHost host = RunOn(controls, {"p.jpg"});
    std::vector<std::string> written;
    for (const auto& output : host.written) written.push_back(output.output);
    EXPECT_EQ(written, c.written);
    for (const std::string& name : folder.Entries()) {
      if (name == "p.jpg") continue;
      EXPECT_NE(std::find(written.begin(), written.end(), name), written.end()) << name;
    }
  }
}

}  // namespace
}  // namespace velto
