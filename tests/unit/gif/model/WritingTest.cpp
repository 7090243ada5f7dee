// Writing GIF streams: the version, the packed flags, padded tables, and the interlace bit.

#include <gtest/gtest.h>

#include "GIFTestSupport.h"
#include "gif/GIFImage.h"
#include "gif/GIFTextExtensions.h"
#include "gif/coding/GIFErrors.h"

namespace velto::test {
namespace {

// The screen flags byte comes after 6 bytes of signature and version plus 2 bytes each for width
// and height.
constexpr int kScreenFlagsAt = 10;

// The first six bytes hold the signature and the version together.
std::string Version(const Bytes& saved) { return std::string(saved.begin(), saved.begin() + 6); }

TEST(GIFWriting, AnImageWithoutFramesIsNotWritten) {
  TGIFImage image;
  TMemoryStream stream;
  try {
    image.SaveToStream(stream);
    ADD_FAILURE() << "saved";
  } catch (const GIFException& e) {
    EXPECT_EQ(e.Message(), gifmsg::kUnsupportedVersion);
  }
  // The failure happens before any byte is written.
  EXPECT_EQ(stream.Size(), 0);
}

TEST(GIFWriting, VersionFollowsWhatTheFramesNeed) {
  TGIFImage image;
  TGIFSubImage& frame = AddIndexedFrame(image, 1, 1, {0}, {RGB(1, 2, 3)});
  image.GlobalColors().AppendColor(RGB(4, 5, 6));
  image.GlobalColors().SetSorted(true);
  image.ScreenHeader().ScreenRecord.AspectByte = 49;
  // A sorted global table and a non-zero aspect byte still leave 87a, because only the frames
  // decide the version.
  EXPECT_EQ(Version(SaveBytes(image)), "GIF87a") << "the header's fields do not matter";

  frame.LocalColors().SetSorted(true);
  EXPECT_EQ(Version(SaveBytes(image)), "GIF89a");
  frame.LocalColors().SetSorted(false);
  frame.ExtensionBlocks().Append(std::make_unique<TGIFCommentExtension>(frame));
  EXPECT_EQ(Version(SaveBytes(image)), "GIF89a");

  // A later frame that needs 89a counts as well.
  TGIFImage two;
  AddIndexedFrame(two, 1, 1, {0}, {RGB(1, 2, 3)});
  TGIFSubImage& second = AddIndexedFrame(two, 1, 1, {0}, {RGB(1, 2, 3)});
  // A return of 1 stands for 87a and 2 for 89a, judged by the version checks above.
  EXPECT_EQ(two.RequiredVersion(), 1);
  second.ExtensionBlocks().Append(std::make_unique<TGIFCommentExtension>(second));
  EXPECT_EQ(two.RequiredVersion(), 2);
}

TEST(GIFWriting, ScreenFlagsWithAGlobalTable) {
  TGIFImage image;
  for (TColor c : {RGB(1, 1, 1), RGB(2, 2, 2), RGB(3, 3, 3)}) image.GlobalColors().AppendColor(c);
  AddIndexedFrame(image, 2, 1, {0, 2}, {});
  TGIFSubImage& withLocal = AddIndexedFrame(image, 1, 1, {0}, std::vector<TColor>(20, RGB(9, 9, 9)));
  // 20 local colours need 5 bits, since 16 < 20 ≤ 32. The written resolution field is bits minus
  // one, which is 4.
  EXPECT_EQ(image.MaxIndexBits(), 5);
  EXPECT_EQ(image.MaxResolution(), 4);

  Bytes saved = SaveBytes(image);
  // 0x80 | 4 << 4 | 1 also encodes size field 1, so the 3 global colours are written as 2 << 1 = 4
  // entries at offset 13.
  EXPECT_EQ(saved[kScreenFlagsAt], 0x80 | 4 << 4 | 1) << "table present, resolution 4, 4 entries";
  const Bytes table(saved.begin() + 13, saved.begin() + 13 + 12);
  EXPECT_EQ(table, (Bytes{1, 1, 1, 2, 2, 2, 3, 3, 3, 0, 0, 0})) << "three colours padded with black";

  image.GlobalColors().SetSorted(true);
  withLocal.LocalColors().Reset();
  saved = SaveBytes(image);
  // Once the local table is reset, the global table's 3 colours need 2 bits, so the resolution is
  // 1. Sorting the table adds 0x08.
  EXPECT_EQ(saved[kScreenFlagsAt], 0x80 | 1 << 4 | 0x08 | 1);
}

TEST(GIFWriting, ScreenFlagsWithoutAGlobalTable) {
  TGIFImage image;
  AddIndexedFrame(image, 1, 1, {0}, std::vector<TColor>(5, RGB(9, 9, 9)));
  AddIndexedFrame(image, 1, 1, {0}, {RGB(1, 1, 1)});
  // The stored flags are ignored on save, and the byte is rebuilt from the frames.
  image.ScreenHeader().ScreenRecord.ScreenFlags = 0xFF;
  const Bytes saved = SaveBytes(image);
  // The largest table has 5 colours, which needs 3 bits, so both the resolution field and the size
  // field hold 2.
  EXPECT_EQ(saved[kScreenFlagsAt], 2 << 4 | 2) << "no table, (MaxIndexBits - 1) in the size bits";
  EXPECT_EQ(saved[13], 0x2C) << "the first frame follows the screen descriptor";
}

TEST(GIFWriting, FrameFlags) {
  const struct {
    const char* name;
    int colors;
    bool sorted;
    uint8_t flags, written;
  } cases[] = {
      {"local table drops the interlace and reserved bits", 3, false, 0x40 | 0x18 | 0x07, 0x80 | 1},
      {"sorted local table", 200, true, 0, 0x80 | 0x20 | 7},
      {"no local table keeps the interlace and reserved bits", 0, false, 0xFF, 0x40 | 0x18},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TGIFImage image;
    image.GlobalColors().AppendColor(RGB(0, 0, 0));
    image.GlobalColors().AppendColor(RGB(1, 1, 1));
    TGIFSubImage& frame = AddIndexedFrame(image, 2, 2, {0, 1, 1, 0}, std::vector<TColor>(c.colors, RGB(5, 5, 5)));
    frame.LocalColors().SetSorted(c.sorted);
    frame.Placement.PlacementFlags = c.flags;
    const Bytes saved = SaveBytes(image);
    // The descriptor follows the 13-byte header and the 6-byte global table. Its flags byte comes
    // after the 0x2C introducer and four 2-byte fields, at +9.
    const size_t descriptorAt = 13 + 6;
    ASSERT_EQ(saved[descriptorAt], 0x2C);
    EXPECT_EQ(saved[descriptorAt + 9], c.written);
  }
}

// The interlace bit of a frame with a local table is dropped, and its pixels go out in plain row
// order, so the picture itself is unchanged.
TEST(GIFWriting, AFrameWithALocalTableIsWrittenWithoutInterlace) {
  TGIFImage image;
  Bytes pixels(9 * 3);
  // i % 9 / 3 makes the rows repeat 0, 1, 2 down the 9 rows. Any change in row order would
  // therefore change the pixels.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i % 9 / 3);
  TGIFSubImage& frame = AddIndexedFrame(image, 3, 9, pixels, {RGB(0, 0, 0), RGB(1, 1, 1), RGB(2, 2, 2)});
  frame.Placement.PlacementFlags = 0x40;
  TGIFImage reread;
  LoadBytes(reread, SaveBytes(image));
  ASSERT_EQ(reread.Frames().ItemCount(), 1);
  EXPECT_FALSE(reread.Frames().ItemAt(0)->IsInterlaced());
  EXPECT_EQ(FramePixels(*reread.Frames().ItemAt(0)), pixels);

  // Without a local table the bit stays, and the rows are sent interlaced.
  TGIFImage global;
  for (int i = 0; i < 3; ++i) global.GlobalColors().AppendColor(RGB(i, i, i));
  // The same flag is set, but this frame has no local table.
  AddIndexedFrame(global, 3, 9, pixels, {}).Placement.PlacementFlags = 0x40;
  TGIFImage rereadGlobal;
  LoadBytes(rereadGlobal, SaveBytes(global));
  EXPECT_TRUE(rereadGlobal.Frames().ItemAt(0)->IsInterlaced());
  EXPECT_EQ(FramePixels(*rereadGlobal.Frames().ItemAt(0)), pixels);
}

// The whole file of a small picture, byte for byte.
TEST(GIFWriting, ASmallFileByteForByte) {
  TGIFImage image;
  AddIndexedFrame(image, 1, 1, {1}, {RGB(0, 0, 0), RGB(255, 255, 255)});
  // The two-colour local table is written with flags 0x80 and size field 0, which gives 2 << 0 = 2
  // entries.
  const Bytes expected = GifBuilder()
                             .Text("GIF87a")
                             .Word(1)
                             .Word(1)
                             .Raw({0x00, 0, 0})  // no global table; resolution and size from the local one: 0
                             .Descriptor(0, 0, 1, 1, 0x80)
                             .Colors({0, 0, 0, 255, 255, 255})
                             .Raw({2, 2, 0x4C, 0x01, 0})  // clear 4, pixel 1, end 5 in 3-bit codes
                             .Raw({0x3B})
                             .Get();
  EXPECT_EQ(SaveBytes(image), expected);
}

TEST(GIFWriting, RLECompressionWritesAStreamThatReadsBack) {
  TGIFImage image;
  image.CompressionKind = CompressRLE;
  Bytes pixels(40 * 7, 3);
  // Every fifth pixel is 1 and the rest are 3, so the data has both runs and breaks.
  for (size_t i = 0; i < pixels.size(); i += 5) pixels[i] = 1;
  AddIndexedFrame(image, 40, 7, pixels, std::vector<TColor>(4, RGB(1, 1, 1)));
  const Bytes rle = SaveBytes(image);
  image.CompressionKind = CompressLZW;
  EXPECT_NE(SaveBytes(image), rle);
  TGIFImage reread;
  LoadBytes(reread, rle);
  EXPECT_EQ(FramePixels(*reread.Frames().ItemAt(0)), pixels);
}

TEST(GIFWriting, APixelOutsideTheLocalTableFails) {
  TGIFImage image;
  // Index 3 is rejected even though a 3-colour table would be padded to 4 entries on write. The
  // check uses the table's own colour count.
  AddIndexedFrame(image, 2, 1, {0, 3}, {RGB(0, 0, 0), RGB(1, 1, 1), RGB(2, 2, 2)});
  std::vector<std::pair<TProgressStage, int>> progress;
  image.OnProgress = [&](TPersistent*, TProgressStage stage, uint8_t percent, bool, const TRect&,
                         const std::string& message) {
    EXPECT_EQ(message, gifmsg::kSaving);
    progress.emplace_back(stage, percent);
  };
  try {
    SaveBytes(image);
    ADD_FAILURE() << "saved";
  } catch (const GIFException& e) {
    EXPECT_EQ(e.Message(), gifmsg::kColorNotInMap);
  }
  // A failed save still closes the progress reports with psEnding at 0.
  EXPECT_EQ(progress.back(), std::make_pair(TProgressStage::psEnding, 0));
}

TEST(GIFWriting, ProgressCountsTheFramesWritten) {
  TGIFImage image;
  for (int i = 0; i < 3; ++i) AddIndexedFrame(image, 1, 1, {0}, {RGB(1, 1, 1)});
  std::vector<int> percents;
  image.OnProgress = [&](TPersistent*, TProgressStage, uint8_t percent, bool, const TRect&, const std::string&) {
    percents.push_back(percent);
  };
  SaveBytes(image);
  // The values are the starting report, then 100 / 3 and 200 / 3 truncated to 33 and 66, then 100
  // for the frames written, then the ending report at 100.
  EXPECT_EQ(percents, (std::vector<int>{0, 33, 66, 100, 100}));
}

}  // namespace
}  // namespace velto::test
