// Reading GIF streams: where the signature may be, what is skipped or repaired, what is reported,
// and what an error leaves behind.

#include <gtest/gtest.h>

#include "GIFTestSupport.h"
#include "gif/GIFImage.h"
#include "gif/GIFTextExtensions.h"
#include "gif/coding/GIFErrors.h"

namespace velto::test {
namespace {

using Messages = std::vector<std::string>;

// A 3 x 2 frame with a two-colour global table.
GifBuilder SmallImage(const std::string& signature = "GIF89a") {
  // The packed byte 0x80 flags a global table with size field 0, which gives 2 << 0 = 2 entries
  // and matches the six colour bytes. No trailer is added, so each caller appends 0x3B or leaves
  // it off as part of the case.
  return GifBuilder()
      .Header(3, 2, 0x80, 0, 0, signature)
      .Colors({0, 0, 0, 255, 255, 255})
      .Descriptor(0, 0, 3, 2)
      .ImageData(1, {0, 1, 0, 1, 1, 1}, 3, 2);
}

// Each case must load the same single frame with no warning, so the version letters and the letter
// case of the signature are never checked.
TEST(GIFReading, TheSignatureMayStandAtFourInAnyCaseWithAnyVersion) {
  const struct {
    const char* name;
    Bytes prefix;
    std::string signature;
  } cases[] = {
      {"89a", {}, "GIF89a"}, {"87a", {}, "GIF87a"},           {"other version", {}, "GIFxyz"},
      {"lower case", {}, "gif89a"}, {"mixed case", {}, "gIf87a"}, {"four bytes on", {1, 2, 3, 4}, "GIF89a"},
      {"four bytes on, lower case", {'g', 'i', 'x', 0}, "gif89a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TGIFImage image;
    WarningLog log(image);
    // The prefix bytes go before the whole stream, so four of them move the signature to offset 4.
    // The prefix 'g','i','x',0 looks like the start of a signature but fails at offset 0, so only
    // the copy at offset 4 is found.
    LoadBytes(image, GifBuilder().Raw(c.prefix).Raw(SmallImage(c.signature).Raw({0x3B}).Get()).Get());
    ASSERT_EQ(image.Frames().ItemCount(), 1);
    EXPECT_EQ(FramePixels(*image.Frames().ItemAt(0)), (Bytes{0, 1, 0, 1, 1, 1}));
    EXPECT_TRUE(log.messages.empty());
  }
}

// Three prefix bytes put the signature at offset 3, which is neither 0 nor 4. Text that is cut
// inside the signature or the screen descriptor reports a premature end instead of a bad
// signature.
TEST(GIFReading, NoSignatureAtZeroOrFourIsRefused) {
  const struct {
    Bytes bytes;
    const char* message;
  } cases[] = {
      {GifBuilder().Raw({0, 1, 2}).Raw(SmallImage().Get()).Get(), gifmsg::kInvalidSignature},
      {GifBuilder().Text("PNG89a").Raw(Bytes(20, 0)).Get(), gifmsg::kInvalidSignature},
      {GifBuilder().Text("GIF8").Get(), gifmsg::kPrematureEnd},
      {GifBuilder().Text("GIF89a").Word(1).Get(), gifmsg::kPrematureEnd},
  };
  for (const auto& c : cases) {
    TGIFImage image;
    try {
      LoadBytes(image, c.bytes);
      // This line is reached only if the load did not throw, which makes the case fail.
      ADD_FAILURE() << "loaded";
    } catch (const GIFException& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

TEST(GIFReading, GlobalTableSizeFieldGivesTwoToTheNPlusOneEntries) {
  for (int n : {0, 3, 7}) {
    SCOPED_TRACE(n);
    // With n = 0, 3 and 7 this gives 2, 16 and 256 entries, so the tables hold 6, 48 and 768
    // bytes.
    const int entries = 2 << n;
    TGIFImage image;
    // Every table byte is 7, so the check on the last entry shows the reader took all 3 × entries
    // bytes before the trailer.
    LoadBytes(image, GifBuilder().Header(1, 1, 0x80 | n).Raw(Bytes(3 * entries, 7)).Raw({0x3B}).Get());
    EXPECT_EQ(image.GlobalColors().EntryCount(), entries);
    EXPECT_EQ(image.GlobalColors().ColorAt(entries - 1), RGB(7, 7, 7));
  }
  TGIFImage image;
  // The size field 1 asks for 2 << 1 = 4 entries, or 12 bytes, but only 11 follow.
  EXPECT_THROW(LoadBytes(image, GifBuilder().Header(1, 1, 0x81).Raw(Bytes(11, 0)).Get()), GIFException)
      << "a cut table";
}

TEST(GIFReading, ZeroBytesBetweenFramesAreSkipped) {
  // Two zeros stand before the first descriptor, three between the frames and one before the
  // trailer, and none of them may raise a warning.
  const Bytes bytes = GifBuilder()
                          .Header(2, 1, 0x80)
                          .Colors({0, 0, 0, 255, 255, 255})
                          .Raw({0, 0})
                          .Descriptor(0, 0, 2, 1)
                          .ImageData(1, {1, 0}, 2, 1)
                          .Raw({0, 0, 0})
                          .Descriptor(0, 0, 2, 1)
                          .ImageData(1, {0, 1}, 2, 1)
                          .Raw({0, 0x3B})
                          .Get();
  TGIFImage image;
  WarningLog log(image);
  LoadBytes(image, bytes);
  ASSERT_EQ(image.Frames().ItemCount(), 2);
  EXPECT_EQ(FramePixels(*image.Frames().ItemAt(0)), (Bytes{1, 0}));
  EXPECT_EQ(FramePixels(*image.Frames().ItemAt(1)), (Bytes{0, 1}));
  EXPECT_TRUE(log.messages.empty());
}

// A 0x00 right after a frame's extensions ends that frame without an image; the frame stays and
// is written back as its extensions alone, and reading goes on with the next frame.
TEST(GIFReading, AFrameOfExtensionsOnly) {
  // The introducer 0x21 and label 0xFE are followed by one 3-byte sub-block and the 0 terminator.
  // The bytes are kept whole so the saved file can be compared against them.
  const Bytes comment = GifBuilder().Raw({0x21, 0xFE, 3}).Text("abc").Raw({0}).Get();
  const Bytes secondFrame = GifBuilder().Descriptor(0, 0, 2, 1).ImageData(1, {1, 1}, 2, 1).Get();
  const Bytes bytes = GifBuilder()
                          .Header(2, 1, 0x80)
                          .Colors({0, 0, 0, 255, 255, 255})
                          .Raw(comment)
                          .Raw({0, 0})
                          .Raw(secondFrame)
                          .Raw({0x3B})
                          .Get();
  TGIFImage image;
  WarningLog log(image);
  LoadBytes(image, bytes);
  // Only the first of the two zeros counts as a frame end and gives this single warning. The
  // second zero is skipped as between frames.
  EXPECT_EQ(log.messages, Messages{gifmsg::kInvalidExtensionIntroducer});
  ASSERT_EQ(image.Frames().ItemCount(), 2);
  const TGIFSubImage& first = *image.Frames().ItemAt(0);
  EXPECT_TRUE(first.IsEmpty());
  ASSERT_EQ(first.ExtensionBlocks().ItemCount(), 1);
  EXPECT_EQ(dynamic_cast<TGIFCommentExtension&>(*first.ExtensionBlocks().ItemAt(0)).Lines, TStringList{"abc"});
  EXPECT_EQ(FramePixels(*image.Frames().ItemAt(1)), (Bytes{1, 1}));

  const Bytes saved = SaveBytes(image);
  // The two zeros are not written back, so the comment runs straight into the second frame's
  // descriptor.
  const Bytes expectedBody = GifBuilder().Raw(comment).Raw(secondFrame).Raw({0x3B}).Get();
  ASSERT_GE(saved.size(), expectedBody.size());
  // Only the tail is compared, because the header and colour table in front of it are not part of
  // this check.
  EXPECT_EQ(Bytes(saved.end() - expectedBody.size(), saved.end()), expectedBody);
}

TEST(GIFReading, AFileThatEndsAfterItsExtensionsKeepsThem) {
  TGIFImage image;
  WarningLog log(image);
  // The stream stops with no trailer right after the comment extension. Unlike a 0x00 in the same
  // place, this raises no warning.
  LoadBytes(image, GifBuilder().Header(1, 1).Raw({0x21, 0xFE, 1, 'x', 0}).Get());
  ASSERT_EQ(image.Frames().ItemCount(), 1);
  EXPECT_EQ(image.Frames().ItemAt(0)->ExtensionBlocks().ItemCount(), 1);
  EXPECT_TRUE(log.messages.empty());
}

TEST(GIFReading, AFrameOfWidthOrHeightZeroTakesTheScreenSize) {
  // One zero dimension is enough for the frame to take both sizes of the screen, as the 0 x 1 case
  // shows by becoming 3 x 2.
  for (auto [width, height] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{0, 0}}) {
    SCOPED_TRACE(testing::Message() << width << "x" << height);
    TGIFImage image;
    WarningLog log(image);
    LoadBytes(image, GifBuilder()
                         .Header(3, 2, 0x80)
                         .Colors({0, 0, 0, 255, 255, 255})
                         .Descriptor(0, 0, width, height)
                         .ImageData(1, {1, 1, 1, 1, 1, 1}, 3, 2)
                         .Raw({0x3B})
                         .Get());
    ASSERT_EQ(image.Frames().ItemCount(), 1);
    const TGIFSubImage& frame = *image.Frames().ItemAt(0);
    EXPECT_EQ(frame.Width(), 3);
    EXPECT_EQ(frame.Height(), 2);
    EXPECT_EQ(FramePixels(frame), Bytes(6, 1));
    EXPECT_EQ(log.messages, Messages{gifmsg::kFrameOutsideScreen});
  }
}

TEST(GIFReading, TheTrailerIsChecked) {
  const struct {
    const char* name;
    Bytes ending;
    Messages warnings;
    int frames;
  } cases[] = {
      {"trailer", {0x3B}, {}, 1},
      {"no trailer", {}, {}, 1},
      {"zeros, then the end", {0, 0}, {}, 1},
      {"unknown block", {0x99, 0x3B}, {gifmsg::kUnknownBlockType, gifmsg::kInvalidTrailer}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TGIFImage image;
    WarningLog log(image);
    LoadBytes(image, SmallImage().Raw(c.ending).Get());
    EXPECT_EQ(log.messages, c.warnings);
    EXPECT_EQ(image.Frames().ItemCount(), c.frames);
  }
}

// Loading starts where the stream stands, and an error puts the stream back there while the
// frames read before the error stay.
TEST(GIFReading, AnErrorKeepsTheFramesReadAndRewindsTheStream) {
  // Reading fails at the extension label 0x02, which is not known. The descriptor after it is
  // never reached, and the two 0xEE bytes sit in front of where the load begins.
  const Bytes bytes = GifBuilder()
                          .Raw({0xEE, 0xEE})
                          .Raw(SmallImage().Get())
                          .Descriptor(0, 0, 3, 2)
                          .ImageData(1, Bytes(6, 0), 3, 2)
                          .Raw({0x21, 0x02, 0})
                          .Descriptor(0, 0, 3, 2)
                          .Get();
  TMemoryStream stream(bytes);
  // Position 2 puts the signature at offset 0 from where loading starts.
  stream.SetPosition(2);
  TGIFImage image;
  std::vector<std::pair<TProgressStage, int>> progress;
  image.OnProgress = [&](TPersistent*, TProgressStage stage, uint8_t percent, bool, const TRect&,
                         const std::string& message) {
    EXPECT_EQ(message, gifmsg::kLoading);
    progress.emplace_back(stage, percent);
  };
  try {
    image.LoadFromStream(stream);
    ADD_FAILURE() << "loaded";
  } catch (const GIFException& e) {
    EXPECT_EQ(e.Message(), gifmsg::kUnknownExtensionType);
  }
  EXPECT_EQ(stream.Position(), 2);
  ASSERT_EQ(image.Frames().ItemCount(), 2);
  EXPECT_EQ(FramePixels(*image.Frames().ItemAt(1)), Bytes(6, 0));
  // Four reports arrive: starting at 0, one running report after each of the two frames with a
  // rising percent, and ending at 0 because the load failed.
  ASSERT_EQ(progress.size(), 4u);
  EXPECT_EQ(progress.front(), std::make_pair(TProgressStage::psStarting, 0));
  EXPECT_EQ(progress[1].first, TProgressStage::psRunning);
  EXPECT_LT(progress[1].second, progress[2].second);
  EXPECT_EQ(progress.back(), std::make_pair(TProgressStage::psEnding, 0));
}

TEST(GIFReading, ProgressEndsAtAHundredAfterASuccessfulLoad) {
  TGIFImage image;
  std::vector<int> percents;
  image.OnProgress = [&](TPersistent*, TProgressStage, uint8_t percent, bool, const TRect&, const std::string&) {
    percents.push_back(percent);
  };
  const Bytes bytes = SmallImage().Raw({0x3B}).Get();
  LoadBytes(image, bytes);
  // The single frame ends one byte before the trailer; MulDiv rounds.
  const int size = static_cast<int>(bytes.size());
  // This is MulDiv rounding half up. For a 40-byte file it would give (39 × 100 + 20) / 40 = 98.
  EXPECT_EQ(percents, (std::vector<int>{0, ((size - 1) * 100 + size / 2) / size, 100}));
}

// Found by fuzzing: a transparent frame that takes a screen of height 0 has no pixels to fill.
TEST(GIFReading, TransparentFrameOfZeroAreaRegression) {
  TGIFImage image;
  // The screen is 5 x 0, and the descriptor's width 0 makes the frame take that size, so the frame
  // has no area. The graphic control extension sets flag 0x01 with transparent index 7.
  LoadBytes(image, GifBuilder()
                       .Header(5, 0, 0x80)
                       .Colors({0, 0, 0, 255, 255, 255})
                       .Raw({0x21, 0xF9, 4, 0x01, 0, 0, 7, 0})
                       .Descriptor(0, 0, 0, 3)
                       .ImageData(1, {0}, 1, 1)
                       .Raw({0x3B})
                       .Get());
  ASSERT_EQ(image.Frames().ItemCount(), 1);
  EXPECT_TRUE(image.Frames().ItemAt(0)->HasTransparency());
  EXPECT_EQ(image.Frames().ItemAt(0)->PixelBufferSize(), 0);
}

// Dimensions no memory can hold end the load with EOutOfMemory, like any other error.
TEST(GIFReading, AFrameTooLargeForMemoryFailsCleanly) {
  TGIFImage image;
  try {
    // 65535 × 65535 is about 4.29 billion pixels. The second frame throws, and the frame from
    // SmallImage is already stored.
    LoadBytes(image, SmallImage().Descriptor(0, 0, 65535, 65535).ImageData(1, {0}, 1, 1).Raw({0x3B}).Get());
    ADD_FAILURE() << "loaded";
  } catch (const EOutOfMemory&) {
  }
  EXPECT_EQ(image.Frames().ItemCount(), 1) << "the first frame stays";
}

TEST(GIFReading, ALoadReplacesWhatTheImageHeld) {
  TGIFImage image;
  AddIndexedFrame(image, 5, 5, Bytes(25), {RGB(1, 2, 3)});
  // The old 5 x 5 frame goes, and the width now comes from the loaded 3 x 2 screen.
  LoadBytes(image, SmallImage().Raw({0x3B}).Get());
  EXPECT_EQ(image.Frames().ItemCount(), 1);
  EXPECT_EQ(image.Width(), 3);
}

TEST(GIFReading, ALocalTableAndAnInterlacedFrame) {
  const Bytes pixels = {0, 1, 2, 3, 3, 2, 1, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};  // 4 x 5
  // Rows as they travel interlaced: 0, 4, 2, 1, 3.
  Bytes sent;
  // For five rows the interlace passes give row 0 (step 8 from 0), row 4 (step 8 from 4), row 2
  // (step 4 from 2), then rows 1 and 3 (step 2 from 1).
  for (int row : {0, 4, 2, 1, 3}) sent.insert(sent.end(), pixels.begin() + 4 * row, pixels.begin() + 4 * row + 4);
  TGIFImage image;
  LoadBytes(image, GifBuilder()
                       .Header(4, 5)
                       .Descriptor(0, 0, 4, 5, 0x80 | 0x40 | 1)
                       .Colors({0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3})
                       .ImageData(2, sent, 4, 5)
                       .Raw({0x3B})
                       .Get());
  ASSERT_EQ(image.Frames().ItemCount(), 1);
  const TGIFSubImage& frame = *image.Frames().ItemAt(0);
  EXPECT_TRUE(frame.IsInterlaced());
  EXPECT_EQ(frame.LocalColors().EntryCount(), 4);
  EXPECT_EQ(FramePixels(frame), pixels);
}

}  // namespace
}  // namespace velto::test
