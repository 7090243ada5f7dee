// The conformance suite and real photographs: good files decode to the reference renderings,
// bad files are refused, and each questionable file does what the table below decides.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BmpTestSupport.h"
#include "platform/bmp/BmpFile.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Messages.h"

namespace velto::test {
namespace {

namespace fs = std::filesystem;

Dib Load(const fs::path& path) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  return ReadBmp(bytes.data(), bytes.size());
}

// Expects the file to be refused as an invalid bitmap.
void ExpectRefused(const fs::path& path) {
  try {
    Load(path);
    ADD_FAILURE() << path << " was read";
  } catch (const EInvalidGraphic& e) {
    EXPECT_STREQ(e.what(), msg::kInvalidBitmap) << path;
  }
}

// Stands for "the file itself as ImageMagick decodes it" where no rendering in html/ applies.
constexpr const char* kAsImageMagickReadsIt = "";

struct SuiteCase {
  const char* file;       // under the suite's folder
  const char* reference;  // under html/; nullptr: the file must be refused
  DibFormat format;
  RgbaCompare how;
};

void ExpectMatchesReference(const SuiteCase& c, const TempDir& scratch) {
  SCOPED_TRACE(c.file);
  const Dib dib = Load(BmpSuiteDir() / c.file);
  EXPECT_EQ(dib.format, c.format);
  const fs::path referencePath = *c.reference ? BmpSuiteDir() / "html" / c.reference : BmpSuiteDir() / c.file;
  const std::vector<uint8_t> reference = DecodeWithImageMagick(referencePath, dib.width, dib.height, scratch);
  if (reference.empty()) return;
  EXPECT_EQ(CompareRgba(RenderRgba(dib), reference, dib.width, c.how), "") << "against " << c.reference;
}

constexpr RgbaCompare kExact{};
constexpr RgbaCompare kWithinOne{1, false, true};
constexpr RgbaCompare kExactAlpha{0, true, true};
constexpr RgbaCompare kWithinOneAlpha{1, true, true};
// The "-0" renderings paint skipped pixels with colour 0, as this reader does: every pixel counts.
constexpr RgbaCompare kEveryPixel{0, false, false};

// 16-bit references scale with rounding; the tolerance covers other roundings of the same value.
const SuiteCase kGoodFiles[] = {
    {"g/pal1.bmp", "pal1.png", DibFormat::Bits1, kExact},
    {"g/pal1bg.bmp", "pal1bg.png", DibFormat::Bits1, kExact},
    {"g/pal1wb.bmp", "pal1.png", DibFormat::Bits1, kExact},
    {"g/pal4.bmp", "pal4.png", DibFormat::Bits4, kExact},
    {"g/pal4gs.bmp", "pal4gs.png", DibFormat::Bits4, kExact},
    {"g/pal4rle.bmp", "pal4.png", DibFormat::Bits4, kExact},
    {"g/pal8-0.bmp", "pal8.png", DibFormat::Bits8, kExact},
    {"g/pal8.bmp", "pal8.png", DibFormat::Bits8, kExact},
    {"g/pal8gs.bmp", "pal8gs.png", DibFormat::Bits8, kExact},
    {"g/pal8nonsquare.bmp", "pal8nonsquare-e.png", DibFormat::Bits8, kExact},
    {"g/pal8os2.bmp", "pal8.png", DibFormat::Bits8, kExact},
    {"g/pal8rle.bmp", "pal8.png", DibFormat::Bits8, kExact},
    {"g/pal8topdown.bmp", "pal8.png", DibFormat::Bits8, kExact},
    {"g/pal8v4.bmp", "pal8.png", DibFormat::Bits8, kExact},
    {"g/pal8v5.bmp", "pal8.png", DibFormat::Bits8, kExact},
    {"g/pal8w124.bmp", "pal8w124.png", DibFormat::Bits8, kExact},
    {"g/pal8w125.bmp", "pal8w125.png", DibFormat::Bits8, kExact},
    {"g/pal8w126.bmp", "pal8w126.png", DibFormat::Bits8, kExact},
    {"g/rgb16-565.bmp", "rgb16-565.png", DibFormat::Rgb565, kWithinOne},
    {"g/rgb16-565pal.bmp", "rgb16-565.png", DibFormat::Rgb565, kWithinOne},
    {"g/rgb16.bmp", "rgb16.png", DibFormat::Rgb555, kWithinOne},
    {"g/rgb16bfdef.bmp", "rgb16.png", DibFormat::Rgb555, kWithinOne},
    {"g/rgb24.bmp", "rgb24.png", DibFormat::Bgr24, kExact},
    {"g/rgb24pal.bmp", "rgb24.png", DibFormat::Bgr24, kExact},
    {"g/rgb32.bmp", "rgb24.png", DibFormat::Bgra32, kExact},
    {"g/rgb32bf.bmp", "rgb24.png", DibFormat::Bgra32, kExact},
    {"g/rgb32bfdef.bmp", "rgb24.png", DibFormat::Bgra32, kExact},
};

TEST(BmpSuite, EveryGoodFileMatchesItsReference) {
  EXPECT_EQ(std::distance(fs::directory_iterator(BmpSuiteDir() / "g"), fs::directory_iterator()), std::size(kGoodFiles))
      << "a file of g/ is missing from the table";
  TempDir scratch;
  for (const SuiteCase& c : kGoodFiles) ExpectMatchesReference(c, scratch);
}

TEST(BmpSuite, BadFilesAreRefused) {
  int checked = 0;
  for (const auto& entry : fs::directory_iterator(BmpSuiteDir() / "b")) {
    // Indices beyond the colour table are kept, not refused: tested on its own below.
    if (entry.path().filename() == "pal8badindex.bmp") continue;
    ExpectRefused(entry.path());
    ++checked;
  }
  EXPECT_EQ(checked, 19);
}

TEST(BmpSuite, IndicesBeyondTheColourTableAreKept) {
  const fs::path path = BmpSuiteDir() / "b/pal8badindex.bmp";
  const Dib dib = Load(path);
  ASSERT_EQ(dib.format, DibFormat::Bits8);
  EXPECT_EQ(dib.colorTable.size(), 101u);
  const std::vector<uint8_t> bytes = ReadBytes(path);
  const size_t offBits = 458, rowBytes = 128;  // as the file's header says
  int beyond = 0;
  for (int y = 0; y < dib.height; ++y)
    for (int x = 0; x < dib.width; ++x) {
      const uint8_t stored = bytes[offBits + (dib.height - 1 - y) * rowBytes + x];
      ASSERT_EQ(IndexAt(dib, x, y), stored) << "at " << x << ", " << y;
      beyond += stored >= 101;
    }
  EXPECT_GT(beyond, 0);
}

// What each questionable file does here. Alpha is compared where the format carries it and
// the file defines it; 16-bit and scaled 32-bit channels may differ by one from the reference.
const SuiteCase kQuestionableFiles[] = {
    {"q/pal1huffmsb.bmp", nullptr, {}, {}},  // Huffman 1D
    {"q/pal1p1.bmp", "pal1p1.png", DibFormat::Bits1, kExact},
    {"q/pal2.bmp", "pal2.png", DibFormat::Bits4, kExact},
    {"q/pal2color.bmp", "pal2color.png", DibFormat::Bits4, kExact},
    {"q/pal4rlecut.bmp", "pal4rlecut-0.png", DibFormat::Bits4, kEveryPixel},
    {"q/pal4rletrns.bmp", "pal4rletrns-0.png", DibFormat::Bits4, kEveryPixel},
    {"q/pal8offs.bmp", "pal8.png", DibFormat::Bits8, kExact},
    {"q/pal8os2-hs.bmp", "pal8.png", DibFormat::Bits8, kExact},
    {"q/pal8os2-sz.bmp", "pal8.png", DibFormat::Bits8, kExact},
    {"q/pal8os2sp.bmp", "pal8.png", DibFormat::Bits8, kExact},
    {"q/pal8os2v2-16.bmp", "pal8.png", DibFormat::Bits8, kExact},
    {"q/pal8os2v2-40sz.bmp", "pal8.png", DibFormat::Bits8, kExact},
    {"q/pal8os2v2-sz.bmp", "pal8.png", DibFormat::Bits8, kExact},
    {"q/pal8os2v2.bmp", "pal8.png", DibFormat::Bits8, kExact},
    {"q/pal8oversizepal.bmp", "pal8.png", DibFormat::Bits8, kExact},
    {"q/pal8rlecut.bmp", "pal8rlecut-0.png", DibFormat::Bits8, kEveryPixel},
    {"q/pal8rletrns.bmp", "pal8rletrns-0.png", DibFormat::Bits8, kEveryPixel},
    {"q/rgb16-231.bmp", "rgb16-231.png", DibFormat::Bgr24, kWithinOne},
    {"q/rgb16-3103.bmp", "rgb16-3103.png", DibFormat::Bgr24, kWithinOne},
    {"q/rgb16faketrns.bmp", "rgb16.png", DibFormat::Rgb555, kWithinOne},
    {"q/rgb24jpeg.bmp", nullptr, {}, {}},  // embedded JPEG
    {"q/rgb24largepal.bmp", "rgb24.png", DibFormat::Bgr24, kExact},
    {"q/rgb24lprof.bmp", "rgb24.png", DibFormat::Bgr24, kExact},
    {"q/rgb24png.bmp", nullptr, {}, {}},  // embedded PNG
    {"q/rgb24prof.bmp", "rgb24.png", DibFormat::Bgr24, kExact},
    // Its colour profile asks for red and green to be swapped back. Profiles are not applied:
    // the stored pixels come out as they are, as ImageMagick shows them too.
    {"q/rgb24prof2.bmp", kAsImageMagickReadsIt, DibFormat::Bgr24, kExact},
    {"q/rgb24rle24.bmp", nullptr, {}, {}},  // OS/2 RLE24
    {"q/rgb32-111110.bmp", "rgb24.png", DibFormat::Bgra32, kWithinOne},
    {"q/rgb32-7187.bmp", "rgb32-7187.png", DibFormat::Bgra32, kWithinOne},
    {"q/rgb32-xbgr.bmp", "rgb24.png", DibFormat::Bgra32, kExact},
    {"q/rgb32fakealpha.bmp", "rgb24.png", DibFormat::Bgra32, kExact},
    {"q/rgb32h52.bmp", "rgb24.png", DibFormat::Bgra32, kExact},
    {"q/rgba16-1924.bmp", "rgba16-1924.png", DibFormat::Bgr24, kWithinOne},
    {"q/rgba16-4444.bmp", "rgba16-4444.png", DibFormat::Bgr24, kWithinOne},
    {"q/rgba16-5551.bmp", "rgba16-5551.png", DibFormat::Rgb555, kWithinOne},
    {"q/rgba32-1.bmp", "rgba32.png", DibFormat::Bgra32, kExactAlpha},
    {"q/rgba32-1010102.bmp", "rgba32-1010102.png", DibFormat::Bgra32, kWithinOneAlpha},
    {"q/rgba32-2.bmp", "rgba32.png", DibFormat::Bgra32, kExactAlpha},
    {"q/rgba32-61754.bmp", "rgba32-61754.png", DibFormat::Bgra32, kWithinOneAlpha},
    {"q/rgba32-81284.bmp", "rgba32-81284.png", DibFormat::Bgra32, kWithinOneAlpha},
    {"q/rgba32abf.bmp", "rgba32.png", DibFormat::Bgra32, kExactAlpha},
    {"q/rgba32h56.bmp", "rgba32.png", DibFormat::Bgra32, kExactAlpha},
    {"q/rgba64.bmp", nullptr, {}, {}},  // 64 bits per pixel
    {"x/ba-bm.bmp", nullptr, {}, {}},   // an OS/2 bitmap array, not a bitmap
};

TEST(BmpSuite, QuestionableFilesAreReadOrRefusedAsDecided) {
  EXPECT_EQ(std::distance(fs::directory_iterator(BmpSuiteDir() / "q"), fs::directory_iterator()),
            std::size(kQuestionableFiles) - 1)  // x/ba-bm.bmp
      << "a file of q/ is missing from the table";
  TempDir scratch;
  for (const SuiteCase& c : kQuestionableFiles) {
    if (c.reference == nullptr)
      ExpectRefused(BmpSuiteDir() / c.file);
    else
      ExpectMatchesReference(c, scratch);
  }
}

// The fourth byte of a 32-bit pixel without masks is carried as read, even where it is not 0.
TEST(BmpSuite, UnusedByteOf32BitPixelsIsKept) {
  const fs::path path = BmpSuiteDir() / "q/rgb32fakealpha.bmp";
  const Dib dib = Load(path);
  const std::vector<uint8_t> bytes = ReadBytes(path);
  const size_t offBits = 54, rowBytes = 127 * 4;
  int nonZero = 0;
  for (int y = 0; y < dib.height; ++y) {
    const uint8_t* fileRow = bytes.data() + offBits + (dib.height - 1 - y) * rowBytes;
    for (int x = 0; x < dib.width; ++x) {
      ASSERT_EQ(dib.Row(y)[4 * x + 3], fileRow[4 * x + 3]) << "at " << x << ", " << y;
      nonZero += fileRow[4 * x + 3] != 0;
    }
  }
  EXPECT_GT(nonZero, 0);
}

TEST(BmpPhotos, ReadAsImageMagickReadsThem) {
  TempDir scratch;
  const fs::path dir = fs::path(VELTO_CORPORA_DIR) / "bmp" / "libjpeg-turbo-testimages";
  const struct {
    const char* file;
    int width, height;
  } photos[] = {{"shira_bird8.bmp", 192, 144}, {"vgl_6434_0018a.bmp", 119, 96}, {"vgl_6548_0026a.bmp", 128, 95}};
  for (const auto& photo : photos) {
    SCOPED_TRACE(photo.file);
    const Dib dib = Load(dir / photo.file);
    EXPECT_EQ(dib.format, DibFormat::Bgr24);
    ASSERT_EQ(dib.width, photo.width);
    ASSERT_EQ(dib.height, photo.height);
    const std::vector<uint8_t> theirs = DecodeWithImageMagick(dir / photo.file, dib.width, dib.height, scratch);
    EXPECT_EQ(CompareRgba(RenderRgba(dib), theirs, dib.width, kExact), "");
  }
}

}  // namespace
}  // namespace velto::test
