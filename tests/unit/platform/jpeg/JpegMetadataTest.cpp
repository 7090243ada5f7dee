// Which of a source's metadata segments an output keeps, in which order and in what form.

#include <gtest/gtest.h>

#include <string>

#include "ExifTestSupport.h"
#include "platform/metadata/ExifParser.h"
#include "platform/metadata/JpegMetadata.h"

namespace velto::test {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }
// Takes its first argument by value and appends the second, so callers can build payloads from
// constants such as kExifHeader without changing them.
Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Six-byte prefix of an EXIF APP1 payload; the tests check that output segments begin with it and
// skip it to reach the TIFF block.
const Bytes kExifHeader = {'E', 'x', 'i', 'f', 0, 0};
// Both namespace strings end in a NUL byte, so an XMP payload is just namespace plus packet, and
// the packet can be cut back out by the namespace's size.
const std::string kXmpNamespace = std::string("http://ns.adobe.com/xap/1.0/") + '\0';
const std::string kExtendedNamespace = std::string("http://ns.adobe.com/xmp/extension/") + '\0';

// An APP1 payload for a camera-like EXIF block whose Orientation tag holds the given value.
Bytes ExifSegment(uint16_t orientation) { return Concat(kExifHeader, CameraExif(false, orientation).Build()); }

// An ICC chunk: identifier, number, count, then part of a profile. The first chunk begins with a
// profile header whose colour space (bytes 16..19) is the one given.
Bytes IccChunk(int number, int count, const std::string& colourSpace = "RGB ") {
  // Identifier with its NUL, then one byte each for the chunk number and the chunk count; both are
  // cast to uint8_t.
  Bytes chunk = Concat(Text(std::string("ICC_PROFILE") + '\0'), {uint8_t(number), uint8_t(count)});
  // The 200 data bytes all equal the chunk number, so chunks with different numbers have different
  // payloads and the tests can tell their order from the bytes alone.
  Bytes data(200, uint8_t(number));
  if (number == 1) std::copy(colourSpace.begin(), colourSpace.end(), data.begin() + 16);
  return Concat(chunk, data);
}

// Builds a failure message: for each segment, its marker in hex, a colon and up to 12 payload
// bytes, with non-printable bytes shown as dots.
std::string Describe(const std::vector<JpegSegment>& segments) {
  std::string text;
  for (const JpegSegment& segment : segments) {
    char head[16];
    std::snprintf(head, sizeof head, "%02X:", segment.marker);
    text += head;
    const size_t shown = std::min<size_t>(segment.payload.size(), 12);
    for (size_t i = 0; i < shown; ++i) text += std::isprint(segment.payload[i]) ? char(segment.payload[i]) : '.';
    text += ' ';
  }
  return text;
}

// Eleven segments go in and five are expected out: the first EXIF, main XMP, extended XMP, the ICC
// chunk and the short comment. Everything else is dropped, including the second EXIF, the unknown
// APP1, MPF, APP13, APP14 and the comment too long for a segment.
TEST(JpegMetadata, KeepsEachKindInOutputOrderAndDropsTheRest) {
  JpegMetadata metadata;
  const Bytes comment = Text("first comment");
  const Bytes xmp = Text(kXmpNamespace + "<x:xmpmeta>title</x:xmpmeta>");
  const Bytes extended = Text(kExtendedNamespace + "0123456789ABCDEF0123456789ABCDEF....rest");
  metadata.Add(kMarkerCom, comment);
  metadata.Add(kMarkerApp2, IccChunk(1, 1));
  metadata.Add(kMarkerApp1, xmp);
  metadata.Add(kMarkerApp1, extended);
  metadata.Add(kMarkerApp1, ExifSegment(6));
  metadata.Add(kMarkerApp1, ExifSegment(3));                           // a second EXIF: ignored
  metadata.Add(kMarkerApp1, Text(std::string("Foo") + '\0' + "x"));    // unknown APP1
  metadata.Add(kMarkerApp2, Text(std::string("MPF") + '\0' + "II*"));  // multi-picture index
  metadata.Add(0xED, Text("Photoshop 3.0"));                           // APP13
  metadata.Add(0xEE, Text("Adobe"));                                   // APP14
  metadata.Add(kMarkerCom, Bytes(kMaxSegmentPayload + 1, 'x'));        // cannot be a segment

  // Orientation comes from the first EXIF segment (6), not the second (3).
  EXPECT_EQ(metadata.Orientation(), 6);
  const std::vector<JpegSegment> out = metadata.ForOutput(100, 50, false);
  ASSERT_EQ(out.size(), 5u) << Describe(out);
  EXPECT_EQ(out[0].marker, kMarkerApp1);
  EXPECT_TRUE(std::equal(kExifHeader.begin(), kExifHeader.end(), out[0].payload.begin()));
  // The kept EXIF block is rewritten to say 1, since the output pixels are stored upright.
  EXPECT_EQ(exif::ReadOrientation(std::span(out[0].payload).subspan(6)), 1);
  EXPECT_EQ(out[1].payload, xmp);
  EXPECT_EQ(out[2].payload, extended);
  EXPECT_EQ(out[3].marker, kMarkerApp2);
  EXPECT_EQ(out[3].payload, IccChunk(1, 1));
  EXPECT_EQ(out[4].marker, kMarkerCom);
  EXPECT_EQ(out[4].payload, comment);
}

