// What an output leaves out of its source's metadata: the location (the GPS directory of EXIF,
// the exif:GPS... properties of XMP) or everything but the colour profile, in the format-neutral
// set and in a JPEG's segments.

#include <gtest/gtest.h>

#include <string>

#include "ExifTestSupport.h"
#include "platform/metadata/ExifParser.h"
#include "platform/metadata/ExifRewriter.h"
#include "platform/metadata/JpegMetadata.h"
#include "platform/metadata/PictureMetadata.h"
#include "platform/metadata/XmpLocation.h"

namespace velto::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Text and String copy between strings and byte vectors one byte per character.
Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }
std::string String(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// True when needle occurs as one contiguous run inside haystack.
bool Contains(const Bytes& haystack, const Bytes& needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

// The bool parameter is the EXIF byte order handed to CameraExif; the naming lambda labels false
// Intel and true Motorola.
class GpsByteOrders : public ::testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(Exif, GpsByteOrders, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Motorola" : "Intel"; });

TEST_P(GpsByteOrders, WithoutGpsDropsThePointerAndTheDirectoryAndKeepsTheRest) {
  // A camera block in the parameter's byte order with orientation 6, which must still read back as
  // 6 once the GPS directory is gone.
  ExifBuilder builder = CameraExif(GetParam(), 6);
  // The latitude's rational lies outside its entry: its bytes must go with the directory.
  builder.gps.push_back(builder.Rational(0x0004, 0x0BADF00D, 0x0C0FFEE0));
  const Bytes block = builder.Build();
  const Bytes latitude = Bytes(block.begin() + static_cast<ptrdiff_t>(builder.gpsAt), block.begin() + static_cast<ptrdiff_t>(builder.gpsAt) + 2);
  const auto before = exif::Parse(block);
  ASSERT_TRUE(before && before->gps);

  const auto out = exif::WithoutGps(block);
  ASSERT_TRUE(out);
  // The block keeps its size, so every remaining offset stays put and each kept entry's value
  // bytes can be compared at its own offset.
  ASSERT_EQ(out->size(), block.size());
  const auto layout = exif::Parse(*out);
  ASSERT_TRUE(layout);
  EXPECT_FALSE(layout->gps);
  EXPECT_FALSE(layout->ifd0.Find(exif::kTagGpsIfd));
  // Exactly one entry leaves IFD0, the pointer to the GPS directory.
  EXPECT_EQ(layout->ifd0.entries.size(), before->ifd0.entries.size() - 1);
  // Every other tag of IFD0 reads as before, the Exif directory and IFD1 are still found.
  for (const exif::Entry& entry : before->ifd0.entries) {
    if (entry.tag == exif::kTagGpsIfd) continue;
    const exif::Entry* kept = layout->ifd0.Find(entry.tag);
    ASSERT_TRUE(kept) << "tag " << entry.tag;
    EXPECT_EQ(Bytes(out->begin() + kept->valueOffset, out->begin() + kept->valueOffset + kept->valueBytes),
              Bytes(block.begin() + entry.valueOffset, block.begin() + entry.valueOffset + entry.valueBytes));
  }
  EXPECT_EQ(exif::ReadOrientation(*out), 6);
  ASSERT_TRUE(layout->exif && layout->ifd1);
  EXPECT_EQ(layout->exif->entries.size(), before->exif->entries.size());
  // Nothing of the GPS directory is left to read: its table and its rational are zeros.
  const exif::ByteOrder order(GetParam());
  // The rational is written in the block's own byte order so it matches the stored bytes; finding
  // it in the source first shows that the search can succeed at all.
  Bytes rational(8);
  order.Put32(rational, 0, 0x0BADF00D);
  order.Put32(rational, 4, 0x0C0FFEE0);
  EXPECT_TRUE(Contains(block, rational));
  EXPECT_FALSE(Contains(*out, rational));
  // Every byte of the GPS table, from gpsAt over TableBytes, must be zero in the output.
  for (size_t i = builder.gpsAt; i < builder.gpsAt + before->gps->TableBytes(); ++i) ASSERT_EQ((*out)[i], 0) << i;
}

TEST(ExifWithoutGps, ABlockWithoutGpsComesBackAsItWasAndADoubtfulOneNotAtAll) {
  ExifBuilder builder = CameraExif(false, 1);
  builder.gps.clear();
  const Bytes block = builder.Build();
  // A block with no GPS directory comes back byte for byte as it went in.
  EXPECT_EQ(exif::WithoutGps(block), block);
  // The string constructor stops at the embedded NUL, so the input is only the three bytes "II*",
  // which cannot be parsed and gives no result.
  EXPECT_FALSE(exif::WithoutGps(Text("II*\0 not a block")));
}

// The expected packet is built by overwriting each listed part with as many spaces, so a case
// passes only if BlankXmpLocation produces exactly that string.
TEST(XmpLocation, EveryGpsPropertyBecomesBlanksAndNothingElseChanges) {
  struct Case {
    const char* name;
    std::string packet;
    std::vector<std::string> blanked;  // the parts of packet that become blanks, each found once
  };
  const Case cases[] = {
      {"attributes", R"(<rdf:Description exif:GPSLatitude="51,30.5N" tiff:Make="Velto" exif:GPSLongitude='0,7W'/>)",
       {R"(exif:GPSLatitude="51,30.5N")", "exif:GPSLongitude='0,7W'"}},
      {"elements", "<exif:GPSAltitude>12/1</exif:GPSAltitude><tiff:Model>7</tiff:Model>",
       {"<exif:GPSAltitude>12/1</exif:GPSAltitude>"}},
      {"empty element", "<a><exif:GPSVersionID/><exif:DateTimeOriginal>x</exif:DateTimeOriginal></a>",
       {"<exif:GPSVersionID/>"}},
      {"blanks around =", R"(<d exif:GPSLatitudeRef = "N" />)", {R"(exif:GPSLatitudeRef = "N")"}},
      {"no location", R"(<d exif:ExposureTime="1/60"/>)", {}},
      // An element without its end tag is left as it is rather than cut at a guess.
      {"unclosed", "<exif:GPSAltitude>12/1", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string expected = c.packet;
    for (const std::string& part : c.blanked) {
      const size_t at = expected.find(part);
      ASSERT_NE(at, std::string::npos);
      // Replacing with the same length keeps the rest of the text at its offsets, as blanking in
      // place must.
      expected.replace(at, part.size(), std::string(part.size(), ' '));
    }
    Bytes packet = Text(c.packet);
    BlankXmpLocation(packet);
    EXPECT_EQ(String(packet), expected);
    // XmpHasLocation must follow what is left: in the unclosed case the GPS element stays, so a
    // location is still reported.
    EXPECT_EQ(XmpHasLocation(packet), expected.find("exif:GPS") != std::string::npos);
  }
}

TEST(PictureMetadataStripped, LocationAndAllLeaveOutTheirPartsAndKeepTheProfile) {
  PictureMetadata source;
  source.exif = CameraExif(false, 1).Build();
  source.icc = Text("a colour profile");
  source.xmp = Text(R"(<d exif:GPSLatitude="1N" tiff:Make="Velto"/>)");

  // Stripping nothing must give back an equal set.
  EXPECT_EQ(source.Stripped(MetadataStrip::None), source);

  const PictureMetadata location = source.Stripped(MetadataStrip::Location);
  const auto layout = exif::Parse(location.exif);
  ASSERT_TRUE(layout);
  EXPECT_FALSE(layout->gps);
  EXPECT_TRUE(layout->ifd0.Find(0x010F));  // Make
  EXPECT_EQ(String(location.xmp).find("GPS"), std::string::npos);
  EXPECT_NE(String(location.xmp).find("tiff:Make"), std::string::npos);
  EXPECT_EQ(location.icc, source.icc);

  // All empties both EXIF and XMP yet keeps the colour profile.
  const PictureMetadata all = source.Stripped(MetadataStrip::All);
  EXPECT_TRUE(all.exif.empty());
  EXPECT_TRUE(all.xmp.empty());
  EXPECT_EQ(all.icc, source.icc);
}

TEST(JpegMetadataStrip, OutputSegmentsLeaveOutWhatIsStrippedAndKeepTheOrientation) {
  // An APP1 EXIF payload is the six-byte header "Exif\0\0" followed by the TIFF block.
  const Bytes exifHeader = {'E', 'x', 'i', 'f', 0, 0};
  Bytes exif = exifHeader;
  const Bytes block = CameraExif(false, 6).Build();
  exif.insert(exif.end(), block.begin(), block.end());
  const Bytes xmp = Text(std::string("http://ns.adobe.com/xap/1.0/") + '\0' + R"(<d exif:GPSLatitude="1N"/>)");
  // An APP2 ICC payload is "ICC_PROFILE\0", a chunk number and a chunk count (here 1 of 1), then
  // the profile, whose colour space field at offset 16 is set to "RGB ".
  Bytes icc = Text(std::string("ICC_PROFILE") + '\0');
  icc.push_back(1);
  icc.push_back(1);
  Bytes profile(200, 7);
  std::copy_n("RGB ", 4, profile.begin() + 16);
  icc.insert(icc.end(), profile.begin(), profile.end());

  for (const MetadataStrip strip : {MetadataStrip::Location, MetadataStrip::All}) {
    SCOPED_TRACE(strip == MetadataStrip::All ? "all" : "location");
    JpegMetadata metadata;
    metadata.Add(kMarkerApp1, exif);
    metadata.Add(kMarkerApp1, xmp);
    metadata.Add(kMarkerApp2, icc);
    metadata.Add(kMarkerCom, Text("a comment"));
    metadata.Strip(strip);
    // The source is still turned by its own orientation.
    EXPECT_EQ(metadata.Orientation(), 6);

    std::string kinds;
    // Segments are told apart by marker, then APP1 payloads by their "Exif" prefix; any other APP1
    // is taken as the XMP packet.
    for (const JpegSegment& segment : metadata.ForOutput(30, 40, false)) {
      const std::string payload = String(segment.payload);
      if (segment.marker == kMarkerApp2) {
        kinds += "icc ";
        EXPECT_EQ(segment.payload, icc);
      } else if (segment.marker == kMarkerCom) {
        kinds += "comment ";
      } else if (payload.rfind("Exif", 0) == 0) {
        kinds += "exif ";
        // The six-byte Exif header is skipped so the TIFF block itself is parsed.
        const auto layout = exif::Parse(Bytes(segment.payload.begin() + 6, segment.payload.end()));
        ASSERT_TRUE(layout);
        EXPECT_FALSE(layout->gps);
        EXPECT_TRUE(layout->ifd0.Find(0x010F));
      } else {
        kinds += "xmp ";
        EXPECT_EQ(payload.find("GPS"), std::string::npos);
      }
    }
    // Location keeps all four kinds in this order, with their GPS parts removed; All leaves only
    // the profile.
    EXPECT_EQ(kinds, strip == MetadataStrip::All ? "icc " : "exif xmp icc comment ");
  }
}

TEST(JpegMetadataPicture, TheSetGoesIntoSegmentsAndComesBackWhole) {
  PictureMetadata picture;
  picture.exif = CameraExif(true, 1).Build();
  picture.xmp = Text("<x:xmpmeta/>");
  // Longer than one segment holds: split into numbered chunks and joined again.
  picture.icc.resize(150000);
  // A segment's 16-bit length keeps each payload under 64 KiB, and the i * 7 pattern makes a lost
  // or misordered chunk show up as a difference.
  for (size_t i = 0; i < picture.icc.size(); ++i) picture.icc[i] = static_cast<uint8_t>(i * 7);
  std::copy_n("RGB ", 4, picture.icc.begin() + 16);
  // Turning the set into segments with FromPicture and back with Picture must give an equal set.
  EXPECT_EQ(JpegMetadata::FromPicture(picture).Picture(), picture);
}

}  // namespace
}  // namespace velto::test
