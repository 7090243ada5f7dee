// Copies of frames and of whole images: complete, and independent of their source afterwards.

#include <gtest/gtest.h>

#include "ConvertTestSupport.h"
#include "gif/GIFControlExtension.h"
#include "gif/GIFImage.h"
#include "gif/GIFTextExtensions.h"
#include "unit/gif/model/GIFTestSupport.h"

namespace velto::test {
namespace {

// A 8 x 9 screen with a 4-colour global table; frame 0 at (1, 2), 4 x 3, interlaced, with a local
// table, a graphic control extension (transparent index 2, disposal 2, delay 10) and a comment;
// frame 1 covers the screen with the global table.
Bytes TwoFrameGif() {
  // The first frame is 4 x 3 (12 indices) and the second 8 x 9 (72 indices). Every index is taken
  // modulo 4 so it fits both 4-entry tables. The term i / 8 adds the row number of the 8-wide
  // frame, so rows of the second frame differ: i = 8 gives (24 + 1) % 4 = 1.
  Bytes first(12), second(72);
  for (size_t i = 0; i < first.size(); ++i) first[i] = static_cast<uint8_t>((i * 5) % 4);
  for (size_t i = 0; i < second.size(); ++i) second[i] = static_cast<uint8_t>((i * 3 + i / 8) % 4);
  // In GIF terms, header flags 0x81 set the global-table bit with size field 1, which is 2^(1+1) =
  // 4 entries. The control extension's packed byte 0x09 holds disposal (0x09 >> 2) & 7 = 2 and the
  // transparency bit. It is followed by delay 10 (little-endian) and transparent index 2.
  // Descriptor flags 0xC1 mean local table, interlaced, 4 entries. 0x3B ends the file.
  return GifBuilder()
      .Header(8, 9, 0x81, 1)
      .Colors({0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255})
      .Raw({0x21, 0xF9, 4, 0x09, 10, 0, 2, 0})
      .Raw({0x21, 0xFE, 5})
      .Text("hello")
      .Raw({0})
      .Descriptor(1, 2, 4, 3, 0xC1)
      .Colors({10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120})
      .ImageData(2, first, 4, 3)
      .Descriptor(0, 0, 8, 9)
      .ImageData(2, second, 8, 9)
      .Raw({0x3B})
      .Get();
}

// Compares frames field by field, so a failure names the part that differs. The ASSERTs stop only
// this helper, not the calling test.
void ExpectFramesEqual(const TGIFSubImage& copy, const TGIFSubImage& source) {
  EXPECT_EQ(copy.PlacementRect(), source.PlacementRect());
  EXPECT_EQ(copy.Placement.PlacementFlags, source.Placement.PlacementFlags);
  EXPECT_EQ(FramePixels(copy), FramePixels(source));
  ASSERT_EQ(copy.LocalColors().EntryCount(), source.LocalColors().EntryCount());
  for (int i = 0; i < source.LocalColors().EntryCount(); ++i)
    EXPECT_EQ(copy.LocalColors().Entry(i), source.LocalColors().Entry(i));
  EXPECT_EQ(copy.HasTransparency(), source.HasTransparency());
  ASSERT_EQ(copy.ExtensionBlocks().ItemCount(), source.ExtensionBlocks().ItemCount());
  for (int i = 0; i < source.ExtensionBlocks().ItemCount(); ++i) {
    EXPECT_EQ(copy.ExtensionBlocks().ItemAt(i)->ClassName(), source.ExtensionBlocks().ItemAt(i)->ClassName());
    // Each copied extension must belong to the copy's frame and not to the frame it came from.
    EXPECT_EQ(&copy.ExtensionBlocks().ItemAt(i)->OwnerFrame(), &copy);
  }
}

// Assigning a single frame to an empty image gives a one-frame image holding a copy of it.
TEST(FrameCopy, TakesPlacementPixelsColoursAndExtensions) {
  TGIFImage source;
  LoadBytes(source, TwoFrameGif());
  TGIFSubImage& original = *source.Frames().ItemAt(0);

  TGIFImage target;
  target.Assign(&original);
  ASSERT_EQ(target.Frames().ItemCount(), 1);
  TGIFSubImage& copy = *target.Frames().ItemAt(0);
  ExpectFramesEqual(copy, original);
  // The target's screen does not take the source's 8 x 9. It grows just enough to hold the frame:
  // left 1 plus width 4 is 5, and top 2 plus height 3 is 5.
  EXPECT_EQ(target.Width(), 5) << "the screen grows to hold the frame";
  EXPECT_EQ(target.Height(), 5);
  ASSERT_NE(copy.ControlBlock(), nullptr);
  EXPECT_EQ(copy.ControlBlock()->TransparentEntry(), 2);
  EXPECT_EQ(copy.ControlBlock()->DisposalMethod(), 2);
  EXPECT_EQ(copy.ControlBlock()->FrameDelay(), 10);
  // Extensions keep their order: index 0 is the control block checked above and index 1 the
  // comment.
  const auto* comment = dynamic_cast<TGIFCommentExtension*>(copy.ExtensionBlocks().ItemAt(1));
  ASSERT_NE(comment, nullptr);

  // Changing the source afterwards leaves the copy alone.
  const Bytes pixels = FramePixels(copy);
  // Each change hits a different part of the source: pixels, local table and its first extension
  // (the control block). The copy must still hold 4 entries, 2 extensions and transparency.
  original.PixelBuffer()[0] ^= 1;
  original.LocalColors().DeleteEntry(0);
  original.ExtensionBlocks().DeleteAt(0);
  EXPECT_EQ(FramePixels(copy), pixels);
  EXPECT_EQ(copy.LocalColors().EntryCount(), 4);
  EXPECT_EQ(copy.ExtensionBlocks().ItemCount(), 2);
  EXPECT_TRUE(copy.HasTransparency());
}

// A frame imported from a bitmap keeps a bitmap of its own, and copying the frame must duplicate
// it. The default reduction has already made it 8-bit.
TEST(FrameCopy, FrameBitmapIsCopiedNotShared) {
  TBitmap bitmap;
  FillBitmap(bitmap, pf24bit, 4, 3, Scatter);
  TGIFImage source, target;
  source.Assign(&bitmap);
  TGIFSubImage& original = *source.Frames().ItemAt(0);
  ASSERT_NE(original.FrameBitmap(), nullptr);
  target.Assign(&original);
  const TBitmap* copied = target.Frames().ItemAt(0)->FrameBitmap();
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, original.FrameBitmap());
  EXPECT_EQ(copied->PixelFormat(), pf8bit);
  EXPECT_EQ(copied->Pixel(3, 2), original.FrameBitmap()->Pixel(3, 2));
}

// The copy must save byte for byte like the source, both before and after the source loses a pixel
// value, a global entry and a frame.
TEST(DeepCopy, CopyWritesTheSameFileAndOutlivesChangesToTheSource) {
  TGIFImage source;
  LoadBytes(source, TwoFrameGif());
  const Bytes original = SaveBytes(source);

  TGIFImage copy;
  copy.Assign(&source);
  ASSERT_EQ(copy.Frames().ItemCount(), 2);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    ExpectFramesEqual(*copy.Frames().ItemAt(i), *source.Frames().ItemAt(i));
    // Copied frames point back at the copy, not at the source image.
    EXPECT_EQ(copy.Frames().ItemAt(i)->ParentImage(), &copy);
  }
  EXPECT_EQ(SaveBytes(copy), original);