TEST(JpegMetadata, GreyOutputsKeepEverythingButTheColourProfile) {
  JpegMetadata metadata;
  metadata.Add(kMarkerApp1, ExifSegment(1));
  metadata.Add(kMarkerApp2, IccChunk(1, 1));
  metadata.Add(kMarkerCom, Text("c"));
  const std::vector<JpegSegment> out = metadata.ForOutput(8, 8, true);
  ASSERT_EQ(out.size(), 2u) << Describe(out);
  EXPECT_EQ(out[0].marker, kMarkerApp1);
  EXPECT_EQ(out[1].marker, kMarkerCom);
}

// Each case lists the chunks in input order and the chunk numbers expected in the output.
TEST(JpegMetadata, IccChunksGoOutInTheirNumberedOrderOnlyWhenTheyMakeOneRgbProfile) {
  struct Case {
    const char* name;
    std::vector<Bytes> chunks;
    std::vector<int> expectedOrder;  // chunk numbers written, empty: no profile
  };
  const Case cases[] = {
      {"in order", {IccChunk(1, 3), IccChunk(2, 3), IccChunk(3, 3)}, {1, 2, 3}},
      {"out of order", {IccChunk(3, 3), IccChunk(1, 3), IccChunk(2, 3)}, {1, 2, 3}},
      {"one missing", {IccChunk(1, 3), IccChunk(3, 3)}, {}},
      {"one twice", {IccChunk(1, 3), IccChunk(1, 3), IccChunk(3, 3)}, {}},
      {"counts disagree", {IccChunk(1, 2), IccChunk(2, 3)}, {}},
      {"number zero", {IccChunk(0, 1)}, {}},
      {"count zero", {IccChunk(1, 0)}, {}},
      {"grey profile", {IccChunk(1, 1, "GRAY")}, {}},
      {"CMYK profile", {IccChunk(1, 2, "CMYK"), IccChunk(2, 2)}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JpegMetadata metadata;
    for (const Bytes& chunk : c.chunks) metadata.Add(kMarkerApp2, chunk);
    const std::vector<JpegSegment> out = metadata.ForOutput(8, 8, false);
    ASSERT_EQ(out.size(), c.expectedOrder.size()) << Describe(out);
    // Each output chunk is rebuilt from its expected number and the number of chunks written. For
    // "out of order", input 3, 1, 2 must come out as 1, 2, 3, each with count 3.
    for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i].payload, IccChunk(c.expectedOrder[i], int(out.size())));
  }
}

// Only a one-digit value is replaced, so the payload length never changes. A two-digit value, an
// unclosed attribute and a value that belongs to another tag are all left as they are.
TEST(JpegMetadata, XmpOrientationBecomesOneWithoutMovingAnyByte) {
  struct Case {
    const char* packet;
    const char* expected;
  };
  const Case cases[] = {
      {R"(<rdf:Description tiff:Orientation="6" tiff:Make="X"/>)",
       R"(<rdf:Description tiff:Orientation="1" tiff:Make="X"/>)"},
      {R"(<rdf:Description tiff:Orientation = '8'/>)", R"(<rdf:Description tiff:Orientation = '1'/>)"},
      {"<tiff:Orientation>3</tiff:Orientation>", "<tiff:Orientation>1</tiff:Orientation>"},
      {R"(<tiff:Orientation>12</tiff:Orientation> tiff:Orientation="6)",
       R"(<tiff:Orientation>12</tiff:Orientation> tiff:Orientation="6)"},
      {R"(exif:PixelXDimension="6" tiff:Orientation)", R"(exif:PixelXDimension="6" tiff:Orientation)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.packet);
    JpegMetadata metadata;
    metadata.Add(kMarkerApp1, Text(kXmpNamespace + c.packet));
    const std::vector<JpegSegment> out = metadata.ForOutput(8, 8, false);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(std::string(out[0].payload.begin() + kXmpNamespace.size(), out[0].payload.end()), c.expected);
  }
}

// An extended XMP part with no main packet produces no segment at all.
TEST(JpegMetadata, ExtendedXmpNeedsTheMainPacket) {
  JpegMetadata metadata;
  metadata.Add(kMarkerApp1, Text(kExtendedNamespace + "part"));
  EXPECT_TRUE(metadata.ForOutput(8, 8, false).empty());
}

TEST(JpegMetadata, AnUnreadableExifBlockIsLeftOutAndLeavesOrientationOne) {
  Bytes looping = ExifSegment(6);
  ExifBuilder builder = CameraExif(false, 6);
  // Build is called only to fill ifd0At and the entry offsets; its bytes are discarded.
  builder.Build();
  // IFD0's Exif pointer aimed back at IFD0 itself.
  const size_t pointer = kExifHeader.size() + builder.EntryOf(builder.ifd0At, exif::kTagExifIfd) + 8;
  looping[pointer] = uint8_t(builder.ifd0At);
  looping[pointer + 1] = looping[pointer + 2] = looping[pointer + 3] = 0;

  JpegMetadata metadata;
  metadata.Add(kMarkerApp1, looping);
  metadata.Add(kMarkerApp1, ExifSegment(8));  // only the first EXIF segment counts
  metadata.Add(kMarkerCom, Text("kept"));
  // The looping block yields orientation 1, and the later EXIF holding 8 is not consulted.
  EXPECT_EQ(metadata.Orientation(), 1);
  const std::vector<JpegSegment> out = metadata.ForOutput(8, 8, false);
  // Both EXIF segments are left out, so only the comment remains.
  ASSERT_EQ(out.size(), 1u) << Describe(out);
  EXPECT_EQ(out[0].marker, kMarkerCom);
}

}  // namespace
}  // namespace velto::test
