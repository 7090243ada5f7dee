// PngReader and ReadPngInfo on every colour type, bit depth and interlacing, with the exact
// 8-bit blue-green-red(-alpha) values expected, and on real files against ImageMagick.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "PngFixtures.h"
#include "platform/png/PngCodec.h"
#include "support/TempDir.h"
#include "support/Tools.h"
#include "unit/platform/jpeg/ExifTestSupport.h"

namespace velto::test {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Colour is a tRNS colour for grey or RGB. PaletteAlpha gives the first half of the palette varied
// alphas. PaletteOpaque writes a tRNS of all 255, which must leave the kind as Rgb.
enum class Transparency { None, Colour, PaletteAlpha, PaletteOpaque };

struct ReadCase {
  const char* name;
  int colorType;
  int bitDepth;
  Transparency transparency;
  PixelKind kind;
};

// The expected kind follows the transparency: a tRNS colour adds alpha (Grey4Trns gives
// GreyAlpha), palette alpha gives Rgba, and an all-opaque tRNS stays Rgb.
constexpr ReadCase kReadCases[] = {
    {"Grey1", 0, 1, Transparency::None, PixelKind::Grey},
    {"Grey2", 0, 2, Transparency::None, PixelKind::Grey},
    {"Grey4", 0, 4, Transparency::None, PixelKind::Grey},
    {"Grey8", 0, 8, Transparency::None, PixelKind::Grey},
    {"Grey16", 0, 16, Transparency::None, PixelKind::Grey},
    {"Grey4Trns", 0, 4, Transparency::Colour, PixelKind::GreyAlpha},
    {"Grey16Trns", 0, 16, Transparency::Colour, PixelKind::GreyAlpha},
    {"GreyAlpha8", 4, 8, Transparency::None, PixelKind::GreyAlpha},
    {"GreyAlpha16", 4, 16, Transparency::None, PixelKind::GreyAlpha},
    {"Rgb8", 2, 8, Transparency::None, PixelKind::Rgb},
    {"Rgb16", 2, 16, Transparency::None, PixelKind::Rgb},
    {"Rgb8Trns", 2, 8, Transparency::Colour, PixelKind::Rgba},
    {"Rgb16Trns", 2, 16, Transparency::Colour, PixelKind::Rgba},
    {"Rgba8", 6, 8, Transparency::None, PixelKind::Rgba},
    {"Rgba16", 6, 16, Transparency::None, PixelKind::Rgba},
    {"Palette1", 3, 1, Transparency::None, PixelKind::Rgb},
    {"Palette2", 3, 2, Transparency::None, PixelKind::Rgb},
    {"Palette4", 3, 4, Transparency::None, PixelKind::Rgb},
    {"Palette8", 3, 8, Transparency::None, PixelKind::Rgb},
    {"Palette8Alpha", 3, 8, Transparency::PaletteAlpha, PixelKind::Rgba},
    {"Palette4OpaqueTrns", 3, 4, Transparency::PaletteOpaque, PixelKind::Rgb},
};

// 16-bit samples on both sides of each rounding step to 8 bits (v / 257 to the nearest).
constexpr unsigned kRoundingSamples[] = {0, 128, 129, 385, 386, 65406, 65407, 65535};

unsigned Sample(const ReadCase& c, int entries, int x, int y, int channel) {
  // The palette index walks x+3y modulo the number of entries, so neighbouring pixels and rows use
  // different entries.
  if (c.colorType == 3) return unsigned(x + 3 * y) % unsigned(entries);
  // On row 0 of a 16-bit picture, the first eight pixels take the rounding samples, shifted by
  // channel so that each channel sees a different one.
  if (c.bitDepth == 16 && y == 0 && x < 8) return kRoundingSamples[(x + channel) % 8];
  const uint32_t hash = uint32_t(x * 7919 + y * 104729 + channel * 1299709 + 17) * 2654435761u;
  // Masks the hash down to the bit depth; for example, depth 4 keeps a value from 0 to 15.
  return (hash >> 9) & ((1u << c.bitDepth) - 1);
}

uint8_t To8Bits(unsigned value, int bitDepth) {
  // Sixteen-bit values are divided by 257, rounding to the nearest: 128 gives (128+128)/257 = 0,
  // and 129 gives 1.
  if (bitDepth == 16) return uint8_t((value + 128) / 257);
  // Lower depths scale up exactly. At depth 4, a value of 5 gives 5*255/15 = 85; at depth 1,
  // values map to 0 or 255.
  return uint8_t(value * 255 / ((1u << bitDepth) - 1));
}

PngFixture FixtureFor(const ReadCase& c, bool interlaced) {
  PngFixture fixture;
  fixture.colorType = c.colorType;
  fixture.bitDepth = c.bitDepth;
  fixture.interlaced = interlaced;
  // The palette has 2^depth entries, capped at 200: 2 entries at depth 1 and 200 at depth 8.
  // Sample keeps every index below this count.
  const int entries = c.colorType == 3 ? std::min(1 << c.bitDepth, 200) : 0;
  for (int i = 0; i < entries; ++i)
    fixture.palette.insert(fixture.palette.end(), {uint8_t(i * 5), uint8_t(255 - i), uint8_t(i * 37)});
  // A tRNS chunk shorter than the palette: the colours after it are opaque.
  for (int i = 0; i < entries / 2; ++i) {
    if (c.transparency == Transparency::PaletteAlpha) fixture.paletteAlpha.push_back(uint8_t(i * 29));
    if (c.transparency == Transparency::PaletteOpaque) fixture.paletteAlpha.push_back(255);
  }
  // The lambda captures c and entries by value, so the returned fixture stays valid after
  // FixtureFor returns.
  fixture.sample = [c, entries](int x, int y, int channel) { return Sample(c, entries, x, y, channel); };
  // The colour of pixel (1, 0), which some others share at low bit depths.
  if (c.transparency == Transparency::Colour)
    for (int channel = 0; channel < SamplesOf(c.colorType); ++channel)
      fixture.transparent.push_back(fixture.sample(1, 0, channel));
  return fixture;
}

// The rows the reader must give for the fixture.
std::vector<uint8_t> ExpectedRows(const ReadCase& c, const PngFixture& fixture) {
  std::vector<uint8_t> rows;
  for (int y = 0; y < fixture.height; ++y) {
    for (int x = 0; x < fixture.width; ++x) {
      std::vector<unsigned> samples;
      for (int channel = 0; channel < SamplesOf(c.colorType); ++channel)
        samples.push_back(fixture.sample(x, y, channel));
      // Alpha starts at opaque and is changed only by palette alpha, an alpha channel or a tRNS
      // match.
      uint8_t r, g, b, a = 255;
      if (c.colorType == 3) {
        const unsigned index = samples[0];
        r = fixture.palette[3 * index], g = fixture.palette[3 * index + 1], b = fixture.palette[3 * index + 2];
        // An index at or beyond the end of the alpha table keeps 255.
        if (index < fixture.paletteAlpha.size()) a = fixture.paletteAlpha[index];
      } else if (c.colorType == 0 || c.colorType == 4) {
        r = g = b = To8Bits(samples[0], c.bitDepth);
        if (c.colorType == 4) a = To8Bits(samples[1], c.bitDepth);
      } else {
        r = To8Bits(samples[0], c.bitDepth), g = To8Bits(samples[1], c.bitDepth), b = To8Bits(samples[2], c.bitDepth);
        if (c.colorType == 6) a = To8Bits(samples[3], c.bitDepth);
      }
      // The tRNS match compares the raw samples before scaling, across every channel. A match sets
      // alpha to 0.
      if (!fixture.transparent.empty() && std::equal(samples.begin(), samples.end(), fixture.transparent.begin()))
        a = 0;
      // Output is blue, green, red, with alpha added only for kinds that have it.
      rows.insert(rows.end(), {b, g, r});
      if (HasAlpha(c.kind)) rows.push_back(a);
    }
  }
  return rows;
}

// Every row of the reader, asked for in uneven batches (1, 4, then the rest).
std::vector<uint8_t> ReadAllRows(PictureReader& reader) {
  const size_t rowBytes = size_t(reader.Width()) * reader.Channels();
  std::vector<uint8_t> rows(rowBytes * reader.Height());
  int done = 0;
  // The last batch asks for the full height, but min cuts it to what is left. For a height of 11
  // the batches are 1, 4 and 6.
  for (int batch : {1, 4, reader.Height()}) {
    const int count = std::min(batch, reader.Height() - done);
    reader.ReadRows(rows.data() + done * rowBytes, ptrdiff_t(rowBytes), count);
    done += count;
  }
  return rows;
}

class PngReadTest : public ::testing::TestWithParam<std::tuple<ReadCase, bool>> {};

// Each read case runs both plain and Adam7, which makes 42 tests.
TEST_P(PngReadTest, GivesExact8BitRowsAndTheKind) {
  const auto& [c, interlaced] = GetParam();
  const PngFixture fixture = FixtureFor(c, interlaced);
  const std::vector<uint8_t> bytes = EncodePng(fixture);
  ASSERT_FALSE(bytes.empty());
  TempDir dir;
  const std::string path = dir.File("f.png");
  WriteBytes(path, bytes);

  const std::optional<PictureInfo> info = ReadPngInfo(path);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->width, fixture.width);
  EXPECT_EQ(info->height, fixture.height);
  EXPECT_EQ(info->kind, c.kind);
  // A PNG is always expected to be reported as lossless.
  EXPECT_TRUE(info->lossless);

