// The WebP reader and the header facts, on files made by libwebp's own tools, with dwebp as the
// reference decoder.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "platform/core/Exceptions.h"
#include "platform/core/Messages.h"
#include "platform/core/Streams.h"
#include "platform/webp/WebpInfo.h"
#include "platform/webp/WebpReader.h"
#include "support/Tools.h"
#include "unit/platform/jpeg/ExifTestSupport.h"
#include "unit/platform/webp/WebpTestSupport.h"

namespace velto::test {
namespace {

using velto::testing::ShellQuoted;

// Sources for the tools in a scratch folder: opaque and translucent pictures of 54 x 13 and a
// noise picture whose file is read in several pieces.
class WebpFiles : public ::testing::Test {
 protected:
  // The 601 x 433 noise picture compresses poorly, which makes its file large enough to be fed to
  // the decoder in several pieces.
  void SetUp() override {
    WritePnm(Gradient(54, 13, DibFormat::Bgr24), File("opaque.ppm"));
    WritePnm(Gradient(54, 13, DibFormat::Bgra32), File("alpha.pam"));
    WritePnm(Noise(601, 433, DibFormat::Bgr24, 7), File("noise.ppm"));
    for (int i = 0; i < 3; ++i) WritePnm(Gradient(54, 13, DibFormat::Bgr24, i + 1), File("frame" + std::to_string(i) + ".ppm"));
  }
  std::string File(const std::string& name) const { return scratch_.File(name); }
  // Runs a tool in the scratch folder.
  void Make(const std::string& command) const { RunShell("cd " + ShellQuoted(scratch_.Path().string()) + " && " + command); }

