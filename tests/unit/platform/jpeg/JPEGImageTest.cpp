// TJPEGImage: what loading keeps, what decoding gives under each setting (djpeg at the same
// settings is the reference), what compressing writes, and how assignment moves pictures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

#include "JpegTestSupport.h"
#include "platform/core/Streams.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Picture.h"
#include "platform/jpeg/JPEGImage.h"

namespace velto::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kJpegFileDescription = "JPEG图像文件";

fs::path Generated(const char* name) { return JpegCorpusDir() / "generated" / name; }

std::vector<uint8_t> SaveToBytes(TJPEGImage& image) {
  TMemoryStream stream;
  image.SaveToStream(stream);
  return stream.Bytes();
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  TMemoryStream stream(bytes);
  stream.SaveToFile(path.string());
}

// 54 x 13 (odd, not square, not a multiple of the 16-pixel block): smooth gradients with mild
// noise, so that the quality setting shows in the file size.
std::unique_ptr<TBitmap> MakeFixture() {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetPixelFormat(pf24bit);
  bitmap->SetSize(54, 13);
  uint32_t seed = 12345;
  for (int y = 0; y < bitmap->Height(); ++y) {
    uint8_t* row = bitmap->ScanLine(y);
    for (int x = 0; x < bitmap->Width(); ++x) {
      seed = seed * 1103515245u + 12345u;
      const int noise = static_cast<int>((seed >> 16) % 9) - 4;
      row[3 * x + 0] = static_cast<uint8_t>(std::clamp(40 + 3 * x + noise, 0, 255));
      row[3 * x + 1] = static_cast<uint8_t>(std::clamp(200 - 10 * y + noise, 0, 255));
      row[3 * x + 2] = static_cast<uint8_t>(std::clamp(90 + 2 * x + 5 * y + noise, 0, 255));
    }
  }
  return bitmap;
}

double MeanAbsoluteDifference(const RgbImage& a, const RgbImage& b) {
  if (a.rgb.size() != b.rgb.size() || a.rgb.empty()) return 1e9;
  double sum = 0;
  for (size_t i = 0; i < a.rgb.size(); ++i) sum += std::abs(int(a.rgb[i]) - int(b.rgb[i]));
  return sum / static_cast<double>(a.rgb.size());
}

TEST(TJPEGImage, CreationDefaults) {
  const TJPEGImage image;
  EXPECT_EQ(image.CompressionQuality(), 90);
  EXPECT_FALSE(image.Grayscale());
  EXPECT_EQ(image.Performance(), jpBestQuality);
  EXPECT_EQ(image.PixelFormat(), jf24Bit);
  EXPECT_FALSE(image.ProgressiveEncoding());
  EXPECT_FALSE(image.ProgressiveDisplay());
  EXPECT_EQ(image.Scale(), jsFullSize);
  EXPECT_TRUE(image.Smoothing());
  EXPECT_TRUE(image.Empty());
  EXPECT_EQ(image.Width(), 0);
  EXPECT_EQ(image.Height(), 0);
}

TEST(TJPEGImage, LoadReadsSizeAndScanStructureFromTheHeader) {
  struct Case {
    const char* file;
    int width, height;
    bool progressive;
  };
  // One image for all rows: each load replaces what the one before set.
  const Case cases[] = {
      {"progressive_420_q89.jpg", 227, 149, true},    {"baseline_420_q89.jpg", 227, 149, false},
      {"arithmetic_progressive.jpg", 227, 149, true}, {"grayscale_q89.jpg", 227, 149, false},
      {"progressive_grayscale.jpg", 227, 149, true},  {"bad_huge_dimensions_65500.jpg", 65500, 65500, false},
  };
  TJPEGImage image;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    image.LoadFromFile(Generated(c.file).string());
    EXPECT_EQ(image.Width(), c.width);
    EXPECT_EQ(image.Height(), c.height);
    EXPECT_EQ(image.ProgressiveEncoding(), c.progressive);
    EXPECT_FALSE(image.Empty());
  }
}

