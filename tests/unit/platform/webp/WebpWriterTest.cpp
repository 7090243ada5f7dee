// Writing WebP files: what comes back through the reader and what libwebp's tools and exiftool
// find in them.

#include <gtest/gtest.h>

#include "platform/core/Streams.h"
#include "platform/webp/WebpInfo.h"
#include "platform/webp/WebpReader.h"
#include "platform/webp/WebpWriter.h"
#include "support/Tools.h"
#include "unit/platform/jpeg/ExifTestSupport.h"
#include "unit/platform/webp/WebpTestSupport.h"

namespace velto::test {
namespace {

using velto::testing::ShellQuoted;

// Wraps the encoded bytes in a memory stream and decodes every row, so the result comes back as
// Bgr24 or Bgra32 depending on the reader's Channels().
Dib ReadBack(const std::vector<uint8_t>& file) {
  WebpReader reader(std::make_unique<TMemoryStream>(file));
  return ReadAllRows(reader);
}

TEST(WriteWebp, LosslessGivesThePixelsBack) {
  for (DibFormat format : {DibFormat::Bgr24, DibFormat::Bgra32}) {
    const bool alpha = format == DibFormat::Bgra32;
    SCOPED_TRACE(alpha ? "with alpha" : "opaque");
    for (const Dib& picture : {Gradient(54, 13, format), Noise(37, 61, format, 3)}) {
      // The options go in order: kind, quality, lossless flag, metadata. The kind follows the
      // format, so only the Bgra32 pictures keep alpha. The flag is true, and the header check
      // below confirms that the file was coded lossless.
      const std::vector<uint8_t> file = EncodeWebp(picture, {alpha ? PixelKind::Rgba : PixelKind::Rgb, 50, true, {}});
      TMemoryStream stream(file);
      const std::optional<WebpHeader> header = ReadWebpHeader(stream);
      // ASSERT stops the test before an empty optional is dereferenced.
      ASSERT_TRUE(header);
      EXPECT_TRUE(header->info.lossless);
      // ComparePixels gives "" only on an exact match; otherwise the failure shows where the
      // pictures first differ.
      EXPECT_EQ(ComparePixels(ReadBack(file), picture), "");
    }
  }
}

TEST(WriteWebp, LossyFollowsTheQuality) {
  const Dib picture = Gradient(54, 13, DibFormat::Bgra32);
  std::vector<uint8_t> previous;
  for (int quality : {30, 60, 95}) {
    SCOPED_TRACE(quality);
    const std::vector<uint8_t> file = EncodeWebp(picture, {PixelKind::Rgba, quality, false, {}});
    TMemoryStream stream(file);
    EXPECT_FALSE(ReadWebpHeader(stream)->info.lossless);
    const Dib back = ReadBack(file);
    // Alpha is coded without loss in a lossy file; colours stay near.
    int alphaDifference = 0;
    // Bgra32 keeps alpha at byte 3 of each 4-byte pixel. XOR-ing each pair and OR-ing the results
    // leaves a non-zero value if any bit of any alpha differs.
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x) alphaDifference |= back.Row(y)[4 * x + 3] ^ picture.Row(y)[4 * x + 3];
    EXPECT_EQ(alphaDifference, 0);
    // The lossy colour error may be at most 24 at quality 95, and at most 64 at qualities 30 and
    // 60.
    EXPECT_LE(MaxDifference(back, picture), quality >= 90 ? 24 : 64);
    // A smooth picture this small codes to about the same bytes at any quality; detail does not.
    const std::vector<uint8_t> detail = EncodeWebp(Noise(54, 13, DibFormat::Bgr24, 5), {PixelKind::Rgb, quality, false, {}});
    // previous starts empty, so quality 30 passes at once. After that, the noise file must grow
    // strictly from 30 to 60 and from 60 to 95.
    EXPECT_GT(detail.size(), previous.size()) << "a higher quality takes more bytes";
    previous = detail;
  }
}

TEST(WriteWebp, KindDecidesWhetherAlphaIsKept) {
  const Dib translucent = Gradient(54, 13, DibFormat::Bgra32);
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "Rgba" : "Rgb");
    // Both files are lossless at quality 90, so the kind alone decides whether the translucent
    // alpha survives.
    const std::vector<uint8_t> file = EncodeWebp(translucent, {keep ? PixelKind::Rgba : PixelKind::Rgb, 90, true, {}});
    WebpReader reader(std::make_unique<TMemoryStream>(file));
    EXPECT_EQ(reader.Channels(), keep ? 4 : 3);
    EXPECT_EQ(reader.Info().kind, keep ? PixelKind::Rgba : PixelKind::Rgb);
  }
}

TEST(WriteWebp, MetadataTravelsAsChunks) {
  ExifBuilder builder;
  // Tags 0x0112 and 0x010F are the ones that exiftool reports below as Orientation and Make.
  builder.ifd0.push_back(builder.Short(0x0112, 8));
  builder.ifd0.push_back(builder.Ascii(0x010F, "Velto"));
  PictureMetadata metadata;
  metadata.exif = builder.Build();
  metadata.icc.assign(600, 0x33);
  const std::string xmp = "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF/></x:xmpmeta>";
  metadata.xmp.assign(xmp.begin(), xmp.end());
  const std::vector<uint8_t> file = EncodeWebp(Gradient(54, 13, DibFormat::Bgr24), {PixelKind::Rgb, 80, false, metadata, 0});

  TempDir scratch;
  WriteBytes(scratch.File("f.webp"), file);
  const std::string folder = ShellQuoted(scratch.Path().string());
  // The cd makes webpmux write each chunk's payload next to f.webp. The && chain stops at the
  // first failing tool, and RunShell then fails the test.
  RunShell("cd " + folder + " && webpmux -get exif f.webp -o exif.bin && webpmux -get icc f.webp -o icc.bin && "
      "webpmux -get xmp f.webp -o xmp.bin");
  EXPECT_EQ(ReadBytes(scratch.File("exif.bin")), metadata.exif);
  EXPECT_EQ(ReadBytes(scratch.File("icc.bin")), metadata.icc);
  EXPECT_EQ(ReadBytes(scratch.File("xmp.bin")), metadata.xmp);
  // -s3 prints bare values and -n keeps Orientation numeric, so the expected output is 8 rather
  // than its description.
  EXPECT_EQ(RunShell("exiftool -s3 -n -Orientation -Make " + ShellQuoted(scratch.File("f.webp"))), "8\nVelto\n");

  EXPECT_EQ(ReadWebpInfo(scratch.File("f.webp"))->orientation, 8);
  WebpReader reader(scratch.File("f.webp"));
  // Every row is read before Finish is called. Finish's metadata must equal what went in, byte for
  // byte.
  ReadAllRows(reader);
  EXPECT_EQ(reader.Finish(), metadata);
}

TEST(WriteWebp, EmptyMetadataAddsNoChunks) {
  const std::vector<uint8_t> file = EncodeWebp(Gradient(54, 13, DibFormat::Bgr24), {PixelKind::Rgb, 80, false, {}});
  // A simple file: RIFF, then the VP8 chunk at once.
  ASSERT_GT(file.size(), 16u);
  // Bytes 0..11 hold "RIFF", the size and "WEBP". A "VP8 " tag at 12 means there is no VP8X
  // header, so the file has no room for metadata chunks.
  EXPECT_EQ(std::string(file.begin() + 12, file.begin() + 16), "VP8 ");
}

}  // namespace
}  // namespace velto::test
