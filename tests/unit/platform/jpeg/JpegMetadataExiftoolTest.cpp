// A phone-like source made with ImageMagick and exiftool (Orientation 6, camera, date, GPS,
// thumbnail, XMP with an extended part, a comment, a colour profile larger than one segment)
// goes through a resize, a grey conversion and a rotate-style save; exiftool then reads what
// each output keeps.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "JpegTestSupport.h"
#include "platform/graphics/Canvas.h"
#include "platform/jpeg/JPEGImage.h"
#include "support/Tools.h"

namespace velto::test {
namespace {

namespace fs = std::filesystem;
using testing::RunTool;
using testing::ShellQuoted;

using Tags = std::map<std::string, std::string>;

constexpr size_t kLongDescription = 70000;  // beyond one XMP segment: exiftool extends the packet

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(value >> (24 - 8 * i));
}

// An RGB display profile of about 100 KB: a header, a description and a large private tag, so
// that it needs two APP2 segments.
std::vector<uint8_t> LargeRgbProfile() {
  const std::string text = "Velto test profile";
  // Signature, reserved, ASCII count, the text with its NUL, then empty Unicode and ScriptCode
  // parts; padded to 4 bytes.
  std::vector<uint8_t> desc((12 + text.size() + 1 + 4 + 4 + 2 + 1 + 67 + 3) / 4 * 4, 0);
  std::copy_n("desc", 4, desc.begin());
  Put32(desc, 8, uint32_t(text.size() + 1));
  std::copy(text.begin(), text.end(), desc.begin() + 12);
  std::vector<uint8_t> data = {'d', 'a', 't', 'a', 0, 0, 0, 0, 0, 0, 0, 1};
  for (int i = 0; i < 100000; ++i) data.push_back(uint8_t(i * 7));

  const size_t tableEnd = 128 + 4 + 2 * 12;
  std::vector<uint8_t> profile(tableEnd, 0);
  const char* header = "lcms\x02\x10\0\0mntrRGB XYZ ";
  std::copy(header, header + 20, profile.begin() + 4);
  std::copy_n("acsp", 4, profile.begin() + 36);
  Put32(profile, 128, 2);
  const std::pair<const char*, const std::vector<uint8_t>*> tags[] = {{"desc", &desc}, {"vlto", &data}};
  for (size_t i = 0; i < 2; ++i) {
    const size_t entry = 132 + 12 * i;
    std::copy_n(tags[i].first, 4, profile.begin() + long(entry));
    Put32(profile, entry + 4, uint32_t(profile.size()));
    Put32(profile, entry + 8, uint32_t(tags[i].second->size()));
    profile.insert(profile.end(), tags[i].second->begin(), tags[i].second->end());
  }
  Put32(profile, 0, uint32_t(profile.size()));
  return profile;
}

// Every tag exiftool finds, as "Group:Name" -> value, numbers as numbers.
Tags ReadTags(const fs::path& file) {
  const auto result = RunTool("exiftool -args -n -G1 -a " + ShellQuoted(file.string()) + " 2>&1");
  EXPECT_EQ(result.status, 0) << result.output;
  Tags tags;
  std::istringstream lines(result.output);
  for (std::string line; std::getline(lines, line);) {
    const size_t equals = line.find('=');
    if (line.size() > 1 && line[0] == '-' && equals != std::string::npos)
      tags[line.substr(1, equals - 1)] = line.substr(equals + 1);
  }
  return tags;
}

std::vector<uint8_t> ExtractProfile(const fs::path& file, const fs::path& into) {
  RunTool("exiftool -b -ICC_Profile " + ShellQuoted(file.string()) + " > " + ShellQuoted(into.string()));
  return ReadBytes(into);
}

class ExiftoolRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    profile_ = LargeRgbProfile();
    WriteBytes(Path("profile.icc"), profile_);
    // Upright 64 x 40: red, green / blue, yellow quadrants; stored turned left for tag 6.
    const std::string make =
        "convert -size 64x40 'xc:rgb(230,210,40)' -fill 'rgb(220,40,40)' -draw 'rectangle 0,0 31,19' "
        "-fill 'rgb(40,180,60)' -draw 'rectangle 32,0 63,19' -fill 'rgb(40,60,200)' -draw 'rectangle 0,20 31,39' "
        "-rotate 270 -strip -quality 95 " +
        ShellQuoted(Path("source.jpg").string()) + " && convert -size 8x8 xc:red " +
        ShellQuoted(Path("thumb.jpg").string()) +
        " && exiftool -q -overwrite_original -Orientation#=6 -Make=VeltoCam '-Model=Model Seven'"
        " '-DateTimeOriginal=2021:07:14 10:20:30' -GPSLatitude=46.05 -GPSLatitudeRef=N -GPSLongitude=14.5"
        " -GPSLongitudeRef=E -ExifImageWidth=40 -ExifImageHeight=64 '-XMP-dc:Title=Upright test'"
        " -XMP-tiff:Orientation#=6 '-XMP-dc:Description=" +
        std::string(kLongDescription, 'd') +
        "'"
        " '-Comment=kept comment' " +
        ShellQuoted("-ICC_Profile<=" + Path("profile.icc").string()) + " " +
        ShellQuoted("-ThumbnailImage<=" + Path("thumb.jpg").string()) + " " + ShellQuoted(Path("source.jpg").string());
    const auto made = RunTool(make + " 2>&1");
    ASSERT_EQ(made.status, 0) << made.output;

