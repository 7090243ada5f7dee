// Pictures turned upright by their EXIF Orientation: the pixel transform itself, the eight
// orientation fixtures decoded through TJPEGImage with UseMetadata on, and that with it off, or
// without a usable tag, nothing differs from before.

#include <gtest/gtest.h>

#include <string>

#include "ExifTestSupport.h"
#include "JpegTestSupport.h"
#include "platform/core/Streams.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Picture.h"
#include "platform/jpeg/JPEGImage.h"
#include "platform/jpeg/Orientation.h"
#include "platform/metadata/ExifParser.h"
#include "support/Tools.h"

namespace velto::test {
namespace {

namespace fs = std::filesystem;
using testing::RunTool;
using testing::ShellQuoted;

// ---- The transform on rows

// A stored picture whose pixels are letters, one byte each (or three equal bytes), laid out as
// rows of text; the upright result is compared as text too.
Dib LetterDib(const std::vector<std::string>& rows, DibFormat format) {
  Dib dib;
  dib.Allocate(int(rows[0].size()), int(rows.size()), format);
  const size_t bytes = format == DibFormat::Bgr24 ? 3 : 1;
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x)
      for (size_t c = 0; c < bytes; ++c) dib.Row(int(y))[bytes * x + c] = uint8_t(rows[y][x]);
  return dib;
}

std::vector<std::string> Letters(const Dib& dib) {
  const size_t bytes = dib.format == DibFormat::Bgr24 ? 3 : 1;
  std::vector<std::string> rows;
  for (int y = 0; y < dib.height; ++y) {
    std::string row;
    for (int x = 0; x < dib.width; ++x) {
      const uint8_t* pixel = dib.Row(y) + bytes * size_t(x);
      row += std::all_of(pixel, pixel + bytes, [&](uint8_t b) { return b == pixel[0]; }) ? char(pixel[0]) : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(UprightDib, TurnsAndMirrorsAsEachOrientationSays) {
  // Stored:  abc      For 6 the stored top row is shown down the right-hand side (a turn to
  //          def      the right); for 8 down the left-hand side read from the bottom.
  const std::vector<std::string> expected[] = {
      {},
      {"abc", "def"},
      {"cba", "fed"},
      {"fed", "cba"},
      {"def", "abc"},
      {"ad", "be", "cf"},
      {"da", "eb", "fc"},
      {"fc", "eb", "da"},
      {"cf", "be", "ad"},
  };
  for (const DibFormat format : {DibFormat::Bgr24, DibFormat::Bits8}) {
    Dib stored = LetterDib({"abc", "def"}, format);
    if (format == DibFormat::Bits8) stored.colorTable.assign(256, RGBQuad{1, 2, 3, 0});
    for (int orientation = 1; orientation <= 8; ++orientation) {
      SCOPED_TRACE("orientation " + std::to_string(orientation) +
                   (format == DibFormat::Bits8 ? ", 8 bits" : ", 24 bits"));
      const Dib upright = UprightDib(stored, orientation);
      EXPECT_EQ(upright.format, format);
      EXPECT_EQ(upright.colorTable, stored.colorTable);
      EXPECT_EQ(Letters(upright), expected[orientation]);
    }
  }
}

// ---- The fixtures

fs::path Fixture(int orientation) {
  return fs::path(VELTO_TEST_DATA_DIR) / "orientation" / ("orientation-" + std::to_string(orientation) + ".jpg");
}

// What ImageMagick does to show a stored picture upright, for each tag.
const char* const kImageMagickUpright[] = {"",           "",           "-flop",       "-rotate 180", "-flip",
                                           "-transpose", "-rotate 90", "-transverse", "-rotate 270"};

// djpeg's decode at TJPEGImage's settings, turned upright by ImageMagick: the exact pixels the
// upright decode must give, both steps being made elsewhere.
RgbImage ReferenceUpright(int orientation, const TempDir& scratch) {
  const fs::path stored = scratch.Path() / "stored.ppm";
  const fs::path upright = scratch.Path() / "upright.ppm";
  const std::string command = "djpeg -dct float -pnm -outfile " + ShellQuoted(stored.string()) + " " +
                              ShellQuoted(Fixture(orientation).string()) + " && convert " +
                              ShellQuoted(stored.string()) + " " + kImageMagickUpright[orientation] + " " +
                              ShellQuoted(upright.string());
  EXPECT_EQ(RunTool(command).status, 0) << command;
  return ReadPnm(upright);
}

// The largest difference of any channel, or 255 when the sizes differ.
int MaxDifference(const RgbImage& a, const RgbImage& b) {
  if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size()) return 255;
  int most = 0;
  for (size_t i = 0; i < a.rgb.size(); ++i) most = std::max(most, std::abs(int(a.rgb[i]) - int(b.rgb[i])));
  return most;
}

// The four quadrants of the upright fixture, sampled at their middles (x, y in 56 x 24).
void ExpectUprightQuadrants(const RgbImage& image) {
  struct Sample {
    int x, y;
    uint8_t r, g, b;
    const char* name;
  };
  const Sample samples[] = {{12, 6, 220, 40, 40, "red, top left"},
                            {44, 6, 40, 180, 60, "green, top right"},
                            {12, 20, 40, 60, 200, "blue, bottom left"},
                            {44, 20, 230, 210, 40, "yellow, bottom right"}};
  ASSERT_EQ(image.width, 56);
  ASSERT_EQ(image.height, 24);
  for (const Sample& s : samples) {
    const uint8_t* p = &image.rgb[3 * (size_t(s.y) * 56 + size_t(s.x))];
    EXPECT_NEAR(p[0], s.r, 12) << s.name;
    EXPECT_NEAR(p[1], s.g, 12) << s.name;
    EXPECT_NEAR(p[2], s.b, 12) << s.name;
  }
}

class Orientations : public ::testing::TestWithParam<int> {};
INSTANTIATE_TEST_SUITE_P(Exif, Orientations, ::testing::Range(1, 9),
                         [](const auto& info) { return "Orientation" + std::to_string(info.param); });

TEST_P(Orientations, DecodeUprightWithTheSwitchOn) {
  const int orientation = GetParam();
  TJPEGImage image;
  image.SetUseMetadata(true);
  image.LoadFromFile(Fixture(orientation).string());
  EXPECT_EQ(image.Orientation(), orientation);
  EXPECT_EQ(image.Width(), 56) << "before decoding";
  EXPECT_EQ(image.Height(), 24) << "before decoding";

  const RgbImage upright = RenderRgb(image.Bitmap());
  TempDir scratch;
  EXPECT_EQ(CompareRgb(upright, ReferenceUpright(orientation, scratch)), "");
  ExpectUprightQuadrants(upright);

  // Every fixture shows the same picture; they differ only by how JPEG coded the turned blocks.
  TJPEGImage plain;
  plain.LoadFromFile(Fixture(1).string());
  EXPECT_LE(MaxDifference(upright, RenderRgb(plain.Bitmap())), 6);
}

// The fast grade and the preview draw the image; the quality grade takes its Bitmap (above).
TEST_P(Orientations, DrawingPaintsTheUprightPicture) {
  TJPEGImage image;
  image.SetUseMetadata(true);
  image.LoadFromFile(Fixture(GetParam()).string());
  TBitmap half;
  half.SetWidth(image.Width() / 2);
  half.SetHeight(image.Height() / 2);
  half.Canvas().StretchDraw(half.Canvas().ClipRect(), image);

  TJPEGImage reference;
  reference.LoadFromFile(Fixture(1).string());
  TBitmap expected;
  expected.SetWidth(28);
  expected.SetHeight(12);
  expected.Canvas().StretchDraw(expected.Canvas().ClipRect(), reference);
  EXPECT_LE(MaxDifference(RenderRgb(half), RenderRgb(expected)), 6);
}

// A view of the upright 56 x 24 picture asks for upright pixels: 14 x 6 is a quarter of it, 6 x 14
// needs the whole; the reduced decode is turned upright as well.
TEST_P(Orientations, ScaleCoveringCountsTheUprightSides) {
  TJPEGImage image;
  image.SetUseMetadata(true);
  image.LoadFromFile(Fixture(GetParam()).string());
  EXPECT_EQ(image.ScaleCovering(6, 14), jsFullSize);
  EXPECT_EQ(image.ScaleCovering(14, 6), jsQuarter);
  image.SetScale(jsQuarter);

  TJPEGImage reference;
  reference.SetScale(jsQuarter);
  reference.LoadFromFile(Fixture(1).string());
  EXPECT_LE(MaxDifference(RenderRgb(image.Bitmap()), RenderRgb(reference.Bitmap())), 6);
}

TEST_P(Orientations, WithTheSwitchOffTheStoredPictureIsDecodedAsBefore) {
  const int orientation = GetParam();
  TJPEGImage image;
  image.LoadFromFile(Fixture(orientation).string());
  EXPECT_EQ(image.Orientation(), 1);
  EXPECT_TRUE(image.Metadata().Empty());
  const bool swapped = orientation >= 5;
  EXPECT_EQ(image.Width(), swapped ? 24 : 56);
  EXPECT_NE(image.RowReader(), nullptr);
  TempDir scratch;
  EXPECT_EQ(CompareRgb(RenderRgb(image.Bitmap()), DecodeWithDjpeg(Fixture(orientation), "-dct float", scratch)), "");
}

TEST_P(Orientations, GreyDecodesAreTurnedToo) {
  TJPEGImage image;
  image.SetUseMetadata(true);
  image.SetGrayscale(true);
  image.LoadFromFile(Fixture(GetParam()).string());
  const TBitmap& bitmap = image.Bitmap();
  EXPECT_EQ(bitmap.PixelFormat(), pf8bit);
  TJPEGImage reference;
  reference.SetGrayscale(true);
  reference.LoadFromFile(Fixture(1).string());
  EXPECT_LE(MaxDifference(RenderRgb(bitmap), RenderRgb(reference.Bitmap())), 6);
}

TEST(JpegOrientation, RowReaderIsOnlyOfferedForPicturesStoredUpright) {
  TJPEGImage turned;
  turned.SetUseMetadata(true);
  turned.LoadFromFile(Fixture(6).string());
  EXPECT_EQ(turned.RowReader(), nullptr);
  TJPEGImage upright;
  upright.SetUseMetadata(true);
  upright.LoadFromFile(Fixture(1).string());
  EXPECT_NE(upright.RowReader(), nullptr);
}

TEST(JpegOrientation, SwitchingAfterLoadingTurnsThePictureOrLeavesItStored) {
  TJPEGImage image;
  image.SetUseMetadata(true);
  image.LoadFromFile(Fixture(8).string());
  EXPECT_EQ(image.Bitmap().Width(), 56);
  image.SetUseMetadata(false);
  EXPECT_EQ(image.Width(), 24);
  EXPECT_EQ(image.Bitmap().Width(), 24);
  image.SetUseMetadata(true);
  EXPECT_EQ(image.Bitmap().Width(), 56);
}

TEST(JpegOrientation, PicturesOpenedThroughTPictureFollowTheRegistration) {
  for (const bool useMetadata : {true, false}) {
    RegisterJPEGImage(useMetadata);
    TPicture picture;
    picture.LoadFromFile(Fixture(6).string());
    ASSERT_NE(picture.Graphic(), nullptr);
    EXPECT_EQ(picture.Graphic()->Width(), useMetadata ? 56 : 24);
  }
}

// ---- No tag, tag 1, unreadable tag: as before

std::vector<uint8_t> Encoded(TJPEGImage& image) {
  image.DIBNeeded();
  image.Compress();
  TMemoryStream stream;
  image.SaveToStream(stream);
  return stream.Bytes();
}

std::vector<uint8_t> EncodedFrom(const std::vector<uint8_t>& file, bool useMetadata) {
  TJPEGImage image;
  image.SetUseMetadata(useMetadata);
  TBytesStream stream(file.data(), int64_t(file.size()));
  image.LoadFromStream(stream);
  return Encoded(image);
}

// The file with every APP1 segment before the first scan taken out.
std::vector<uint8_t> WithoutApp1(const std::vector<uint8_t>& jpeg) {
  std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
  size_t at = 2;
  while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != 0xDA) {
    const size_t length = size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
    if (jpeg[at + 1] != 0xE1) out.insert(out.end(), jpeg.begin() + long(at), jpeg.begin() + long(at + 2 + length));
    at += 2 + length;
  }
  out.insert(out.end(), jpeg.begin() + long(at), jpeg.end());
  return out;
}

std::vector<uint8_t> WithApp1AfterSoi(const std::vector<uint8_t>& jpeg, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> out = {0xFF, 0xD8, 0xFF, 0xE1, uint8_t((payload.size() + 2) >> 8), uint8_t(payload.size() + 2)};
  out.insert(out.end(), payload.begin(), payload.end());
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

TEST(JpegOrientation, AFileWithoutMetadataGivesTheSameBytesWithTheSwitchOn) {
  const std::vector<uint8_t> file = ReadBytes(JpegCorpusDir() / "generated" / "baseline_420_q89.jpg");
  EXPECT_EQ(EncodedFrom(file, true), EncodedFrom(file, false));
}

TEST(JpegOrientation, TagOneChangesNoPixelAndAddsOnlyTheExifSegment) {
  const std::vector<uint8_t> file = ReadBytes(Fixture(1));
  const std::vector<uint8_t> on = EncodedFrom(file, true);
  const std::vector<uint8_t> off = EncodedFrom(file, false);
  EXPECT_NE(on, off);
  EXPECT_EQ(WithoutApp1(on), off);
}

TEST(JpegOrientation, AnUnreadableExifBlockResizesAsIfThereWereNone) {
  const std::vector<uint8_t> plain = ReadBytes(JpegCorpusDir() / "generated" / "baseline_444_q89.jpg");
  const std::vector<uint8_t> expected = EncodedFrom(plain, true);

  ExifBuilder builder = CameraExif(false, 6);
  const std::vector<uint8_t> good = builder.Build();
  std::vector<uint8_t> looping = good;
  looping[builder.EntryOf(builder.ifd0At, exif::kTagExifIfd) + 8] = uint8_t(builder.ifd0At);
  std::vector<uint8_t> truncated(good.begin(), good.begin() + long(builder.ifd0At + 40));
  const std::vector<uint8_t> header = {'E', 'x', 'i', 'f', 0, 0};

  for (const auto& [name, block] : {std::pair{"looping", looping}, std::pair{"truncated", truncated}}) {
    SCOPED_TRACE(name);
    std::vector<uint8_t> payload = header;
    payload.insert(payload.end(), block.begin(), block.end());
    const std::vector<uint8_t> hostile = WithApp1AfterSoi(plain, payload);
    TJPEGImage image;
    image.SetUseMetadata(true);
    TBytesStream stream(hostile.data(), int64_t(hostile.size()));
    image.LoadFromStream(stream);
    EXPECT_EQ(image.Orientation(), 1);
    EXPECT_EQ(Encoded(image), expected);
  }
}

}  // namespace
}  // namespace velto::test
