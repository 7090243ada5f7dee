// The EXIF parser and the rewrite of a block for an output: what is read, what changes, that
// every other byte stays, and that damaged or looping blocks read as no EXIF at all.

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "ExifTestSupport.h"
#include "platform/metadata/ExifParser.h"
#include "platform/metadata/ExifRewriter.h"

namespace velto::test {
namespace {

using Block = std::vector<uint8_t>;

// The parameter is the block's byte order: false builds Intel (little-endian) blocks, true
// Motorola (big-endian), as the layout's bigEndian check confirms.
class ByteOrders : public ::testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(Exif, ByteOrders, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Motorola" : "Intel"; });

TEST_P(ByteOrders, ReadsTheDirectoriesAndTheOrientation) {
  ExifBuilder builder = CameraExif(GetParam(), 6);
  const Block block = builder.Build();
  const auto layout = exif::Parse(block);
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->bigEndian, GetParam());
  // The builder records where it placed each directory, so each position the parser reports is
  // checked against the real one.
  EXPECT_EQ(layout->ifd0.position, builder.ifd0At);
  ASSERT_TRUE(layout->exif && layout->gps && layout->ifd1);
  EXPECT_EQ(layout->exif->position, builder.exifAt);
  EXPECT_EQ(layout->gps->position, builder.gpsAt);
  EXPECT_EQ(layout->ifd1->position, builder.ifd1At);
  EXPECT_FALSE(layout->interop);
  EXPECT_EQ(exif::ReadOrientation(block), 6);
}

TEST(ExifOrientation, OnlyASingleShortFrom1To8Counts) {
  struct Case {
    const char* name;
    std::function<TiffField(const ExifBuilder&)> field;  // none: no tag at all
    int expected;
  };
  // Every case but "eight" must fall back to 1: a value outside 1..8, a LONG instead of a SHORT, a
  // count of two, or no tag at all.
  const Case cases[] = {
      {"eight", [](const ExifBuilder& b) { return b.Short(0x0112, 8); }, 8},
      {"zero", [](const ExifBuilder& b) { return b.Short(0x0112, 0); }, 1},
      {"nine", [](const ExifBuilder& b) { return b.Short(0x0112, 9); }, 1},
      {"long", [](const ExifBuilder& b) { return b.Long(0x0112, 6); }, 1},
      {"two shorts",
       [](const ExifBuilder&) {
         // Type 3 with count 2 is two SHORT values in the entry; the count alone must make
         // ReadOrientation refuse the tag.
         return TiffField{0x0112, 3, 2, {6, 0, 6, 0}};
       },
       1},
      {"absent", nullptr, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExifBuilder builder;
    // IFD0 holds a Make entry in every case, so in "absent" the directory still has an entry and
    // only the Orientation tag is missing.
    builder.ifd0 = {builder.Ascii(0x010F, "Make")};
    if (c.field) builder.ifd0.push_back(c.field(builder));
    EXPECT_EQ(exif::ReadOrientation(builder.Build()), c.expected);
  }
}

// Each damage leaves the block in doubt: no layout, Orientation 1, no block for an output.
TEST(ExifParser, DamagedOrLoopingBlocksReadAsNoExif) {
  struct Case {
    const char* name;
    std::function<void(ExifBuilder&, Block&)> damage;
  };
  // Both helpers write through the builder's Bytes32 and Bytes16, so each damage is in the block's
  // own byte order, which the outer loop switches.
  const auto put32 = [](ExifBuilder& b, Block& block, size_t at, uint32_t value) {
    const Block bytes = b.Bytes32(value);
    std::copy(bytes.begin(), bytes.end(), block.begin() + static_cast<ptrdiff_t>(at));
  };
  const auto put16 = [](ExifBuilder& b, Block& block, size_t at, uint16_t value) {
    const Block bytes = b.Bytes16(value);
    std::copy(bytes.begin(), bytes.end(), block.begin() + static_cast<ptrdiff_t>(at));
  };
  const Case cases[] = {
      {"shorter than a header", [](ExifBuilder&, Block& block) { block.resize(7); }},
      {"no byte order", [](ExifBuilder&, Block& block) { block[0] = block[1] = 'X'; }},
      {"mixed byte order", [](ExifBuilder&, Block& block) { block[1] = block[0] == 'I' ? 'M' : 'I'; }},
      {"not 42", [&](ExifBuilder& b, Block& block) { put16(b, block, 2, 43); }},
      {"IFD0 past the end", [&](ExifBuilder& b, Block& block) { put32(b, block, 4, uint32_t(block.size())); }},
      {"IFD0 inside the header", [&](ExifBuilder& b, Block& block) { put32(b, block, 4, 2); }},
      {"IFD0 offset near 2^32", [&](ExifBuilder& b, Block& block) { put32(b, block, 4, 0xFFFFFFFE); }},
      {"truncated inside IFD0's table", [](ExifBuilder& b, Block& block) { block.resize(b.ifd0At + 30); }},
      {"entry count past the end", [&](ExifBuilder& b, Block& block) { put16(b, block, b.ifd0At, 0xFFFF); }},
      {"value offset past the end",
       [&](ExifBuilder& b, Block& block) {
         // An entry is a tag, type, count and value at offsets 0, 2, 4 and 8. Here the value
         // offset at +8 is set to three bytes before the block's end.
         put32(b, block, b.EntryOf(b.ifd0At, 0x010F) + 8, uint32_t(block.size() - 3));
       }},
      {"value count overflows",
       [&](ExifBuilder& b, Block& block) {
         const size_t entry = b.EntryOf(b.ifd0At, 0x011A);
         put32(b, block, entry + 4, 0x20000001);  // 8-byte rationals: 2^32 + 8 bytes
       }},
      {"unknown field type",
       [&](ExifBuilder& b, Block& block) { put16(b, block, b.EntryOf(b.ifd0At, 0x010F) + 2, 99); }},
      {"Exif pointer loops to IFD0",
       [&](ExifBuilder& b, Block& block) { put32(b, block, b.EntryOf(b.ifd0At, 0x8769) + 8, uint32_t(b.ifd0At)); }},
      {"GPS pointer shares the Exif directory",
       [&](ExifBuilder& b, Block& block) { put32(b, block, b.EntryOf(b.ifd0At, 0x8825) + 8, uint32_t(b.exifAt)); }},
      {"Exif pointer into IFD0's table",
       [&](ExifBuilder& b, Block& block) {
         // ifd0At + 12 lands inside IFD0's own table (a 2-byte count, then 12-byte entries),
         // overlapping a directory already read.
         put32(b, block, b.EntryOf(b.ifd0At, 0x8769) + 8, uint32_t(b.ifd0At + 12));
       }},
      {"Exif pointer of type ASCII",
       [&](ExifBuilder& b, Block& block) { put16(b, block, b.EntryOf(b.ifd0At, 0x8769) + 2, 2); }},
      {"block cut inside the Exif directory", [](ExifBuilder& b, Block& block) { block.resize(b.exifAt + 20); }},
  };
  for (const bool bigEndian : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (bigEndian ? ", Motorola" : ", Intel"));
      ExifBuilder builder = CameraExif(bigEndian, 6);
      // With IFD1 and its thumbnail gone, each damage falls in the header or in IFD0, Exif or GPS
      // data, where it must cost the whole block.
      builder.ifd1.clear();
      builder.thumbnail.clear();
      Block block = builder.Build();
      // Checked before the damage, so a later false comes from the damage and not from the
      // builder.
      ASSERT_TRUE(exif::Parse(block)) << "the undamaged block must read";
      c.damage(builder, block);
      EXPECT_FALSE(exif::Parse(block));
      EXPECT_EQ(exif::ReadOrientation(block), 1);
      // The rewrite refuses the same blocks, leaving no EXIF to write out.
      EXPECT_FALSE(exif::RewriteForOutput(block, 10, 10));
    }
  }
}

// IFD1 never reaches an output, so damage there costs only IFD1.
TEST(ExifParser, ADamagedIfd1IsLeftOutAndTheRestStillReads) {
  const auto linkTo = [](ExifBuilder& b, Block& block, uint32_t target) {
    const Block bytes = b.Bytes32(target);
    // IFD0's next link follows its table: a 2-byte count, then 12 bytes per entry. With 5 entries
    // the link sits at ifd0At + 62.
    const size_t link = b.ifd0At + 2 + 12 * b.Get16(b.ifd0At);
    std::copy(bytes.begin(), bytes.end(), block.begin() + static_cast<ptrdiff_t>(link));
  };
  struct Case {
    const char* name;
    std::function<void(ExifBuilder&, Block&)> damage;
  };
  const Case cases[] = {
      {"IFD1 past the end", [&](ExifBuilder& b, Block& block) { linkTo(b, block, uint32_t(block.size() + 100)); }},
      {"IFD1 is IFD0", [&](ExifBuilder& b, Block& block) { linkTo(b, block, uint32_t(b.ifd0At)); }},
      {"IFD1 is the Exif directory", [&](ExifBuilder& b, Block& block) { linkTo(b, block, uint32_t(b.exifAt)); }},
      {"IFD1 truncated", [](ExifBuilder& b, Block& block) { block.resize(b.ifd1At + 8); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExifBuilder builder = CameraExif(false, 3);
    Block block = builder.Build();
    c.damage(builder, block);
    const auto layout = exif::Parse(block);
    ASSERT_TRUE(layout);
    // A bad IFD1 link is simply dropped: Orientation 3 still reads, and the rewrite still
    // succeeds.
    EXPECT_FALSE(layout->ifd1);
    EXPECT_EQ(exif::ReadOrientation(block), 3);
    const auto rewritten = exif::RewriteForOutput(block, 10, 10);
    ASSERT_TRUE(rewritten);
    const auto again = exif::Parse(*rewritten);
    ASSERT_TRUE(again);
    // The rewritten IFD0 links to no next directory.
    EXPECT_EQ(again->ifd0.next, 0u);
  }
}

uint32_t NumberAt(const Block& block, const exif::Layout& layout, const exif::Directory& directory, uint16_t tag) {
  const exif::Entry* entry = directory.Find(tag);
  // A missing tag or a count other than 1 reads 0, a value none of the checks expects.
  if (!entry || entry->count != 1) return 0;
  const exif::ByteOrder order(layout.bigEndian);
  // A SHORT is read as 16 bits and any other type as 32, both at the entry's value offset, in the
  // layout's byte order.
  return entry->type == exif::kTypeShort ? order.Get16(block, entry->valueOffset)
                                         : order.Get32(block, entry->valueOffset);
}

// The bytes of the entries a rewrite may change (type, count, value) and of IFD0's next link.
std::set<size_t> EditableBytes(const ExifBuilder& b) {
  std::set<size_t> bytes;
  const auto add = [&](size_t directory, uint16_t tag) {
    // EntryOf gives 0 when the tag is absent, so such a tag adds nothing. The tag's own two bytes
    // are left out, since a rewrite keeps them.
    if (const size_t entry = b.EntryOf(directory, tag))
      for (size_t i = 2; i < 12; ++i) bytes.insert(entry + i);
  };
  add(b.ifd0At, 0x0112);
  add(b.ifd0At, 0x0100);
  add(b.ifd0At, 0x0101);
  add(b.exifAt, 0xA002);
  add(b.exifAt, 0xA003);
  const size_t link = b.ifd0At + 2 + 12 * b.Get16(b.ifd0At);
  // The four bytes of IFD0's next link, which the rewrite may clear.
  for (size_t i = 0; i < 4; ++i) bytes.insert(link + i);
  return bytes;
}

TEST_P(ByteOrders, RewriteSetsOrientationAndSizeAndCutsTheTrailingThumbnail) {
  ExifBuilder builder = CameraExif(GetParam(), 6);
  const Block block = builder.Build();
  const auto out = exif::RewriteForOutput(block, 640, 480);
  ASSERT_TRUE(out);

  // IFD1 and its thumbnail were the last things in the block: the block now ends there.
  EXPECT_EQ(out->size(), builder.ifd1At);
  const std::set<size_t> editable = EditableBytes(builder);
  // Every byte the rewrite has no reason to touch must come through unchanged.
  for (size_t i = 0; i < out->size(); ++i) {
    if (!editable.count(i)) {
      ASSERT_EQ((*out)[i], block[i]) << "byte " << i << " changed";
    }
  }

  const auto layout = exif::Parse(*out);
  ASSERT_TRUE(layout && layout->exif && layout->gps);
  EXPECT_EQ(layout->ifd0.next, 0u);
  EXPECT_FALSE(layout->ifd1);
  // The rewrite sets Orientation to 1 and writes the given size into both IFD0 and the Exif
  // directory.
  EXPECT_EQ(exif::ReadOrientation(*out), 1);
  EXPECT_EQ(NumberAt(*out, *layout, layout->ifd0, 0x0100), 640u);
  EXPECT_EQ(NumberAt(*out, *layout, layout->ifd0, 0x0101), 480u);
  EXPECT_EQ(NumberAt(*out, *layout, *layout->exif, 0xA002), 640u);
  EXPECT_EQ(NumberAt(*out, *layout, *layout->exif, 0xA003), 480u);
  // 640 still fits a SHORT, so the type is kept.
  EXPECT_EQ(layout->exif->Find(0xA002)->type, exif::kTypeShort);
}

TEST_P(ByteOrders, RewriteWidensAShortDimensionThatNoLongerFits) {
  ExifBuilder builder = CameraExif(GetParam(), 1);
  // 70000 is above 65535, the largest SHORT, so only the width must widen to LONG while the height
  // 3 stays SHORT.
  const auto out = exif::RewriteForOutput(builder.Build(), 70000, 3);
  ASSERT_TRUE(out);
  const auto layout = exif::Parse(*out);
  ASSERT_TRUE(layout && layout->exif);
  EXPECT_EQ(layout->exif->Find(0xA002)->type, exif::kTypeLong);
  EXPECT_EQ(NumberAt(*out, *layout, *layout->exif, 0xA002), 70000u);
  EXPECT_EQ(layout->exif->Find(0xA003)->type, exif::kTypeShort);
  EXPECT_EQ(NumberAt(*out, *layout, *layout->exif, 0xA003), 3u);
}

// With IFD1 between the kept parts, the block keeps its length and the thumbnail is zeroed.
TEST_P(ByteOrders, RewriteZeroesAThumbnailInTheMiddle) {
  ExifBuilder builder = CameraExif(GetParam(), 8);
  // The builder places IFD1 and its thumbnail ahead of the Exif directory, as the next assert
  // confirms. Cutting the block's end would then lose kept data, so these bytes are zeroed
  // instead.
  builder.ifd1BeforeOtherData = true;
  const Block block = builder.Build();
  ASSERT_LT(builder.thumbnailAt, builder.exifAt);
  const auto out = exif::RewriteForOutput(block, 30, 20);
  ASSERT_TRUE(out);
  ASSERT_EQ(out->size(), block.size());

  const size_t ifd1End = builder.thumbnailAt + builder.thumbnail.size();
  const std::set<size_t> editable = EditableBytes(builder);
  for (size_t i = 0; i < out->size(); ++i) {
    // Bytes from IFD1's start through the thumbnail's end must all be zero.
    if (i >= builder.ifd1At && i < ifd1End) {
      ASSERT_EQ((*out)[i], 0) << "IFD1 byte " << i << " kept";
    } else if (!editable.count(i)) {
      ASSERT_EQ((*out)[i], block[i]) << "byte " << i << " changed";
    }
  }
  EXPECT_EQ(exif::ReadOrientation(*out), 1);
}

TEST(ExifRewriter, ABlockWithoutTheEditedTagsComesBackUnchanged) {
  ExifBuilder builder;
  // Neither directory holds the orientation or size tags, so the rewrite has nothing to edit and
  // must return the input byte for byte.
  builder.ifd0 = {builder.Ascii(0x010F, "Make"), builder.Ascii(0x0131, "Some software")};
  builder.exif = {builder.Ascii(0x9003, "2020:01:02 03:04:05")};
  const Block block = builder.Build();
  const auto out = exif::RewriteForOutput(block, 5, 5);
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, block);
}

}  // namespace
}  // namespace velto::test