TEST(TJPEGImage, SaveWithoutDecodeWritesTheLoadedBytes) {
  // Trailing bytes after the end marker show that nothing was re-encoded or trimmed.
  const fs::path source = Generated("trailing_garbage_after_eoi.jpg");
  const std::vector<uint8_t> original = ReadBytes(source);
  TempDir scratch;

  TJPEGImage fromFile;
  fromFile.LoadFromFile(source.string());
  fromFile.SetCompressionQuality(10);
  fromFile.SaveToFile((scratch.Path() / "copy.jpg").string());
  EXPECT_EQ(ReadBytes(scratch.Path() / "copy.jpg"), original);

  // From a stream, loading takes what follows the current position.
  std::vector<uint8_t> prefixed = {1, 2, 3, 4, 5};
  prefixed.insert(prefixed.end(), original.begin(), original.end());
  TMemoryStream stream(prefixed);
  stream.SetPosition(5);
  TJPEGImage fromStream;
  fromStream.LoadFromStream(stream);
  EXPECT_EQ(SaveToBytes(fromStream), original);
}

TEST(TJPEGImage, FailedLoadKeepsThePreviousPicture) {
  TJPEGImage image;
  image.LoadFromFile(Generated("baseline_420_q89.jpg").string());
  EXPECT_THROW(image.LoadFromFile(Generated("bad_missing_soi.jpg").string()), EJPEG);
  EXPECT_EQ(image.Width(), 227);
  EXPECT_EQ(SaveToBytes(image), ReadBytes(Generated("baseline_420_q89.jpg")));
}

// A memory stream that counts the bytes read from it.
class CountingStream : public TMemoryStream {
 public:
  using TMemoryStream::TMemoryStream;
  int64_t Read(void* buffer, int64_t count) override {
    const int64_t got = TMemoryStream::Read(buffer, count);
    bytesRead += std::max<int64_t>(got, 0);
    return got;
  }
  int64_t bytesRead = 0;
};

// Loading tries the header on the first 64 KiB before reading the rest: 8 MiB that are no JPEG
// fail with the whole file's error after them, and a header beyond them is read on.
TEST(TJPEGImage, LoadRefusesALargeNonJpegAfterItsFirstBytes) {
  const std::unique_ptr<TBitmap> fixture = MakeFixture();
  TJPEGImage small;
  small.Assign(fixture.get());
  const std::vector<uint8_t> jpeg = SaveToBytes(small);
  std::vector<uint8_t> behindComments = {0xFF, 0xD8};
  for (int i = 0; i < 4; ++i) {
    const std::vector<uint8_t> comment = {0xFF, 0xFE, 0xFF, 0xFF};
    behindComments.insert(behindComments.end(), comment.begin(), comment.end());
    behindComments.resize(behindComments.size() + 0xFFFD, 'x');
  }
  behindComments.insert(behindComments.end(), jpeg.begin() + 2, jpeg.end());

  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* error;    // empty: loads
    int64_t mostRead;     // bytes
  } cases[] = {
      {"8 MiB of zeros", std::vector<uint8_t>(8 << 20), "JPEG 错误 #53", 64 * 1024},
      {"frame behind 256 KiB of comments", behindComments, "", int64_t(behindComments.size()) + 64 * 1024},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CountingStream stream(c.bytes);
    TJPEGImage image;
    try {
      image.LoadFromStream(stream);
      EXPECT_STREQ(c.error, "");
      EXPECT_EQ(image.Width(), 54);
    } catch (const EJPEG& e) {
      EXPECT_EQ(e.Message(), c.error);
    }
    EXPECT_LE(stream.bytesRead, c.mostRead);
  }
}

struct DecodeCase {
  const char* name;
  const char* file;
  std::function<void(TJPEGImage&)> setup;
  const char* djpegOptions;  // the same decode through djpeg
  TPixelFormat format;
  int width, height;
};