  source.Frames().ItemAt(1)->PixelBuffer()[5] ^= 3;
  source.GlobalColors().DeleteEntry(3);
  source.Frames().DeleteAt(0);
  EXPECT_EQ(SaveBytes(copy), original);
}

// Painter priority, paint flags, background override, reduction method and diffusion kind come
// across. Palette bits, compression and animation speed are not taken from the source; the copy
// ends with 8, LZW and 100.
TEST(DeepCopy, CopiesTheSettingsItShouldAndNoOthers) {
  TGIFImage source;
  LoadBytes(source, TwoFrameGif());
  source.PainterPriority = tpLowest;
  source.PaintFlags = paintTiled;
  source.BackgroundOverride = clNavy;
  source.ReductionMethod = rdOctree;
  source.DiffusionKind = dkBurkes;
  source.PaletteBits = 4;
  source.CompressionKind = CompressRLE;
  source.AnimationSpeedPercent = 50;

  TGIFImage copy;
  copy.Assign(&source);
  EXPECT_EQ(copy.PainterPriority, tpLowest);
  EXPECT_EQ(copy.PaintFlags, paintTiled);
  EXPECT_EQ(copy.BackgroundOverride, clNavy);
  EXPECT_EQ(copy.ReductionMethod, rdOctree);
  EXPECT_EQ(copy.DiffusionKind, dkBurkes);
  EXPECT_EQ(copy.PaletteBits, 8);
  EXPECT_EQ(copy.CompressionKind, CompressLZW);
  EXPECT_EQ(copy.AnimationSpeedPercent, 100);
}

// Progress of the copy goes to the source's handler, not to the copy's own, and the copy has no
// handlers once Assign returns.
TEST(DeepCopy, ReportsThroughTheSourceHandlersAndKeepsNoneAfterwards) {
  TGIFImage source;
  LoadBytes(source, TwoFrameGif());
  ProgressLog log(source);
  // The source gets a do-nothing warning handler, so a handler exists to be copied.
  source.WarningHandler = [](TPersistent*, uint8_t, const std::string&) {};

  TGIFImage copy;
  bool ownHandlerCalled = false;
  copy.OnProgress = [&](TPersistent*, TProgressStage, uint8_t, bool, const TRect&, const std::string&) {
    ownHandlerCalled = true;
  };
  // The copy is given a warning handler of its own, so the test can show that Assign leaves it
  // empty.
  copy.WarningHandler = [](TPersistent*, uint8_t, const std::string&) {};
  copy.Assign(&source);

  EXPECT_FALSE(ownHandlerCalled);
  EXPECT_FALSE(copy.OnProgress);
  EXPECT_FALSE(copy.WarningHandler);
  const std::vector<std::pair<TProgressStage, int>> expected = {{TProgressStage::psStarting, 0},
                                                                {TProgressStage::psRunning, 50},
                                                                {TProgressStage::psRunning, 100},
                                                                {TProgressStage::psEnding, 100}};
  // There are four reports: start at 0, two running reports (with two frames they land at 50 and
  // 100), then end at 100. Every report carries the same message.
  ASSERT_EQ(log.records.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(log.records[i].stage, expected[i].first) << i;
    EXPECT_EQ(log.records[i].percent, expected[i].second) << i;
    EXPECT_EQ(log.records[i].message, "正在复制...") << i;
  }
}

}  // namespace
}  // namespace velto::test