  TempDir scratch_;
};

TEST_F(WebpFiles, HeaderFactsOfTheKindsOfFile) {
  std::vector<uint8_t> exif;
  {
    ExifBuilder builder;
    // Tag 0x0112 is the EXIF orientation tag. Its value 6 is the orientation the "exif
    // orientation" case expects back.
    builder.ifd0.push_back(builder.Short(0x0112, 6));
    exif = builder.Build();
  }
  WriteBytes(File("exif.bin"), exif);
  struct Case {
    const char* name;
    const char* command;  // makes f.webp
    int width, height;
    PixelKind kind;
    bool lossless;
    int frames;
    int orientation;
  };
  // img2webp encodes losslessly unless given -lossy, which is why the two animation cases differ
  // only in the lossless field.
  const Case cases[] = {
      {"lossy", "cwebp -quiet -q 80 opaque.ppm -o f.webp", 54, 13, PixelKind::Rgb, false, 1, 1},
      {"lossless", "cwebp -quiet -lossless opaque.ppm -o f.webp", 54, 13, PixelKind::Rgb, true, 1, 1},
      {"lossy with alpha", "cwebp -quiet -q 80 alpha.pam -o f.webp", 54, 13, PixelKind::Rgba, false, 1, 1},
      {"lossless with alpha", "cwebp -quiet -lossless alpha.pam -o f.webp", 54, 13, PixelKind::Rgba, true, 1, 1},
      {"exif orientation", "cwebp -quiet -q 80 opaque.ppm -o g.webp && webpmux -set exif exif.bin g.webp -o f.webp",
       54, 13, PixelKind::Rgb, false, 1, 6},
      {"lossless animation",
       "img2webp -loop 2 -d 100 frame0.ppm -d 250 frame1.ppm -d 70 frame2.ppm -o f.webp >/dev/null 2>&1", 54, 13,
       PixelKind::Rgb, true, 3, 1},
      {"lossy animation", "img2webp -lossy -d 100 frame0.ppm -d 250 frame1.ppm -o f.webp >/dev/null 2>&1", 54, 13,
       PixelKind::Rgb, false, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(c.command);
    const std::optional<PictureInfo> info = ReadWebpInfo(File("f.webp"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->width, c.width);
    EXPECT_EQ(info->height, c.height);
    EXPECT_EQ(info->kind, c.kind);
    EXPECT_EQ(info->lossless, c.lossless);
    EXPECT_EQ(info->frames, c.frames);
    EXPECT_EQ(info->orientation, c.orientation);
  }
}

TEST_F(WebpFiles, NoFactsForWhatIsNoWebpFile) {
  Make("cwebp -quiet -q 80 opaque.ppm -o f.webp");
  std::vector<uint8_t> wave = ReadBytes(File("f.webp"));
  // Bytes 8 to 11 hold the RIFF form type. Writing "WAVE" there keeps a valid RIFF file that is no
  // WebP file.
  std::copy_n("WAVE", 4, wave.begin() + 8);
  WriteBytes(File("wave.webp"), wave);
  WriteBytes(File("empty.webp"), {});
  // The first 16 bytes are the RIFF header plus the first chunk's four-letter code and nothing
  // more.
  WriteBytes(File("header-only.webp"), {wave.begin(), wave.begin() + 16});
  for (const char* name : {"opaque.ppm", "wave.webp", "empty.webp", "header-only.webp", "missing.webp"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(ReadWebpInfo(File(name)));
  }
  // ReadWebpInfo answers nothing for any of these files, but the reader raises, and with a
  // different exception for a wrong file than for a missing one.
  EXPECT_THROW(WebpReader reader(File("wave.webp")), EInvalidGraphic);
  EXPECT_THROW(WebpReader reader(File("missing.webp")), EFOpenError);
}

// An extended file whose EXIF chunk is empty: the chunk walk reads no byte of it (an empty read
// once copied from a null buffer).
TEST(WebpInfo, EmptyExifChunkGivesNoOrientation) {
  const uint8_t file[] = {'R', 'I', 'F', 'F', 0x92, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'X', 10, 0, 0, 0,
                          0x08, 0, 0, 0, 53, 0, 0, 12, 0, 0, 'E', 'X', 'I', 'F', 0, 0, 0, 0};
  // The stream serves the bytes straight from the array, so no file is involved.
  TBytesStream stream(file, sizeof file);
  const std::optional<WebpHeader> header = ReadWebpHeader(stream);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->info.width, 54);
  EXPECT_EQ(header->info.height, 13);
  // With no orientation read from EXIF, the default of 1 is kept.
  EXPECT_EQ(header->info.orientation, 1);
  EXPECT_FALSE(header->info.lossless);
}

// The rows come from an incremental decode fed a piece of the file at a time; dwebp decodes the
// whole file at once. Both must give the same pixels.
TEST_F(WebpFiles, RowsAreTheLibrarysFullDecode) {
  struct Case {
    const char* name;
    const char* command;  // makes f.webp
    int channels;
  };
  const Case cases[] = {
      {"lossy, several pieces", "cwebp -quiet -q 95 noise.ppm -o f.webp", 3},
      {"lossless, several pieces", "cwebp -quiet -lossless -m 0 noise.ppm -o f.webp", 3},
      {"lossy with alpha", "cwebp -quiet -q 80 alpha.pam -o f.webp", 4},
      {"lossless with alpha", "cwebp -quiet -lossless alpha.pam -o f.webp", 4},
      {"extended file with a profile", "cwebp -quiet -q 80 opaque.ppm -o g.webp && "
                                       "webpmux -set icc exif.bin g.webp -o f.webp", 3},
  };
  // These 3000 bytes are used as the ICC profile in the last case, placing a large chunk ahead of
  // the picture.
  WriteBytes(File("exif.bin"), std::vector<uint8_t>(3000, 7));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // dwebp -pam always writes four channels. ReadPam is therefore told to drop alpha whenever the
    // reader gives three.
    Make(c.command + std::string(" && dwebp -quiet -pam f.webp -o f.pam"));
    WebpReader reader(File("f.webp"));
    ASSERT_EQ(reader.Channels(), c.channels);
    EXPECT_EQ(ComparePixels(ReadAllRows(reader), ReadPam(File("f.pam"), c.channels == 3)), "");
    // Finish raises nothing once every row of an undamaged file has been read.
    EXPECT_NO_THROW(reader.Finish());
  }
}

TEST_F(WebpFiles, ScaledDecodeGivesTheAskedSize) {
  for (const char* options : {"-q 80", "-lossless"}) {
    SCOPED_TRACE(options);
    Make("cwebp -quiet " + std::string(options) + " alpha.pam -o f.webp && dwebp -quiet -scale 27 7 -pam f.webp -o f.pam");
    WebpReader reader(File("f.webp"));
    // A still accepts a scaled decode before its first row. Width and Height then report the
    // scaled size, while Info keeps the file's 54.
    ASSERT_TRUE(reader.DecodeScaledTo(27, 7));
    EXPECT_EQ(reader.Width(), 27);
    EXPECT_EQ(reader.Height(), 7);
    EXPECT_EQ(reader.Info().width, 54);
    EXPECT_EQ(ComparePixels(ReadAllRows(reader), ReadPam(File("f.pam"), false)), "");
    // Once rows have been read, the decode size can no longer change.
    EXPECT_FALSE(reader.DecodeScaledTo(10, 3)) << "after the first row";
  }
}

TEST_F(WebpFiles, AnimationGivesItsFirstFrameAsAStill) {
  Make("img2webp -loop 2 -d 100 frame0.ppm -d 250 frame1.ppm -d 70 frame2.ppm -o f.webp >/dev/null 2>&1");
  WebpReader reader(File("f.webp"));
  // An animation refuses a scaled decode, so the reader keeps the canvas size.
  EXPECT_FALSE(reader.DecodeScaledTo(27, 7));
  EXPECT_EQ(reader.Width(), 54);
  EXPECT_EQ(reader.Info().frames, 3);
  // img2webp encoded losslessly here, so the first frame equals the seed-1 gradient exactly.
  EXPECT_EQ(ComparePixels(ReadAllRows(reader), Gradient(54, 13, DibFormat::Bgr24, 1)), "");
  EXPECT_TRUE(reader.Finish().Empty());
}

// How each damage shows: the header refuses at once, a broken picture or a broken end when the
// rows or Finish reach it.
TEST_F(WebpFiles, DamagedFilesRaise) {
  // withxmp.webp uses lossy.webp itself as its XMP payload, giving a large chunk after the
  // picture. extended.webp uses opaque.ppm as its ICC profile so that a VP8X chunk is present.
  Make("cwebp -quiet -q 95 noise.ppm -o lossy.webp && cwebp -quiet -lossless -m 0 noise.ppm -o lossless.webp && "
       "cwebp -quiet -q 80 opaque.ppm -o small.webp && webpmux -set xmp lossy.webp lossy.webp -o withxmp.webp && "
       "img2webp -d 100 frame0.ppm -d 250 frame1.ppm -o anim.webp >/dev/null 2>&1 && "
       "cwebp -quiet -q 80 opaque.ppm -o g.webp && webpmux -set icc opaque.ppm g.webp -o extended.webp");
  const auto cut = [](std::vector<uint8_t> bytes, double fraction) {
    bytes.resize(static_cast<size_t>(bytes.size() * fraction));
    return bytes;
  };
  // The code tables right after the VP8L chunk's picture header (bytes 20 to 24).
  const auto garbled = [](std::vector<uint8_t> bytes) {
    // XOR-ing bytes 25 to 44 damages the code tables while leaving the picture header readable.
    for (size_t i = 25; i < 45; ++i) bytes[i] ^= 0x5A;
    return bytes;
  };
  // An extended file's canvas, 24 bits each for width - 1 and height - 1 at bytes 24 and 27.
  const auto canvas = [](std::vector<uint8_t> bytes, uint32_t width, uint32_t height) {
    for (int i = 0; i < 3; ++i) {
      bytes[24 + i] = static_cast<uint8_t>((width - 1) >> (8 * i));
      bytes[27 + i] = static_cast<uint8_t>((height - 1) >> (8 * i));
    }
    return bytes;
  };
  enum class Stage { Open, Rows, Finish };
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    Stage raisesAt;
    const char* message;  // nullptr: the out-of-memory message
  };
  const Case cases[] = {
      {"lossy, cut in its picture", cut(ReadBytes(File("lossy.webp")), 0.6), Stage::Rows, msg::kWebpTruncated},
      {"lossless, cut in its picture", cut(ReadBytes(File("lossless.webp")), 0.6), Stage::Rows, msg::kWebpTruncated},
      {"lossless, garbled code tables", garbled(ReadBytes(File("lossless.webp"))), Stage::Rows, msg::kWebpCorrupt},
      {"cut in the XMP chunk after the picture", cut(ReadBytes(File("withxmp.webp")), 0.75), Stage::Finish,
       msg::kWebpTruncated},
      {"animation cut short", cut(ReadBytes(File("anim.webp")), 0.8), Stage::Rows, msg::kWebpTruncated},
      {"canvas beyond the pixel ceiling", canvas(ReadBytes(File("extended.webp")), 20000, 20000), Stage::Open, nullptr},
      {"25 megapixels in a small file", canvas(ReadBytes(File("extended.webp")), 5000, 5000), Stage::Open, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(File("damaged.webp"), c.bytes);
    // reached is advanced just before each step, so a caught exception shows which step raised it.
    // Exceptions of any other type escape and fail the test.
    Stage reached = Stage::Open;
    try {
      WebpReader reader(File("damaged.webp"));
      reached = Stage::Rows;
      ReadAllRows(reader);
      reached = Stage::Finish;
      reader.Finish();
      ADD_FAILURE() << "read without an error";
    } catch (const EOutOfMemory& error) {
      // Only the cases with a null message may end in EOutOfMemory.
      EXPECT_EQ(c.message, nullptr) << error.what();
      EXPECT_EQ(reached, c.raisesAt);
    } catch (const EInvalidGraphic& error) {
      // When an out-of-memory case raises EInvalidGraphic instead, the placeholder text gives
      // STREQ a printable string, so the mismatch is reported.
      EXPECT_STREQ(error.what(), c.message ? c.message : "(out of memory)");
      EXPECT_EQ(reached, c.raisesAt);
    }
  }
}

// Real files as an encoder other than ours wrote them, read in pieces as any large file is.
TEST(WebpCorpus, RowsAreTheLibrarysFullDecode) {
  // VELTO_CORPORA_DIR comes from the build. Every .webp file below its webp folder is checked.
  const std::filesystem::path folder = std::filesystem::path(VELTO_CORPORA_DIR) / "webp";
  TempDir scratch;
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.path().extension() != ".webp") continue;
    SCOPED_TRACE(entry.path().string());
    ++files;
    RunShell("dwebp -quiet -pam " + ShellQuoted(entry.path().string()) + " -o " + ShellQuoted(scratch.File("f.pam")));
    WebpReader reader(entry.path().string());
    EXPECT_EQ(ComparePixels(ReadAllRows(reader), ReadPam(scratch.File("f.pam"), reader.Channels() == 3)), "");
    EXPECT_NO_THROW(reader.Finish());
  }
  // Counting the files makes a missing or altered corpus fail instead of passing with nothing
  // checked.
  EXPECT_EQ(files, 2);
}

TEST(WebpReader, ReadsFromAStreamPosition) {
  const Dib picture = Gradient(54, 13, DibFormat::Bgr24);
  std::vector<uint8_t> bytes{'x', 'y', 'z'};
  const std::vector<uint8_t> file = EncodeWebp(picture, {PixelKind::Rgb, 90, true, {}});
  bytes.insert(bytes.end(), file.begin(), file.end());
  auto stream = std::make_unique<TMemoryStream>(bytes);
  // Three unrelated bytes come before the file. The reader takes ownership of the stream and must
  // start at its current position, not at zero.
  stream->SetPosition(3);
  WebpReader reader(std::move(stream));
  EXPECT_EQ(ComparePixels(ReadAllRows(reader), picture), "");
}

}  // namespace
}  // namespace velto::test
