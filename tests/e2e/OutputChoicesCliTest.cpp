// velto-resize's output choices on real files, checked with other programs' readers: the output
// format (alpha over white, names that never meet, earlier outputs left out of a folder), the
// metadata left out, never larger, and the file-size ceiling.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/Tools.h"
#include "unit/app/BatchFixture.h"

namespace velto {
namespace {


std::string Resize(const std::string& arguments) { return testing::ShellQuoted(VELTO_RESIZE_PROGRAM) + " " + arguments; }

class OutputChoicesCli : public ::testing::Test {
 protected:
  testing::ToolResult Run(const std::string& command) { return testing::RunInFolder(folder.Path(), command); }
  std::string Read(const std::string& name) {
    std::ifstream in(folder.Path() / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  testing::BatchFolder folder;
};

// a.png: 120 x 60, transparent, with a half-transparent red block from (20, 10) to (59, 39).
constexpr const char* kMakeAlphaPng =
    "convert -size 120x60 xc:none -fill 'rgba(255,0,0,0.5)' -draw 'rectangle 20,10 59,39' a.png";

TEST_F(OutputChoicesCli, EveryFormatTakesItsExtensionAndAlphaGoesOverWhiteWhereItHasNone) {
  ASSERT_EQ(Run(kMakeAlphaPng).status, 0);
  const struct {
    const char* format;
    const char* output;
    // Prints "WxH corner block" of out.png, a PNG made from the output by the format's own decoder.
    const char* decode;
    bool alpha;
  } cases[] = {
      {"jpeg", "mini-a.jpg", "convert mini-a.jpg out.png", false},
      {"bmp", "mini-a.bmp", "convert mini-a.bmp out.png", false},
      {"gif", "mini-a.gif", "convert mini-a.gif out.png", false},
      {"webp", "mini-a.webp", "dwebp -quiet mini-a.webp -o out.png", true},
      {"tiff", "mini-a.tif", "convert mini-a.tif out.png", true},
      {"jxl", "mini-a.jxl", "djxl mini-a.jxl out.png >/dev/null 2>&1", true},
      {"avif", "mini-a.avif", "avifdec mini-a.avif out.png >/dev/null", true},
      {"heic", "mini-a.heic", "heif-convert mini-a.heic out.png >/dev/null", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    const testing::ToolResult run = Run(Resize("-m prefix -s 60 -f ") + c.format + " a.png");
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_TRUE(folder.Exists(c.output));
    const testing::ToolResult decoded = Run(std::string(c.decode) + " && convert out.png -format "
                                            "'%wx%h %[fx:round(255*p{0,0}.a)] %[fx:round(255*p{0,0}.g)] "
                                            "%[fx:round(255*p{20,12}.g)]' info:");
    ASSERT_EQ(decoded.status, 0) << decoded.output;
    int width = 0, height = 0, cornerAlpha = 0, cornerGreen = 0, blockGreen = 0;
    ASSERT_EQ(std::sscanf(decoded.output.c_str(), "%dx%d %d %d %d", &width, &height, &cornerAlpha, &cornerGreen, &blockGreen), 5)
        << decoded.output;
    EXPECT_EQ(width, 60);
    EXPECT_EQ(height, 30);
    if (c.alpha) {
      EXPECT_EQ(cornerAlpha, 0);
    } else {
      // Over white: the transparent corner is white, the half-transparent red pink (green about 128).
      EXPECT_EQ(cornerAlpha, 255);
      EXPECT_GE(cornerGreen, 235);
      EXPECT_NEAR(blockGreen, 128, 30);
    }
    std::filesystem::remove(folder.Path() / c.output);
  }
  // Not a format at all: refused before anything is written.
  const testing::ToolResult refused = Run(Resize("-m prefix -s 60 -f pcx a.png"));
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.output.find("pcx"), std::string::npos) << refused.output;
}

TEST_F(OutputChoicesCli, TwoSourcesOfOneNameBothGetWrittenAndAreNotTakenAgain) {
  ASSERT_EQ(Run(std::string(kMakeAlphaPng) + " && convert -size 80x40 gradient:navy-orange a.gif && "
                "convert -size 80x40 gradient:red-blue b.bmp")
                .status,
            0);
  const testing::ToolResult run = Run(Resize("-m prefix -s 40 -f jpeg ."));
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(folder.Entries(),
            (std::vector<std::string>{"a.gif", "a.png", "b.bmp", "mini-a.gif.jpg", "mini-a.png.jpg", "mini-b.jpg"}));
  // Which is which: the GIF's gradient is opaque everywhere, the PNG's corner was transparent.
  const testing::ToolResult corners =
      Run("convert mini-a.gif.jpg mini-a.png.jpg -format '%[fx:round(255*p{0,0}.g)] ' info:");
  int gifGreen = 0, pngGreen = 0;
  ASSERT_EQ(std::sscanf(corners.output.c_str(), "%d %d", &gifGreen, &pngGreen), 2) << corners.output;
  EXPECT_LT(gifGreen, 100);
  EXPECT_GT(pngGreen, 235);
  // A second run over the folder writes the same three again and nothing more.
  const testing::ToolResult again = Run(Resize("-m prefix -s 40 -f jpeg ."));
  ASSERT_EQ(again.status, 0) << again.output;
  EXPECT_EQ(folder.Entries().size(), 6u);
}

TEST_F(OutputChoicesCli, WithKeepAnimationGifAndWebpStayAnimatedBothWays) {
  // Three frames of 0.2 s, looping for ever; the second one transparent but for a blue disc. Back
  // in GIF, each frame shows as it did: the second one's corner transparent.
  ASSERT_EQ(Run("convert -dispose background -delay 20 -size 80x60 xc:red "
                "\\( xc:none -fill blue -draw 'circle 40,30 40,10' \\) xc:green -loop 0 a.gif")
                .status,
            0);
  const testing::ToolResult toWebp = Run(Resize("-m prefix -s 40 -a -f webp a.gif"));
  ASSERT_EQ(toWebp.status, 0) << toWebp.output;
  const std::string webp = Run("webpmux -info mini-a.webp").output;
  EXPECT_NE(webp.find("Canvas size: 40 x 30"), std::string::npos) << webp;
  EXPECT_NE(webp.find("Loop Count : 0"), std::string::npos) << webp;
  EXPECT_NE(webp.find("Number of frames: 3"), std::string::npos) << webp;
  EXPECT_NE(webp.find("transparency"), std::string::npos) << webp;

  std::filesystem::rename(folder.Path() / "mini-a.webp", folder.Path() / "w.webp");
  const testing::ToolResult toGif = Run(Resize("-m prefix -s 20 -a -f gif w.webp"));
  ASSERT_EQ(toGif.status, 0) << toGif.output;
  const testing::ToolResult frames =
      Run("convert mini-w.gif -coalesce -format '%wx%h %T %[fx:round(255*p{0,0}.a)]|' info:");
  EXPECT_EQ(frames.output, "20x15 20 255|20x15 20 0|20x15 20 255|") << frames.output;

  // Without -a both become their first frame.
  ASSERT_EQ(Run(Resize("-m prefix -s 40 -f webp a.gif")).status, 0);
  EXPECT_EQ(Run("webpmux -info mini-a.webp").output.find("animation"), std::string::npos);
  ASSERT_EQ(Run(Resize("-m prefix -s 20 -f gif w.webp")).status, 0);
  EXPECT_EQ(Run("identify -format '%T|' mini-w.gif").output, "0|");
}

// A photo with a colour profile, given a location in EXIF and XMP, a maker and a comment.
class PhotoMetadataCli : public OutputChoicesCli {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(VELTO_TEST_DATA_DIR "/corpora/jpeg/generated/icc_profile.jpg", folder.Path() / "p.jpg");
    const testing::ToolResult tagged =
        Run("exiftool -q -overwrite_original -GPSLatitude=46.05 -GPSLatitudeRef=N -GPSLongitude=14.5 "
            "-GPSLongitudeRef=E -Make=VeltoCam -XMP-exif:GPSLatitude='46,3.0N' -XMP-dc:Title=Lake "
            "-Comment='a comment' p.jpg");
    ASSERT_EQ(tagged.status, 0) << tagged.output;
  }
  // The output's tags as exiftool reads them, one "Group:Tag" a line.
  std::string Tags(const std::string& file) {
    return Run("exiftool -n -a -G1 -f -p '$Make|$GPS:GPSLatitude|$XMP-exif:GPSLatitude|$XMP-dc:Title|"
               "$Comment|$ICC_Profile:ProfileDescription' " + file)
        .output;
  }
};

TEST_F(PhotoMetadataCli, LocationOrEverythingButTheProfileGoesInEveryFormatThatCarriesIt) {
  const std::string profile = Run("exiftool -s -s -s -ICC_Profile:ProfileDescription p.jpg").output;
  ASSERT_FALSE(profile.empty());
  const std::string description = profile.substr(0, profile.find('\n'));
  const struct {
    const char* format;
    const char* output;
    bool comments;  // whether the format's writer carries comments at all
  } formats[] = {{"keep", "mini-p.jpg", true}, {"webp", "mini-p.webp", false}, {"png", "mini-p.png", false}};
  for (const auto& f : formats) {
    SCOPED_TRACE(f.format);
    const testing::ToolResult kept = Run(Resize("-m prefix -s 100 -f ") + f.format + " p.jpg");
    ASSERT_EQ(kept.status, 0) << kept.output;
    EXPECT_EQ(Tags(f.output), std::string("VeltoCam|46.05|46.05|Lake|") + (f.comments ? "a comment" : "-") + "|" +
                                  description + "\n");

    const testing::ToolResult location = Run(Resize("-m prefix -s 100 --strip-location -f ") + f.format + " p.jpg");
    ASSERT_EQ(location.status, 0) << location.output;
    EXPECT_EQ(Tags(f.output),
              std::string("VeltoCam|-|-|Lake|") + (f.comments ? "a comment" : "-") + "|" + description + "\n");
    EXPECT_EQ(Run("exiftool -validate -warning -a -s -s -s " + std::string(f.output)).output.substr(0, 2), "OK");

    const testing::ToolResult all = Run(Resize("-m prefix -s 100 --strip -f ") + f.format + " p.jpg");
    ASSERT_EQ(all.status, 0) << all.output;
    EXPECT_EQ(Tags(f.output), "-|-|-|-|-|" + description + "\n");
  }
}

TEST_F(OutputChoicesCli, NeverLargerKeepsTheSourcesBytesAndInOverwriteModeTheSource) {
  // A heavily compressed JPEG grows when written again at quality 95; a BMP at its own size does not.
  testing::WriteJpeg("small.jpg", 60, 40, 20);
  testing::WriteBmp("b.bmp", 60, 40);
  const std::string source = Read("small.jpg");
  const testing::ToolResult run = Run(Resize("-m prefix -s 60 -q 95 --never-larger small.jpg b.bmp"));
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(Read("mini-small.jpg"), source);
  EXPECT_EQ(Read("mini-b.bmp"), Read("b.bmp"));
  // Without the option the output is the larger file.
  ASSERT_EQ(Run(Resize("-m prefix -s 60 -q 95 small.jpg")).status, 0);
  EXPECT_GT(Read("mini-small.jpg").size(), source.size());

  const auto before = std::filesystem::last_write_time(folder.Path() / "small.jpg");
  const testing::ToolResult overwrite = Run(Resize("-m overwrite -y -s 60 -q 95 --never-larger small.jpg"));
  ASSERT_EQ(overwrite.status, 0) << overwrite.output;
  EXPECT_EQ(Read("small.jpg"), source);
  EXPECT_EQ(std::filesystem::last_write_time(folder.Path() / "small.jpg"), before);
  EXPECT_EQ(folder.Entries().size(), 4u) << "a hidden output left behind";
  // A smaller output replaces its source as without the option.
  const testing::ToolResult smaller = Run(Resize("-m overwrite -y -s 30 -q 50 --never-larger small.jpg"));
  ASSERT_EQ(smaller.status, 0) << smaller.output;
  EXPECT_EQ(testing::JpegSize((folder.Path() / "small.jpg").string()), (testing::Size2{30, 20}));
}

TEST_F(OutputChoicesCli, MaxBytesBringsLossyOutputsUnderTheCeilingOrWarns) {
  ASSERT_EQ(Run("convert -size 400x300 plasma:fractal -seed 7 big.png && cp big.png big2.png").status, 0);
  const struct {
    const char* arguments;
    const char* output;
    uint64_t atMost;  // 0: no bound, a warning instead
    const char* warning;
  } cases[] = {
      {"-f jpeg --max-bytes 12K", "mini-big.jpg", 12 * 1024, nullptr},
      {"-f webp --max-bytes 6K", "mini-big.webp", 6 * 1024, nullptr},
      {"-f avif --max-bytes 4K", "mini-big.avif", 4 * 1024, nullptr},
      {"-f jpeg --max-bytes 500", "mini-big.jpg", 0, "上限 500"},
      {"--max-bytes 2K", "mini-big.png", 0, "无损格式"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const testing::ToolResult run = Run(Resize("-m prefix -s 400 ") + c.arguments + " big.png");
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_TRUE(folder.Exists(c.output));
    const uint64_t bytes = std::filesystem::file_size(folder.Path() / c.output);
    if (c.atMost) {
      EXPECT_LE(bytes, c.atMost);
      // Not brought down further than the ceiling asks: well over a quarter of it.
      EXPECT_GT(bytes, c.atMost / 4);
      EXPECT_EQ(run.output, "");
    } else {
      EXPECT_NE(run.output.find("big.png: "), std::string::npos) << run.output;
      EXPECT_NE(run.output.find(c.warning), std::string::npos) << run.output;
    }
  }
  // Without a ceiling the same output is larger than the first ceiling.
  ASSERT_EQ(Run(Resize("-m prefix -s 400 -f jpeg big.png")).status, 0);
  EXPECT_GT(std::filesystem::file_size(folder.Path() / "mini-big.jpg"), 12u * 1024);
  for (const char* bad : {"12Q", "0", "-5K", "1.2.3M"}) {
    const testing::ToolResult refused = Run(Resize("-m prefix --max-bytes ") + testing::ShellQuoted(bad) + " big2.png");
    EXPECT_EQ(refused.status, 2) << bad;
    EXPECT_FALSE(folder.Exists("mini-big2.png")) << bad;
  }
}

}  // namespace
}  // namespace velto
