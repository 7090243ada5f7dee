// The TIFF writer: every kind and compression read back, the compression repeated or replaced,
// and the metadata carried through the file's own tags and Exif directory.

#include <gtest/gtest.h>
#include <tiffio.h>

#include <optional>

#include "platform/core/Streams.h"
#include "platform/metadata/ExifParser.h"
#include "platform/tiff/TiffCodec.h"
#include "support/TempDir.h"
#include "unit/platform/jpeg/ExifTestSupport.h"
#include "unit/platform/tiff/TiffFixtures.h"

namespace velto::test {
namespace {

using velto::testing::TempDir;

// A smooth picture, with an alpha above 0 everywhere when the format has one; grey pixels for a
// grey kind.
Dib Picture(PixelKind kind) {
  // Same 54 × 13 size as the reader's fixtures.
  Dib picture;
  picture.Allocate(54, 13, HasAlpha(kind) ? DibFormat::Bgra32 : DibFormat::Bgr24);
  const int channels = HasAlpha(kind) ? 4 : 3;
  const bool grey = kind == PixelKind::Grey || kind == PixelKind::GreyAlpha;
  for (int y = 0; y < 13; ++y)
    for (int x = 0; x < 54; ++x) {
      uint8_t* p = picture.Row(y) + x * channels;
      // Channel values are x·4 (up to 212), y·19 (up to 228) and x·2 + y·3 (up to 142), so none
      // wraps.
      p[0] = uint8_t(x * 4), p[1] = uint8_t(y * 19), p[2] = uint8_t(x * 2 + y * 3);
      // Grey kinds copy the middle channel into both of the others.
      if (grey) p[0] = p[2] = p[1];
      // Alpha runs from 1 at x 0 to 213 at x 53, never 0.
      if (channels == 4) p[3] = uint8_t(1 + x * 4);
    }
  return picture;
}

void Write(const Dib& pixels, const PictureWriteOptions& options, const std::string& path) {
  // The stream lives only for this call, so it is gone before the file is read back.
  TFileStream out(path, TFileMode::fmCreate);
  WriteTiff(pixels, options, out);
}

TEST(TiffWriter, EveryKindAndCompressionReadsBack) {
  struct Case {
    int compression;      // asked for
    int written;          // found in the file
    int tolerance;
  };
  // Each case pairs the compression asked for with the one the file must hold: 0, CCITT fax 4 and
  // old-style JPEG are written as Deflate, and JPEG may differ by up to 12.
  const Case compressions[] = {
      {COMPRESSION_NONE, COMPRESSION_NONE, 0},         {COMPRESSION_LZW, COMPRESSION_LZW, 0},
      {COMPRESSION_ADOBE_DEFLATE, COMPRESSION_ADOBE_DEFLATE, 0}, {COMPRESSION_PACKBITS, COMPRESSION_PACKBITS, 0},
      {COMPRESSION_JPEG, COMPRESSION_JPEG, 12},        {0, COMPRESSION_ADOBE_DEFLATE, 0},
      {COMPRESSION_CCITTFAX4, COMPRESSION_ADOBE_DEFLATE, 0}, {COMPRESSION_OJPEG, COMPRESSION_ADOBE_DEFLATE, 0},
  };
  TempDir scratch;
  for (const PixelKind kind : {PixelKind::Rgb, PixelKind::Rgba, PixelKind::Grey, PixelKind::GreyAlpha})
    for (const Case& c : compressions) {
      SCOPED_TRACE(::testing::Message() << "kind " << int(kind) << " compression " << c.compression);
      PictureWriteOptions options;
      options.kind = kind;
      options.compression = c.compression;
      options.quality = 95;
      const Dib picture = Picture(kind);
      Write(picture, options, scratch.File("w.tif"));
      const std::optional<PictureInfo> info = ReadTiffInfo(scratch.File("w.tif"));
      ASSERT_TRUE(info);
      EXPECT_EQ(info->kind, kind);
      EXPECT_EQ(info->compression, c.written);
      EXPECT_EQ(info->orientation, 1);
      // The read-back rows are compared with the source picture itself, not with computed rows.
      const int difference = MaxDifference(ReadTiffRows(scratch.File("w.tif")), picture);
      EXPECT_GE(difference, 0);
      EXPECT_LE(difference, c.tolerance);

      // The file is reopened with libtiff directly to read the predictor tag that the writer
      // chose.
      TIFF* tiff = TIFFOpen(scratch.File("w.tif").c_str(), "r");
      ASSERT_NE(tiff, nullptr);
      // Holds its initial value when the tag is absent, as TIFFGetField then leaves it unchanged.
      uint16_t predictor = PREDICTOR_NONE;
      TIFFGetField(tiff, TIFFTAG_PREDICTOR, &predictor);
      const bool differencing = c.written == COMPRESSION_LZW || c.written == COMPRESSION_ADOBE_DEFLATE;
      // Horizontal differencing is expected only with LZW and Deflate.
      EXPECT_EQ(predictor, differencing ? PREDICTOR_HORIZONTAL : PREDICTOR_NONE);
      TIFFClose(tiff);
    }
}

TEST(TiffWriter, CarriesTheProfileThePacketAndTheExif) {
  ExifBuilder builder;
  // Three directory-0 entries: two ASCII strings and a SHORT of 1, which the reader must give back
  // as orientation 1.
  builder.ifd0 = {builder.Ascii(0x010F, "Velto"), builder.Ascii(0x0110, "Camera 7"), builder.Short(0x0112, 1)};
  builder.exif = {builder.Rational(0x829A, 1, 250), builder.Short(0x8827, 400),
                  builder.Ascii(0x9003, "2026:12:13 10:11:12"), TiffField{0x9000, 7, 4, {'0', '2', '3', '2'}}};
  PictureWriteOptions options;
  options.metadata.exif = builder.Build();
  // Small arbitrary byte blocks, which must come back byte for byte.
  options.metadata.icc = {0, 0, 1, 4, 'a', 'b', 'c', 'd', 1, 2, 3};
  options.metadata.xmp = {'<', 'x', ':', 'x', 'm', 'p', 'm', 'e', 't', 'a', '/', '>'};
  TempDir scratch;
  Write(Picture(PixelKind::Rgb), options, scratch.File("m.tif"));

  TiffReader reader(scratch.File("m.tif"));
  // Finish returns the metadata the reader collected from the file's tags and Exif directory.
  const PictureMetadata& metadata = reader.Finish();
  EXPECT_EQ(metadata.icc, options.metadata.icc);
  EXPECT_EQ(metadata.xmp, options.metadata.xmp);
  const std::optional<exif::Layout> layout = exif::Parse(metadata.exif);
  ASSERT_TRUE(layout);
  ASSERT_TRUE(layout->exif);
  EXPECT_EQ(metadata.Orientation(), 1);
  const std::vector<uint8_t>& block = metadata.exif;
  // Values in the rebuilt block are read in the byte order its header declares.
  const exif::ByteOrder order(layout->bigEndian);
  const auto text = [&](const exif::Directory& directory, uint16_t tag) {
    const exif::Entry* entry = directory.Find(tag);
    // Reads a NUL-terminated string at the entry's value offset; a missing tag gives "none".
    return entry ? std::string(reinterpret_cast<const char*>(block.data() + entry->valueOffset)) : std::string("none");
  };
  EXPECT_EQ(text(layout->ifd0, 0x010F), "Velto");
  EXPECT_EQ(text(layout->ifd0, 0x0110), "Camera 7");
  EXPECT_EQ(text(*layout->exif, 0x9003), "2026:12:13 10:11:12");
  const exif::Entry* exposure = layout->exif->Find(0x829A);
  ASSERT_NE(exposure, nullptr);
  // The library holds a rational as a float.
  EXPECT_NEAR(double(order.Get32(block, exposure->valueOffset)) / order.Get32(block, exposure->valueOffset + 4),
              1.0 / 250, 1e-9);
  const exif::Entry* iso = layout->exif->Find(0x8827);
  ASSERT_NE(iso, nullptr);
  EXPECT_EQ(order.Get16(block, iso->valueOffset), 400);
  const exif::Entry* version = layout->exif->Find(0x9000);
  ASSERT_NE(version, nullptr);
  // Four bytes are compared because the value has no terminating NUL.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.data() + version->valueOffset), 4), "0232");

  // The library's own tool finds the same directory.
  const std::string listing = [&] {
    std::string out;
    // stderr is merged into the pipe so any library warning appears in the listing printed on
    // failure.
    FILE* pipe = ::popen(("tiffinfo " + scratch.File("m.tif") + " 2>&1").c_str(), "r");
    for (char chunk[256]; pipe && std::fgets(chunk, sizeof chunk, pipe);) out += chunk;
    if (pipe) ::pclose(pipe);
    return out;
  }();
  // The tag names in tiffinfo's output show that the file's own directory points to an Exif
  // directory, and that it gives the value of tag 0x010F under the name Make.
  EXPECT_NE(listing.find("EXIFIFDOffset"), std::string::npos) << listing;
  EXPECT_NE(listing.find("Make: Velto"), std::string::npos) << listing;
}

}  // namespace
}  // namespace velto::test
