// Without the GIF options every command writes the GIF files it wrote before they existed. On
// every GIF of the conformance suites, on a made animation with transparency and every disposal
// method, and on made JPEG and BMP files, the batch run with its default controls writes the same
// bytes as the commands' steps done here one by one: resizes in both grades, all three turns, and
// the conversions to GIF.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BatchFixture.h"
#include "GifCorpus.h"
#include "app/batch.h"
#include "app/workers/koda.h"
#include "app/workers/koda_support.h"
#include "gif/GIFImage.h"
#include "platform/core/Exceptions.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/jpeg/JPEGImage.h"
#include "rotate/FlipReverseRotateLibrary.h"
#include "support/TempDir.h"
#include "unit/gif/render/RenderFixture.h"

namespace velto {
namespace {

namespace fs = std::filesystem;
using testing::CorpusGifs;
using testing::Outcome;
using testing::ReadFileBytes;

// ---- The commands' steps

void ResizeGif(const std::string& source, const std::string& output, int target, bool quality) {
  TGIFImage gif;
  gif.LoadFromFile(source);
  const ScaledDimensions size = ScaledSize(gif.Width(), gif.Height(), target);
  const std::unique_ptr<TBitmap> resized = koda::NewBitmap(size);
  if (quality) {
    TBitmap painted;
    painted.SetSize(gif.Width(), gif.Height());
    painted.Canvas().StretchDraw(painted.Canvas().ClipRect(), gif);
    koda::StretchWithFilter(painted, *resized, koda::kLanczos3FilterIndex);
  } else {
    resized->Canvas().StretchDraw(resized->Canvas().ClipRect(), gif);
  }
  gif.Assign(resized.get());
  gif.SaveToFile(output);
}

void TurnGif(const std::string& source, const std::string& output, int angle) {
  TGIFImage loaded;
  loaded.LoadFromFile(source);
  TBitmap bitmap;
  bitmap.Assign(&loaded);
  bitmap.SetPixelFormat(pf24bit);
  const std::unique_ptr<TBitmap> turned = RotateBitmap(angle, bitmap);
  TGIFImage gif;
  gif.Assign(turned.get());
  gif.SaveToFile(output);
}

void ConvertToGif(const std::string& source, bool jpeg) {
  TBitmap bitmap;
  if (jpeg) {
    TJPEGImage image;
    image.LoadFromFile(source);
    bitmap.Assign(&image);
  } else {
    bitmap.LoadFromFile(source);
  }
  TGIFImage gif;
  gif.Assign(&bitmap);
  gif.SaveToFile(source + ".gif");
}

// ---- The batch with its default controls

void RunDefaultBatch(BatchCommand command, const std::string& item, const std::string& size, int grade, int turn) {
  testing::RecordingHost host;
  host.items.push_back({item, true});
  BatchControls controls;
  controls.Radio1 = 0;  // prefixes: the output lies beside the source
  controls.Edit5 = size;
  controls.TrackBar4 = grade;
  controls.Radio2 = turn;
  BatchState state;
  RunBatch(command, host, controls, state);
}

// Frames of every disposal method over a transparent border, looping: what the options change.
void WriteAnimation(const std::string& path) {
  auto image = test::MakeImage(30, 20, {RGB(200, 40, 120), RGB(20, 230, 90), RGB(125, 175, 25)});
  for (int i = 0; i < 4; ++i) {
    test::NewFrame f;
    f.left = 3 * i, f.top = i, f.width = 20, f.height = 12;
    for (int p = 0; p < f.width * f.height; ++p) f.pixels.push_back(static_cast<uint8_t>((p + i) % 3));
    f.transparent = 2, f.disposal = i, f.delay = 5 + i, f.loop = i == 0 ? 0 : -1;
    test::AddFrame(*image, f);
  }
  image->SaveToFile(path);
}

TEST(GifDefaultOutput, EveryCommandWritesWhatItsStepsWrite) {
  const testing::TempDir folder;
  std::vector<fs::path> sources = CorpusGifs();
  ASSERT_GT(sources.size(), 50u);
  WriteAnimation(folder.File("made-animation.gif"));
  sources.push_back(folder.File("made-animation.gif"));

  const std::string source = folder.File("source.gif");
  int turn = 0;
  for (const fs::path& original : sources) {
    SCOPED_TRACE(original.string());
    fs::copy_file(original, source, fs::copy_options::overwrite_existing);
    int longer = 0;
    try {
      TGIFImage gif;
      gif.LoadFromFile(source);
      longer = std::max(gif.Width(), gif.Height());
    } catch (const Exception&) {
      // A file that does not load fails the same way on both sides, below.
    }
    for (const int target : {std::max(1, longer * 2 / 3), longer + 5}) {
      for (const int grade : {0, 1}) {
        SCOPED_TRACE(::testing::Message() << "target " << target << (grade ? " quality" : " fast"));
        const fs::path mini = folder.Path() / "mini-source.gif", expected = folder.Path() / "expected.gif";
        const std::string got =
            Outcome([&] { RunDefaultBatch(BatchCommand::MainResize, source, std::to_string(target), grade, 0); }, mini);
        const std::string want = Outcome([&] { ResizeGif(source, expected.string(), target, grade == 1); }, expected);
        ASSERT_EQ(got, want);
      }
    }
    // One turn per file, each turn in turn.
    static const char* const kPrefixes[] = {"right-", "left-", "180-"};
    static const int kAngles[] = {270, 90, 180};
    const fs::path turned = folder.Path() / (std::string(kPrefixes[turn]) + "source.gif");
    const fs::path expected = folder.Path() / "expected.gif";
    SCOPED_TRACE(kPrefixes[turn]);
    const std::string got = Outcome([&] { RunDefaultBatch(BatchCommand::Rotate, source, "640", 1, turn); }, turned);
    const std::string want = Outcome([&] { TurnGif(source, expected.string(), kAngles[turn]); }, expected);
    ASSERT_EQ(got, want);
    turn = (turn + 1) % 3;
  }
}

TEST(GifDefaultOutput, ConversionsWriteWhatTheirStepsWrite) {
  testing::BatchFolder folder;
  for (const auto& [name, jpeg] : {std::pair{"p.jpg", true}, std::pair{"p.bmp", false}}) {
    SCOPED_TRACE(name);
    jpeg ? testing::WriteJpeg(name, 54, 13) : testing::WriteBmp(name, 54, 13);
    const std::string output = std::string(name) + ".gif";
    RunDefaultBatch(jpeg ? BatchCommand::JpgToGif : BatchCommand::BmpToGif, name, "640", 1, 0);
    const std::string got = ReadFileBytes(output);
    ConvertToGif(name, jpeg);
    EXPECT_EQ(got, ReadFileBytes(output));
  }
}

}  // namespace
}  // namespace velto