    // The source holds what the outputs are checked for, so no check below can pass by absence.
    const Tags source = ReadTags(Path("source.jpg"));
    ASSERT_EQ(source.count("IFD1:ThumbnailImage"), 1u);
    ASSERT_EQ(source.count("XMP-xmpNote:HasExtendedXMP"), 1u);
    ASSERT_EQ(source.at("IFD0:Orientation"), "6");
    ASSERT_EQ(ExtractProfile(Path("source.jpg"), Path("source.icc")), profile_);
  }

  fs::path Path(const std::string& name) const { return scratch_.Path() / name; }

  // Loads the source with the switch as given, checking its reported size.
  void Load(TJPEGImage& image, bool useMetadata) {
    image.SetUseMetadata(useMetadata);
    image.LoadFromFile(Path("source.jpg").string());
    EXPECT_EQ(image.Width(), useMetadata ? 64 : 40);
    EXPECT_EQ(image.Height(), useMetadata ? 40 : 64);
  }

  // The fast grade's steps at half size: stretch-draw, assign, quality 89, save.
  void ResizeToHalf(bool useMetadata, const fs::path& output) {
    TJPEGImage image;
    Load(image, useMetadata);
    TBitmap half;
    half.SetWidth(image.Width() / 2);
    half.SetHeight(image.Height() / 2);
    half.Canvas().StretchDraw(half.Canvas().ClipRect(), image);
    image.Assign(&half);
    image.SetCompressionQuality(89);
    image.SaveToFile(output.string());
  }

  void ExpectSourceTags(const Tags& tags) {
    EXPECT_EQ(tags.at("IFD0:Make"), "VeltoCam");
    EXPECT_EQ(tags.at("IFD0:Model"), "Model Seven");
    EXPECT_EQ(tags.at("ExifIFD:DateTimeOriginal"), "2021:07:14 10:20:30");
    EXPECT_EQ(tags.at("GPS:GPSLatitudeRef"), "N");
    EXPECT_NEAR(std::stod(tags.at("GPS:GPSLatitude")), 46.05, 1e-9);
    EXPECT_NEAR(std::stod(tags.at("GPS:GPSLongitude")), 14.5, 1e-9);
    EXPECT_EQ(tags.at("IFD0:Orientation"), "1");
    EXPECT_EQ(tags.at("XMP-tiff:Orientation"), "1");
    EXPECT_EQ(tags.at("XMP-dc:Title"), "Upright test");
    EXPECT_EQ(tags.at("XMP-dc:Description"), std::string(kLongDescription, 'd'));
    EXPECT_EQ(tags.at("File:Comment"), "kept comment");
    EXPECT_EQ(tags.count("IFD1:ThumbnailImage"), 0u);
  }

  TempDir scratch_;
  std::vector<uint8_t> profile_;
};