  PngReader reader(path);
  EXPECT_EQ(reader.Info().kind, c.kind);
  EXPECT_EQ(reader.Channels(), HasAlpha(c.kind) ? 4 : 3);
  EXPECT_EQ(ReadAllRows(reader), ExpectedRows(c, fixture));
  // These fixtures set no metadata, so Finish must return nothing.
  EXPECT_TRUE(reader.Finish().Empty());
}

std::string ReadCaseName(const ::testing::TestParamInfo<std::tuple<ReadCase, bool>>& info) {
  return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "Adam7" : "");
}

INSTANTIATE_TEST_SUITE_P(ColourTypesAndDepths, PngReadTest,
                         ::testing::Combine(::testing::ValuesIn(kReadCases), ::testing::Bool()), ReadCaseName);

// Byte order is a parameter here. The metadata test uses big-endian only when the chunks follow
// the pixels, so both byte orders are exercised.
std::vector<uint8_t> ExifWithOrientation(uint16_t orientation, bool bigEndian) {
  ExifBuilder builder(bigEndian);
  builder.ifd0.push_back(builder.Short(0x0112, orientation));
  return builder.Build();
}

// eXIf, iTXt XMP and their place in the file: before the pixel data the header look sees the
// orientation too; after it only Finish finds them.
TEST(PngReader, FindsMetadataBeforeAndAfterThePixels) {
  const std::string xmp = "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF/></x:xmpmeta>";
  for (bool after : {false, true}) {
    SCOPED_TRACE(after ? "after" : "before");
    PngFixture fixture;
    fixture.sample = [](int x, int y, int c) { return unsigned(x * 10 + y + c); };
    fixture.exif = ExifWithOrientation(6, after);
    fixture.xmp = xmp;
    fixture.metadataAfterPixels = after;
    TempDir dir;
    const std::string path = dir.File("m.png");
    WriteBytes(path, EncodePng(fixture));

    ASSERT_TRUE(ReadPngInfo(path));
    // With the eXIf after IDAT, the header look does not see it and must report orientation 1.
    EXPECT_EQ(ReadPngInfo(path)->orientation, after ? 1 : 6);
    PngReader reader(path);
    EXPECT_EQ(reader.Info().orientation, after ? 1 : 6);
    ReadAllRows(reader);
    const PictureMetadata& metadata = reader.Finish();
    EXPECT_EQ(metadata.exif, fixture.exif);
    // After Finish, the orientation parsed from the Exif is 6 whichever side of the pixels it was
    // on.
    EXPECT_EQ(metadata.Orientation(), 6);
    EXPECT_EQ(std::string(metadata.xmp.begin(), metadata.xmp.end()), xmp);
    EXPECT_TRUE(metadata.icc.empty());
  }
}