void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.name; }

class DecodeSettings : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeSettings, MatchDjpeg) {
  const DecodeCase& c = GetParam();
  TJPEGImage image;
  image.LoadFromFile(Generated(c.file).string());
  c.setup(image);
  EXPECT_EQ(image.Width(), c.width) << "before decoding";
  EXPECT_EQ(image.Height(), c.height) << "before decoding";
  const TBitmap& bitmap = image.Bitmap();
  EXPECT_EQ(bitmap.PixelFormat(), c.format);
  TempDir scratch;
  EXPECT_EQ(CompareRgb(RenderRgb(bitmap), DecodeWithDjpeg(Generated(c.file), c.djpegOptions, scratch)), "");
}

const DecodeCase kDecodeCases[] = {
    {"Default", "baseline_420_q89.jpg", [](TJPEGImage&) {}, "-dct float", pf24bit, 227, 149},
    {"Progressive", "progressive_420_q89.jpg", [](TJPEGImage&) {}, "-dct float", pf24bit, 227, 149},
    {"Grayscale", "baseline_420_q89.jpg", [](TJPEGImage& i) { i.SetGrayscale(true); },
     "-dct float -grayscale -colors 236", pf8bit, 227, 149},
    {"GreyFile", "grayscale_q89.jpg", [](TJPEGImage&) {}, "-dct float -colors 236", pf8bit, 227, 149},
    {"EightBit", "baseline_420_q89.jpg", [](TJPEGImage& i) { i.SetPixelFormat(jf8Bit); }, "-dct float -colors 236",
     pf8bit, 227, 149},
    {"Half", "baseline_420_q89.jpg", [](TJPEGImage& i) { i.SetScale(jsHalf); }, "-dct float -scale 1/2", pf24bit, 114,
     75},
    {"Eighth", "baseline_444_q89.jpg", [](TJPEGImage& i) { i.SetScale(jsEighth); }, "-dct float -scale 1/8", pf24bit,
     29, 19},
    {"BestSpeed", "baseline_420_q89.jpg", [](TJPEGImage& i) { i.SetPerformance(jpBestSpeed); }, "-dct fast -nosmooth",
     pf24bit, 227, 149},
    {"BestSpeedEightBit", "baseline_420_q89.jpg",
     [](TJPEGImage& i) {
       i.SetPerformance(jpBestSpeed);
       i.SetPixelFormat(jf8Bit);
     },
     "-dct fast -nosmooth -colors 236 -onepass -dither ordered", pf8bit, 227, 149},
};