TEST_F(ExiftoolRoundTrip, ResizedOutputKeepsTheMetadataWithOrientationOneAndItsOwnSize) {
  ResizeToHalf(true, Path("resized.jpg"));
  const Tags tags = ReadTags(Path("resized.jpg"));
  ExpectSourceTags(tags);
  EXPECT_EQ(tags.at("File:ImageWidth"), "32");
  EXPECT_EQ(tags.at("File:ImageHeight"), "20");
  EXPECT_EQ(tags.at("ExifIFD:ExifImageWidth"), "32");
  EXPECT_EQ(tags.at("ExifIFD:ExifImageHeight"), "20");
  EXPECT_EQ(tags.at("ICC_Profile:ProfileDescription"), "Velto test profile");
  EXPECT_EQ(ExtractProfile(Path("resized.jpg"), Path("resized.icc")), profile_);

  // The pixels stand upright: red at the top left, yellow at the bottom right.
  TJPEGImage output;
  output.LoadFromFile(Path("resized.jpg").string());
  const TBitmap& bitmap = output.Bitmap();
  const TColor topLeft = bitmap.Pixel(4, 4), bottomRight = bitmap.Pixel(28, 16);
  EXPECT_GT(GetRValue(topLeft), 180);
  EXPECT_LT(GetGValue(topLeft), 80);
  EXPECT_GT(GetGValue(bottomRight), 170);
  EXPECT_LT(GetBValue(bottomRight), 80);
}

TEST_F(ExiftoolRoundTrip, GreyOutputKeepsAllButTheColourProfile) {
  TJPEGImage image;
  Load(image, true);
  image.SetGrayscale(true);
  image.DIBNeeded();
  image.Compress();
  image.SaveToFile(Path("grey.jpg").string());
  const Tags tags = ReadTags(Path("grey.jpg"));
  ExpectSourceTags(tags);
  EXPECT_EQ(tags.at("File:ColorComponents"), "1");
  EXPECT_EQ(tags.at("ExifIFD:ExifImageWidth"), "64");
  EXPECT_EQ(tags.at("ExifIFD:ExifImageHeight"), "40");
  EXPECT_EQ(tags.count("ICC-header:ColorSpaceData"), 0u);
  EXPECT_EQ(tags.count("ICC_Profile:ProfileDescription"), 0u);
}

// Rotate writes through a new image, handed the source's metadata.
TEST_F(ExiftoolRoundTrip, AFreshImageWritesTheMetadataItIsGiven) {
  TJPEGImage source;
  Load(source, true);
  TBitmap turned;
  turned.SetWidth(40);
  turned.SetHeight(64);
  turned.Canvas().StretchDraw(turned.Canvas().ClipRect(), source);
  TJPEGImage output;
  output.SetUseMetadata(true);
  output.SetMetadata(source.Metadata());
  output.Assign(&turned);
  output.SaveToFile(Path("turned.jpg").string());
  const Tags tags = ReadTags(Path("turned.jpg"));
  ExpectSourceTags(tags);
  EXPECT_EQ(tags.at("ExifIFD:ExifImageWidth"), "40");
  EXPECT_EQ(tags.at("ExifIFD:ExifImageHeight"), "64");
  EXPECT_EQ(ExtractProfile(Path("turned.jpg"), Path("turned.icc")), profile_);
}

TEST_F(ExiftoolRoundTrip, WithTheSwitchOffNothingIsCarriedAndNothingTurned) {
  ResizeToHalf(false, Path("exact.jpg"));
  const Tags tags = ReadTags(Path("exact.jpg"));
  EXPECT_EQ(tags.at("File:ImageWidth"), "20");
  EXPECT_EQ(tags.at("File:ImageHeight"), "32");
  for (const char* absent : {"IFD0:Make", "IFD0:Orientation", "ExifIFD:DateTimeOriginal", "XMP-dc:Title",
                             "File:Comment", "ICC-header:ColorSpaceData"})
    EXPECT_EQ(tags.count(absent), 0u) << absent;
}

}  // namespace
}  // namespace velto::test