// Finish reads the rows nobody asked for, so that the end of the file is still checked.
TEST(PngReader, FinishReadsTheRowsLeftAndTheEnd) {
  for (bool interlaced : {false, true}) {
    PngFixture fixture;
    fixture.interlaced = interlaced;
    fixture.sample = [](int x, int y, int c) { return unsigned(x + y + c); };
    fixture.xmp = "<packet/>";
    fixture.metadataAfterPixels = true;
    TempDir dir;
    WriteBytes(dir.File("p.png"), EncodePng(fixture));
    PngReader reader(dir.File("p.png"));
    std::vector<uint8_t> row(size_t(fixture.width) * 3);
    // Only one row is read before Finish, so Finish has to get past the remaining rows to reach
    // the iTXt after them.
    reader.ReadRows(row.data(), 0, 1);
    EXPECT_EQ(std::string(reader.Finish().xmp.begin(), reader.Finish().xmp.end()), "<packet/>");
  }
}

// An animated PNG: the reader gives the default picture (the IDAT) and passes over the frames
// after it.
TEST(PngReader, ReadsTheFirstPictureOfAnAnimation) {
  const auto bigEndian = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
  // fcTL holds the sequence number, a 2 by 1 size and a zero offset, then a delay of 1/10 with
  // dispose and blend set to 0.
  const auto frameControl = [&](uint32_t sequence) {
    return Chunk("fcTL", bigEndian(sequence) + bigEndian(2) + bigEndian(1) + bigEndian(0) + bigEndian(0) +
                             std::string("\0\1\0\x0a\0\0", 6));
  };
  // Each deflated stream is one row: filter byte 0 followed by two RGB pixels, pure red in one and
  // pure blue in the other.
  const std::string red = Deflate(std::string("\0\xff\0\0\xff\0\0", 7)),
                    blue = Deflate(std::string("\0\0\0\xff\0\0\xff", 7));
  TempDir dir;
  const std::string path = dir.File("a.png");
  // acTL declares 2 frames and 0 plays. The fdAT puts its sequence number 2 in front of the blue
  // data.
  WriteBytes(path, PngHead(2, 1, 8, 2, false) + Chunk("acTL", bigEndian(2) + bigEndian(0)) + frameControl(0) +
                       Chunk("IDAT", red) + frameControl(1) + Chunk("fdAT", bigEndian(2) + blue) + Chunk("IEND", ""));
  PngReader reader(path);
  EXPECT_EQ(reader.Info().frames, 1);
  std::vector<uint8_t> row(6);
  reader.ReadRows(row.data(), 0, 1);
  reader.Finish();
  // Both pixels must be red, which is 0, 0, 255 in blue-green-red order, showing that the fdAT
  // frame was not read.
  EXPECT_EQ(row, (std::vector<uint8_t>{0, 0, 255, 0, 0, 255}));
}