INSTANTIATE_TEST_SUITE_P(TJPEGImage, DecodeSettings, ::testing::ValuesIn(kDecodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The covering scale of the 227 x 149 picture, whose reductions decode to 114 x 75, 57 x 38 and
// 29 x 19: the decode at the chosen scale holds the asked size, the next reduction would not.
TEST(TJPEGImage, ScaleCoveringIsTheLargestReductionHoldingTheSize) {
  struct Case {
    int width, height;
    TJPEGScale scale;
  };
  const Case cases[] = {{1, 1, jsEighth},      {29, 19, jsEighth},     {30, 19, jsQuarter},   {29, 20, jsQuarter},
                        {57, 38, jsQuarter},   {58, 38, jsHalf},       {114, 75, jsHalf},     {115, 75, jsFullSize},
                        {114, 76, jsFullSize}, {227, 149, jsFullSize}, {500, 400, jsFullSize}};
  TJPEGImage image;
  image.LoadFromFile(Generated("baseline_420_q89.jpg").string());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const TJPEGScale scale = image.ScaleCovering(c.width, c.height);
    EXPECT_EQ(scale, c.scale);
    image.SetScale(scale);
    if (scale != jsFullSize) {
      EXPECT_GE(image.Bitmap().Width(), c.width);
      EXPECT_GE(image.Bitmap().Height(), c.height);
    }
    if (scale != jsEighth) {
      image.SetScale(static_cast<TJPEGScale>(scale + 1));
      EXPECT_TRUE(image.Bitmap().Width() < c.width || image.Bitmap().Height() < c.height);
    }
  }
  // A picture that is only an assigned bitmap has nothing to decode at another scale.
  TJPEGImage assigned;
  assigned.Assign(MakeFixture().get());
  EXPECT_EQ(assigned.ScaleCovering(1, 1), jsFullSize);
}

// Grey output always has the full map of 236 evenly spread levels, from black to white; colour
// output has at most 236 colours, chosen from the picture.
TEST(TJPEGImage, IndexedOutputPalettes) {
  TJPEGImage grey;
  grey.LoadFromFile(Generated("grayscale_q89.jpg").string());
  const std::vector<RGBQuad>& levels = grey.Bitmap().ColorTable();
  ASSERT_EQ(levels.size(), 236u);
  EXPECT_EQ(levels.front().rgbRed, 0);
  EXPECT_EQ(levels.back().rgbRed, 255);
  for (size_t i = 0; i < levels.size(); ++i) {
    ASSERT_TRUE(levels[i].rgbRed == levels[i].rgbGreen && levels[i].rgbRed == levels[i].rgbBlue) << i;
    if (i > 0) {
      ASSERT_GT(levels[i].rgbRed, levels[i - 1].rgbRed) << i;
    }
  }

  TJPEGImage colour;
  colour.LoadFromFile(Generated("baseline_420_q89.jpg").string());
  colour.SetPixelFormat(jf8Bit);
  const std::vector<RGBQuad>& colours = colour.Bitmap().ColorTable();
  EXPECT_LE(colours.size(), 236u);
  EXPECT_GT(colours.size(), 200u) << "a photograph fills most of the map";
  EXPECT_EQ(colour.Palette()->palPalEntry.size(), colours.size());
}

TEST(TJPEGImage, ChangingGrayscaleDropsTheDecodedBitmap) {
  TJPEGImage image;
  image.LoadFromFile(Generated("baseline_420_q89.jpg").string());
  EXPECT_EQ(image.Bitmap().PixelFormat(), pf24bit);
  image.SetGrayscale(true);
  EXPECT_EQ(image.Bitmap().PixelFormat(), pf8bit);
  image.SetGrayscale(false);
  EXPECT_EQ(image.Bitmap().PixelFormat(), pf24bit);
}

TEST(TJPEGImage, SmoothingChangesEarlyProgressiveScans) {
  // Only the first three scans: coefficients are missing, which block smoothing estimates.
  const fs::path file = Generated("progressive_first_3_scans_only.jpg");
  TJPEGImage smooth, plain;
  smooth.LoadFromFile(file.string());
  plain.LoadFromFile(file.string());
  plain.SetSmoothing(false);
  EXPECT_NE(CompareRgb(RenderRgb(smooth.Bitmap()), RenderRgb(plain.Bitmap())), "");
}

TEST(TJPEGImage, CmykFileCannotBeDecodedToGrey) {
  // libjpeg turns CMYK into nothing but CMYK; the 24-bit path converts it itself (see the
  // corpus test), a grey decode is the library's conversion error.
  TJPEGImage image;
  image.LoadFromFile(Generated("ycck_adobe_im.jpg").string());
  image.SetGrayscale(true);
  try {
    image.DIBNeeded();
    ADD_FAILURE() << "decoded";
  } catch (const EJPEG& e) {
    EXPECT_EQ(e.LibraryMessage(), "Unsupported color conversion request");
  }
}

struct RecompressCase {
  const char* file;
  bool grayscale;
  int marker;      // SOF of the result
  int components;  // of the result
};

// Decode, compress again, save: the output keeps the source's progressive setting, is
// otherwise baseline, and has one component with Grayscale.
TEST(TJPEGImage, RecompressKeepsTheProgressiveSetting) {
  const RecompressCase cases[] = {
      {"progressive_420_q89.jpg", false, 0xC2, 3},
      {"progressive_420_q89.jpg", true, 0xC2, 1},
      {"baseline_420_q89.jpg", false, 0xC0, 3},
      {"arithmetic_420_q89.jpg", true, 0xC0, 1},
  };
  for (const RecompressCase& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.grayscale ? " grey" : " colour"));
    TJPEGImage image;
    image.LoadFromFile(Generated(c.file).string());
    image.SetGrayscale(c.grayscale);
    image.DIBNeeded();
    image.SetCompressionQuality(100);
    image.Compress();
    const std::vector<uint8_t> saved = SaveToBytes(image);
    EXPECT_NE(saved, ReadBytes(Generated(c.file)));
    const FrameInfo frame = ReadFrame(saved);
    EXPECT_EQ(frame.marker, c.marker);
    EXPECT_EQ(frame.components, c.components);
    EXPECT_EQ(frame.width, 227);
    EXPECT_EQ(frame.height, 149);

    TJPEGImage reloaded;
    TMemoryStream stream(saved);
    reloaded.LoadFromStream(stream);
    EXPECT_EQ(reloaded.ProgressiveEncoding(), c.marker == 0xC2);
  }
}

