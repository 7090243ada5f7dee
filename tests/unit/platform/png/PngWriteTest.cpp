// WritePng: each kind from 24- and 32-bit pixels, read back by our reader and by ImageMagick; the
// metadata carried as eXIf, iCCP and iTXt and read back by exiftool; profiles libpng refuses left
// out; and a failing stream's error passed on through libpng.

#include <gtest/gtest.h>

#include "PngFixtures.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Messages.h"
#include "platform/png/PngCodec.h"
#include "support/TempDir.h"
#include "support/Tools.h"
#include "unit/platform/jpeg/ExifTestSupport.h"

namespace velto::test {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// 21 x 9 pixels; grey ones (b = g = r) when grey is asked for, alpha from 0 to 255 in a 32-bit one.
Dib MakePixels(DibFormat format, bool grey) {
  Dib dib;
  dib.Allocate(21, 9, format);
  const int channels = format == DibFormat::Bgra32 ? 4 : 3;
  for (int y = 0; y < dib.height; ++y) {
    for (int x = 0; x < dib.width; ++x) {
      uint8_t* pixel = dib.Row(y) + channels * x;
      pixel[0] = uint8_t(x * 12 + y);
      pixel[1] = grey ? pixel[0] : uint8_t(255 - y * 20);
      pixel[2] = grey ? pixel[0] : uint8_t(x * y * 3);
      if (channels == 4) pixel[3] = uint8_t((x + 21 * y) * 255 / (21 * 9 - 1));
    }
  }
  return dib;
}

// What the reader gives back for pixels written as kind: the alpha kept, or opaque.
std::vector<uint8_t> ExpectedRows(const Dib& dib, PixelKind kind) {
  const int channels = dib.format == DibFormat::Bgra32 ? 4 : 3;
  std::vector<uint8_t> rows;
  for (int y = 0; y < dib.height; ++y) {
    for (int x = 0; x < dib.width; ++x) {
      const uint8_t* pixel = dib.Row(y) + channels * x;
      rows.insert(rows.end(), pixel, pixel + 3);
      if (HasAlpha(kind)) rows.push_back(channels == 4 ? pixel[3] : 255);
    }
  }
  return rows;
}

std::vector<uint8_t> ReadRowsOf(const std::string& path, PictureInfo& info) {
  PngReader reader(path);
  info = reader.Info();
  std::vector<uint8_t> rows(size_t(reader.Width()) * reader.Channels() * reader.Height());
  reader.ReadRows(rows.data(), reader.Width() * reader.Channels(), reader.Height());
  reader.Finish();
  return rows;
}

void WriteFile(const std::string& path, const Dib& pixels, const PictureWriteOptions& options) {
  TFileStream out(path, TFileMode::fmCreate);
  WritePng(pixels, options, out);
}

TEST(WritePng, WritesEachKindFromEitherPixelFormat) {
  struct Case {
    PixelKind kind;
    int colorType;  // in the file's IHDR
  };
  for (const Case& c :
       {Case{PixelKind::Grey, 0}, Case{PixelKind::GreyAlpha, 4}, Case{PixelKind::Rgb, 2}, Case{PixelKind::Rgba, 6}}) {
    for (DibFormat format : {DibFormat::Bgr24, DibFormat::Bgra32}) {
      SCOPED_TRACE(std::to_string(c.colorType) + (format == DibFormat::Bgra32 ? " from 32 bits" : " from 24 bits"));
      const bool grey = c.kind == PixelKind::Grey || c.kind == PixelKind::GreyAlpha;
      const Dib pixels = MakePixels(format, grey);
      TempDir dir;
      const std::string path = dir.File("w.png");
      PictureWriteOptions options;
      options.kind = c.kind;
      WriteFile(path, pixels, options);

      TMemoryStream file;
      file.LoadFromFile(path);
      ASSERT_GT(file.Size(), 26);
      EXPECT_EQ(file.Memory()[24], 8);  // bits a sample
      EXPECT_EQ(file.Memory()[25], c.colorType);
      PictureInfo info;
      const std::vector<uint8_t> expected = ExpectedRows(pixels, c.kind);
      EXPECT_EQ(ReadRowsOf(path, info), expected);
      EXPECT_EQ(info.kind, c.kind);
      const testing::ToolResult decoded = testing::RunTool("convert " + testing::ShellQuoted(path) + " -depth 8 " +
                                                           (HasAlpha(c.kind) ? "bgra:-" : "bgr:-"));
      EXPECT_EQ(decoded.output, std::string(expected.begin(), expected.end()));
    }
  }
}

// A screenshot's text: one 9 x 14 glyph of noise, repeated 800 times on white. Only a search for
// repeats further back than a run finds the glyph again; run-length coding alone would store
// every copy's noise (over 250 KB).
TEST(WritePng, FindsTheRepeatsOfAScreenshot) {
  Dib glyph;
  glyph.Allocate(9, 14, DibFormat::Bgr24);
  uint32_t noise = 12345;
  for (uint8_t& byte : glyph.pixels) byte = uint8_t((noise = noise * 1103515245 + 12345) >> 16);
  Dib screen;
  screen.Allocate(640, 400, DibFormat::Bgr24);
  std::fill(screen.pixels.begin(), screen.pixels.end(), uint8_t(255));
  for (int line = 0; line < 20; ++line)
    for (int column = 0; column < 40; ++column)
      for (int y = 0; y < glyph.height; ++y)
        std::copy_n(glyph.Row(y), glyph.RowBytes(), screen.Row(line * 20 + y) + 3 * (column * 16));
  TempDir dir;
  const std::string path = dir.File("screen.png");
  WriteFile(path, screen, PictureWriteOptions{});
  EXPECT_LT(fs::file_size(path), 40'000u);
  PictureInfo info;
  EXPECT_EQ(ReadRowsOf(path, info), ExpectedRows(screen, PixelKind::Rgb));
}

PictureMetadata SampleMetadata() {
  PictureMetadata metadata;
  ExifBuilder exif;
  exif.ifd0.push_back(exif.Short(0x0112, 8));
  exif.ifd0.push_back(exif.Ascii(0x010F, "Velto"));
  metadata.exif = exif.Build();
  TMemoryStream profile;
  profile.LoadFromFile((fs::path(VELTO_CORPORA_DIR) / "gif/pygif-test-suite/sRGB.icc").string());
  metadata.icc = profile.Bytes();
  const std::string xmp =
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
      "<rdf:Description xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmp:CreatorTool='velto-test'/></rdf:RDF></x:xmpmeta>";
  metadata.xmp.assign(xmp.begin(), xmp.end());
  return metadata;
}

TEST(WritePng, CarriesTheMetadataThatOurReaderAndExiftoolFind) {
  TempDir dir;
  const std::string path = dir.File("m.png");
  PictureWriteOptions options;
  options.metadata = SampleMetadata();
  WriteFile(path, MakePixels(DibFormat::Bgr24, false), options);

  PngReader reader(path);
  EXPECT_EQ(reader.Info().orientation, 8);
  reader.SkipRows(reader.Height());
  EXPECT_EQ(reader.Finish(), options.metadata);

  const testing::ToolResult tags = testing::RunTool(
      "exiftool -s -s -s -n -Orientation -Make -ProfileDescription -CreatorTool " + testing::ShellQuoted(path));
  EXPECT_EQ(tags.output, "8\nVelto\nsRGB\nvelto-test\n");
}

// libpng checks a profile against the picture: a colour profile on a grey picture, and bytes that
// are no profile, are left out and the rest is written.
TEST(WritePng, LeavesOutAProfileLibpngRefuses) {
  struct Case {
    const char* name;
    PixelKind kind;
    std::vector<uint8_t> icc;
  };
  for (const Case& c : {Case{"colour profile on grey", PixelKind::Grey, SampleMetadata().icc},
                        Case{"no profile", PixelKind::Rgb, std::vector<uint8_t>(200, 7)}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.File("p.png");
    const Dib pixels = MakePixels(DibFormat::Bgr24, true);
    PictureWriteOptions options;
    options.kind = c.kind;
    options.metadata = SampleMetadata();
    options.metadata.icc = c.icc;
    WriteFile(path, pixels, options);

    PngReader reader(path);
    reader.SkipRows(reader.Height());
    const PictureMetadata& read = reader.Finish();
    EXPECT_TRUE(read.icc.empty());
    EXPECT_EQ(read.exif, options.metadata.exif);
    EXPECT_EQ(read.xmp, options.metadata.xmp);
  }
}

// A stream that takes limit bytes and then fails as a full disk does.
class FailingStream final : public TMemoryStream {
 public:
  explicit FailingStream(int64_t limit) : limit_(limit) {}
  int64_t Write(const void* buffer, int64_t count) override {
    if (Size() + count > limit_) throw EWriteError(msg::kWriteError);
    return TMemoryStream::Write(buffer, count);
  }

 private:
  int64_t limit_;
};

TEST(WritePng, PassesOnTheStreamsErrorAndRefusesIndexedPixels) {
  TMemoryStream whole;
  WritePng(MakePixels(DibFormat::Bgr24, false), PictureWriteOptions{}, whole);
  for (int64_t limit : {int64_t(0), int64_t(40), whole.Size() - 1}) {
    FailingStream out(limit);
    EXPECT_THROW(WritePng(MakePixels(DibFormat::Bgr24, false), PictureWriteOptions{}, out), EWriteError) << limit;
  }
  Dib indexed;
  indexed.Allocate(4, 4, DibFormat::Bits8);
  TMemoryStream out;
  EXPECT_THROW(WritePng(indexed, PictureWriteOptions{}, out), EInvalidGraphic);
}

}  // namespace
}  // namespace velto::test