fs::path PngCorpusDir() { return fs::path(VELTO_CORPORA_DIR) / "png"; }

// Real files from Debian packages: an interlaced RGBA test picture carrying most ancillary chunk
// types, and two icons (RGBA, grey with alpha). ImageMagick decodes them as the reference.
TEST(PngReader, ReadsRealFilesAsImageMagickDoes) {
  for (const char* name : {"libpng/pngtest.png", "adwaita/camera-photo.png", "adwaita/system-shutdown.png"}) {
    SCOPED_TRACE(name);
    const fs::path path = PngCorpusDir() / name;
    PngReader reader(path.string());
    ASSERT_EQ(reader.Channels(), 4);
    const std::vector<uint8_t> rows = ReadAllRows(reader);
    reader.Finish();
    const testing::ToolResult reference =
        testing::RunTool("convert " + testing::ShellQuoted(path.string()) + " -depth 8 rgba:-");
    ASSERT_EQ(reference.status, 0);
    std::string bgra = reference.output;
    // Swaps red and blue in each 4-byte pixel so the reference matches the reader's BGRA order.
    for (size_t i = 0; i + 3 < bgra.size(); i += 4) std::swap(bgra[i], bgra[i + 2]);
    EXPECT_EQ(std::string(rows.begin(), rows.end()), bgra);
  }
}

}  // namespace
}  // namespace velto::test