// The small fixture encoded progressive, its frame header declaring side x side pixels, and
// padded with comment segments to at least fileBytes.
std::vector<uint8_t> ProgressiveDeclaring(int side, size_t fileBytes) {
  const std::unique_ptr<TBitmap> fixture = MakeFixture();
  TJPEGImage image;
  image.Assign(fixture.get());
  image.SetProgressiveEncoding(true);
  std::vector<uint8_t> bytes = SaveToBytes(image);
  const std::vector<uint8_t> sofMarker = {0xFF, 0xC2};
  const auto sof = std::search(bytes.begin(), bytes.end(), sofMarker.begin(), sofMarker.end());
  EXPECT_NE(sof, bytes.end());
  for (const int at : {5, 7}) {
    sof[at] = static_cast<uint8_t>(side >> 8);
    sof[at + 1] = static_cast<uint8_t>(side);
  }
  while (bytes.size() < fileBytes) {
    std::vector<uint8_t> comment = {0xFF, 0xFE, 0xFF, 0xFF};
    comment.resize(2 + 0xFFFF, 'x');
    bytes.insert(bytes.begin() + 2, comment.begin(), comment.end());
  }
  return bytes;
}

// A progressive file is decoded through coefficient buffers for its whole picture: past 128 MiB
// of them it must have a byte for every 8 blocks, or it fails with the out-of-memory message
// naming them before they are taken, decoded whole or a strip at a time.
TEST(TJPEGImage, MultiScanBuffersAreBoundedByTheFileSize) {
  const struct {
    int side;
    size_t fileBytes;
    uint64_t refusedBytes;  // 0: the decode starts
  } cases[] = {
      // 4:2:0, so 1.5 blocks for every 64 pixels, each of 128 bytes.
      {16384, 0, 805306368},
      {6704, 0, 134830848},       // 1053366 blocks, just past 128 MiB
      {6704, 131671, 0},          // a byte for every 8 of them
      {4096, 0, 0},               // 48 MiB of buffers, allowed to any file
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.side << " x " << c.side << " in " << c.fileBytes << " bytes");
    const std::vector<uint8_t> bytes = ProgressiveDeclaring(c.side, c.fileBytes);
    TJPEGImage image;
    TMemoryStream stream(bytes);
    image.LoadFromStream(stream);
    ASSERT_EQ(image.Width(), c.side);
    if (c.refusedBytes == 0) {
      EXPECT_TRUE(image.RowReader());
      continue;
    }
    const std::string message = "内存不足，无法分配 " + std::to_string(c.refusedBytes) + " 字节";
    for (const auto& decode : std::initializer_list<std::function<void()>>{
             [&] { image.RowReader(); }, [&] { image.DIBNeeded(); }}) {
      try {
        decode();
        ADD_FAILURE() << "no exception";
      } catch (const EOutOfMemory& e) {
        EXPECT_EQ(e.Message(), message);
      }
    }
  }
}

