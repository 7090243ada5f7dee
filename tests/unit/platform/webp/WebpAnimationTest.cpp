// Animations made frame by frame: what the frame function sees and what webpmux finds in the
// file written.

#include <gtest/gtest.h>

#include <regex>

#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"
#include "platform/webp/WebpAnimation.h"
#include "platform/webp/WebpInfo.h"
#include "support/Tools.h"
#include "unit/platform/webp/WebpTestSupport.h"

namespace velto::test {
namespace {

using velto::testing::ShellQuoted;

// Writes the value's low three bytes in little-endian order, the width used for canvas sizes and
// frame fields in WebP chunks.
void Put24(std::vector<uint8_t>& bytes, uint32_t value) {
  for (int i = 0; i < 3; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// RIFF chunk layout: the four-letter code, the payload size as four little-endian bytes, then the
// payload. An odd size gets one zero pad byte, which the size field does not count.
void PutChunk(std::vector<uint8_t>& bytes, const char* fourcc, const std::vector<uint8_t>& payload) {
  bytes.insert(bytes.end(), fourcc, fourcc + 4);
  const uint32_t size = static_cast<uint32_t>(payload.size());
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(size >> (8 * i)));
  bytes.insert(bytes.end(), payload.begin(), payload.end());
  if (size & 1) bytes.push_back(0);
}

// An animation of frames 1 x 1 pixel frames on a canvas of width x height, laid out by hand: a
// small file that declares much work.
std::vector<uint8_t> SmallFramesOnALargeCanvas(uint32_t width, uint32_t height, int frames) {
  Dib pixel;
  pixel.Allocate(1, 1, DibFormat::Bgr24);
  const std::vector<uint8_t> still = EncodeWebp(pixel, {PixelKind::Rgb, 90, true, {}});
  // Skipping 12 bytes drops the RIFF header ("RIFF", the size and "WEBP"), so what is left is the
  // still's one chunk, header and payload.
  const std::vector<uint8_t> vp8l(still.begin() + 12, still.end());  // the VP8L chunk whole

  std::vector<uint8_t> vp8x{0x02, 0, 0, 0};  // the animation flag
  // VP8X stores the canvas as width - 1 and height - 1, so a side of 2048 is written as 2047.
  Put24(vp8x, width - 1);
  Put24(vp8x, height - 1);
  std::vector<uint8_t> body{'W', 'E', 'B', 'P'};
  PutChunk(body, "VP8X", vp8x);
  // Six zero bytes: a zero background colour (four bytes) and a zero loop count (two bytes).
  PutChunk(body, "ANIM", {0, 0, 0, 0, 0, 0});
  for (int i = 0; i < frames; ++i) {
    std::vector<uint8_t> frame;
    // ANMF fields: x offset, y offset, width - 1 and height - 1 (0, so the frame is one pixel),
    // and a duration of 100. The flags byte follows. Every frame reuses the same VP8L chunk.
    Put24(frame, 0), Put24(frame, 0), Put24(frame, 0), Put24(frame, 0), Put24(frame, 100);
    frame.push_back(0);
    frame.insert(frame.end(), vp8l.begin(), vp8l.end());
    PutChunk(body, "ANMF", frame);
  }
  std::vector<uint8_t> file;
  // The RIFF size covers the whole body, including the "WEBP" form type.
  PutChunk(file, "RIFF", body);
  return file;
}

struct Frame {
  int width, height, duration;
};

// The canvas, loop count and frames webpmux -info lists.
struct MuxInfo {
  // A loop count of -1 means webpmux printed no loop line.
  int width = 0, height = 0, loops = -1;
  std::vector<Frame> frames;
};

MuxInfo InfoOf(const std::string& path) {
  const std::string text = RunShell("webpmux -info " + ShellQuoted(path));
  MuxInfo info;
  std::smatch match;
  if (std::regex_search(text, match, std::regex("Canvas size: (\\d+) x (\\d+)")))
    info.width = std::stoi(match[1]), info.height = std::stoi(match[2]);
  if (std::regex_search(text, match, std::regex("Loop Count : (\\d+)"))) info.loops = std::stoi(match[1]);
  // Matches one row of the frame table. The first two numbers after the index are taken as width
  // and height, and the number after a word and two further numbers as duration.
  const std::regex row("\\n *\\d+: +(\\d+) +(\\d+) +\\w+ +\\d+ +\\d+ +(\\d+)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), row); it != std::sregex_iterator(); ++it)
    info.frames.push_back({std::stoi((*it)[1]), std::stoi((*it)[2]), std::stoi((*it)[3])});
  return info;
}

class WebpAnimation : public ::testing::Test {
 protected:
  void SetUp() override {
    // Three 54 x 13 gradients with seeds 1 to 3, so each frame differs from the next.
    for (int i = 0; i < 3; ++i) WritePnm(Gradient(54, 13, DibFormat::Bgr24, i + 1), scratch_.File("frame" + std::to_string(i) + ".ppm"));
    // The loop count of 4 and the per-frame durations of 100, 250 and 70 are the values the
    // identity test expects to come through unchanged.
    RunShell("cd " + ShellQuoted(scratch_.Path().string()) +
        " && img2webp -loop 4 -d 100 frame0.ppm -d 250 frame1.ppm -d 70 frame2.ppm -o anim.webp >/dev/null 2>&1");
  }

  // Transforms anim.webp into out.webp.
  void Transform(const WebpFrameTransform& frame, const PictureWriteOptions& options) {
    TFileStream out(scratch_.File("out.webp"), TFileMode::fmCreate);
    TransformWebpAnimation(scratch_.File("anim.webp"), frame, options, out);
  }

  TempDir scratch_;
};

TEST_F(WebpAnimation, IdentityKeepsFramesDurationsAndLoops) {
  std::vector<Dib> seen;
  // The lambda returns a copy of the canvas it has just recorded, so every frame is written back
  // unchanged.
  Transform([&](const Dib& canvas) { return seen.emplace_back(canvas); }, {PixelKind::Rgba, 90, true, {}});
  ASSERT_EQ(seen.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    Dib expected = Gradient(54, 13, DibFormat::Bgra32, i + 1);
    for (int y = 0; y < 13; ++y)
      for (int x = 0; x < 54; ++x) expected.Row(y)[4 * x + 3] = 255;
    EXPECT_EQ(ComparePixels(seen[i], expected), "");
  }
  const MuxInfo info = InfoOf(scratch_.File("out.webp"));
  EXPECT_EQ(info.loops, 4);
  ASSERT_EQ(info.frames.size(), 3u);
  EXPECT_EQ(info.frames[0].duration, 100);
  EXPECT_EQ(info.frames[1].duration, 250);
  EXPECT_EQ(info.frames[2].duration, 70);
  EXPECT_EQ(ReadWebpInfo(scratch_.File("out.webp"))->frames, 3);
}

TEST_F(WebpAnimation, OutputTakesTheSizeOfTheMadeFrames) {
  // The second field is what the test later compares as metadata.icc: a 100-byte profile.
  const PictureMetadata metadata{{}, std::vector<uint8_t>(100, 9), {}};
  // Each frame is 54 / 2 = 27 wide and 13 / 2 + 1 = 7 high, which the canvas checks expect.
  Transform([](const Dib& canvas) { return Gradient(canvas.width / 2, canvas.height / 2 + 1, DibFormat::Bgr24); },
            {PixelKind::Rgb, 70, false, metadata, 0});
  const MuxInfo info = InfoOf(scratch_.File("out.webp"));
  EXPECT_EQ(info.width, 27);
  EXPECT_EQ(info.height, 7);
  EXPECT_EQ(ReadWebpInfo(scratch_.File("out.webp"))->lossless, false);
  RunShell("webpmux -get icc " + ShellQuoted(scratch_.File("out.webp")) + " -o " + ShellQuoted(scratch_.File("icc.bin")));
  EXPECT_EQ(ReadBytes(scratch_.File("icc.bin")), metadata.icc);
}

TEST_F(WebpAnimation, FramesOfDifferentSizesRaise) {
  int made = 0;
  // The widths grow by one per call (10, then 11), so the second frame no longer matches the
  // first.
  EXPECT_THROW(Transform([&](const Dib&) { return Gradient(10 + made++, 10, DibFormat::Bgr24); }, {}), Exception);
}

TEST(WebpAnimationCost, WorkBeyondWhatTheFileJustifiesIsRefusedBeforeAFrame) {
  struct Case {
    uint32_t side;
    int frames;
    bool refused;
  };
  // 256 frames of 2048 x 2048 are 2^30 pixels, the most a small file may cost.
  const Case cases[] = {{2048, 256, false}, {2048, 257, true}, {16, 5000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.frames << " frames of " << c.side << " x " << c.side);
    const std::vector<uint8_t> file = SmallFramesOnALargeCanvas(c.side, c.side, c.frames);
    TMemoryStream in(file);
    EXPECT_EQ(ReadWebpHeader(in)->info.frames, c.frames);
    // Reading the header moved the stream, so it is rewound before the transform reads the file
    // from its start.
    in.SetPosition(0);
    TMemoryStream out;
    int calls = 0;
    // The frames are not decoded when the file is refused; otherwise the first one ends the run.
    const auto frame = [&](const Dib&) -> Dib { ++calls; throw EAbort("stop"); };
    if (c.refused) {
      EXPECT_THROW(TransformWebpAnimation(in, frame, {}, out), Exception);
      EXPECT_EQ(calls, 0);
    } else {
      EXPECT_THROW(TransformWebpAnimation(in, frame, {}, out), EAbort);
      EXPECT_EQ(calls, 1);
    }
  }
}

}  // namespace
}  // namespace velto::test