TEST(TJPEGImage, AssignedBitmapIsCompressedOnSave) {
  const std::unique_ptr<TBitmap> fixture = MakeFixture();
  TJPEGImage image;
  image.Assign(fixture.get());
  EXPECT_EQ(image.Width(), 54);
  EXPECT_EQ(image.Height(), 13);
  image.SetCompressionQuality(95);
  TempDir scratch;
  const fs::path file = scratch.Path() / "fixture.jpg";
  image.SaveToFile(file.string());

  const FrameInfo frame = ReadFrame(ReadBytes(file));
  EXPECT_EQ(frame.marker, 0xC0);
  EXPECT_EQ(frame.components, 3);
  const RgbImage decoded = DecodeWithDjpeg(file, "", scratch);
  EXPECT_EQ(decoded.width, 54);
  EXPECT_EQ(decoded.height, 13);
  EXPECT_LT(MeanAbsoluteDifference(decoded, RenderRgb(*fixture)), 3.0);
}

TEST(TJPEGImage, BitmapOfAnotherDepthIsCompressedFromA24BitCopy) {
  const std::unique_ptr<TBitmap> fixture = MakeFixture();
  TBitmap deep;
  deep.Assign(fixture.get());
  deep.SetPixelFormat(pf32bit);
  TJPEGImage fromDeep, fromFixture;
  fromDeep.Assign(&deep);
  fromFixture.Assign(fixture.get());
  EXPECT_EQ(SaveToBytes(fromDeep), SaveToBytes(fromFixture));
  EXPECT_EQ(deep.PixelFormat(), pf32bit) << "the source is not converted";
}

TEST(TJPEGImage, HigherQualityGivesLargerFiles) {
  const std::unique_ptr<TBitmap> fixture = MakeFixture();
  size_t previous = 0;
  for (int quality : {5, 25, 50, 75, 95, 100}) {
    SCOPED_TRACE(quality);
    TJPEGImage image;
    image.Assign(fixture.get());
    image.SetCompressionQuality(static_cast<TJPEGQualityRange>(quality));
    const size_t size = SaveToBytes(image).size();
    EXPECT_GT(size, previous);
    previous = size;
  }
}

TEST(TJPEGImage, QualityZeroEncodesAsOne) {
  const std::unique_ptr<TBitmap> fixture = MakeFixture();
  std::vector<uint8_t> saved[3];
  for (int quality = 0; quality < 3; ++quality) {
    TJPEGImage image;
    image.Assign(fixture.get());
    image.SetCompressionQuality(static_cast<TJPEGQualityRange>(quality));
    saved[quality] = SaveToBytes(image);
  }
  EXPECT_EQ(saved[0], saved[1]);
  EXPECT_NE(saved[1], saved[2]);
}

TEST(TJPEGImage, AssignedBitmapSurvivesDecodeSettingChanges) {
  // With no compressed data the bitmap is the only copy of the picture, so it stays; Grayscale
  // then still decides the encoding.
  const std::unique_ptr<TBitmap> fixture = MakeFixture();
  TJPEGImage image;
  image.Assign(fixture.get());
  image.SetGrayscale(true);
  image.SetScale(jsHalf);
  EXPECT_EQ(CompareRgb(RenderRgb(image.Bitmap()), RenderRgb(*fixture)), "");
  const FrameInfo frame = ReadFrame(SaveToBytes(image));
  EXPECT_EQ(frame.components, 1);
  EXPECT_EQ(frame.width, 54);
}

TEST(TJPEGImage, CompressWithoutPixelsFailsAndWritesNothing) {
  TempDir scratch;
  Dib zeroWidePixels;
  zeroWidePixels.Allocate(0, 5, DibFormat::Bgr24);
  TBitmap zeroWide;
  zeroWide.LoadFromDib(std::move(zeroWidePixels));
  TJPEGImage nothing, assignedEmpty;
  assignedEmpty.Assign(&zeroWide);
  for (TJPEGImage* image : {&nothing, &assignedEmpty}) {
    try {
      image->Compress();
      ADD_FAILURE() << "compressed an empty picture";
    } catch (const EJPEG& e) {
      EXPECT_EQ(e.LibraryMessage(), "Empty JPEG image (DNL not supported)");
    }
    EXPECT_THROW(image->SaveToFile((scratch.Path() / "out.jpg").string()), EJPEG);
  }
  EXPECT_TRUE(fs::is_empty(scratch.Path())) << "no output and no temporary file";
}

TEST(TJPEGImage, AssignFromAnotherJpegCopiesPictureAndSettings) {
  TJPEGImage source;
  source.LoadFromFile(Generated("progressive_420_q89.jpg").string());
  source.SetCompressionQuality(33);
  source.SetGrayscale(true);
  source.DIBNeeded();
  TJPEGImage copy;
  copy.Assign(&source);
  EXPECT_EQ(copy.CompressionQuality(), 33);
  EXPECT_TRUE(copy.Grayscale());
  EXPECT_TRUE(copy.ProgressiveEncoding());
  EXPECT_EQ(SaveToBytes(copy), SaveToBytes(source));
  const RgbImage before = RenderRgb(copy.Bitmap());
  EXPECT_EQ(CompareRgb(before, RenderRgb(source.Bitmap())), "");

  // The copy owns its pixels.
  source.Bitmap().ScanLine(0)[0] ^= 0xFF;
  EXPECT_EQ(CompareRgb(RenderRgb(copy.Bitmap()), before), "");

  copy.Assign(nullptr);
  EXPECT_TRUE(copy.Empty());
}

TEST(TJPEGImage, BitmapsReceiveTheDecodedPicture) {
  TJPEGImage image;
  image.LoadFromFile(Generated("baseline_422_q89.jpg").string());
  const RgbImage decoded = RenderRgb(image.Bitmap());

  TBitmap assigned;
  assigned.Assign(&image);
  EXPECT_EQ(assigned.PixelFormat(), pf24bit);
  EXPECT_EQ(CompareRgb(RenderRgb(assigned), decoded), "");

  TJPEGImage fresh;  // drawing decodes on its own
  fresh.LoadFromFile(Generated("baseline_422_q89.jpg").string());
  TBitmap canvas;
  canvas.SetPixelFormat(pf24bit);
  canvas.SetSize(227, 149);
  canvas.Canvas().StretchDraw(canvas.Canvas().ClipRect(), fresh);
  EXPECT_EQ(CompareRgb(RenderRgb(canvas), decoded), "");

  TJPEGImage empty;
  assigned.Assign(&empty);
  EXPECT_TRUE(assigned.Empty());
}

TEST(TJPEGImage, RegisteredWithPictureForBothExtensions) {
  RegisterJPEGImage();
  EXPECT_EQ(TPicture::FileFormatDescription("jpeg"), kJpegFileDescription);
  EXPECT_EQ(TPicture::FileFormatDescription("jpg"), kJpegFileDescription);

  TempDir scratch;
  const std::vector<uint8_t> bytes = ReadBytes(Generated("baseline_420_q89.jpg"));
  for (const char* name : {"a.JPG", "b.jpeg"}) {
    SCOPED_TRACE(name);
    WriteFile(scratch.Path() / name, bytes);
    TPicture picture;
    picture.LoadFromFile((scratch.Path() / name).string());
    ASSERT_NE(dynamic_cast<TJPEGImage*>(picture.Graphic()), nullptr);
    EXPECT_EQ(picture.Width(), 227);
  }
}

}  // namespace
}  // namespace velto::test
