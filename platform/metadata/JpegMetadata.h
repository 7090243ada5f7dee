#pragma once
// The metadata segments of a JPEG file, and which of them go into a picture made from it:
//
//   segment                         kept in an output as
//   APP1 "Exif\0\0" (the first)     the block rewritten for the output (ExifRewriter.h); none
//                                   when the block is in doubt
//   APP1 XMP packet (the first)     as read, with tiff:Orientation set to 1
//   APP1 extended XMP               as read, in file order, when the main packet is kept
//   APP2 "ICC_PROFILE\0" chunks     in chunk order, for a colour output, when the chunks make
//                                   one whole RGB profile
//   COM                             as read
//
// Everything else is left out: JFIF and Adobe segments describe the source's coding (the encoder
// writes its own), MPF and maker segments point at the source's other images or bytes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/metadata/PictureMetadata.h"

namespace velto {

inline constexpr uint8_t kMarkerApp1 = 0xE1;
inline constexpr uint8_t kMarkerApp2 = 0xE2;
inline constexpr uint8_t kMarkerCom = 0xFE;
// A segment's length field counts itself: 65535 - 2 bytes of payload at most.
inline constexpr size_t kMaxSegmentPayload = 65533;

struct JpegSegment {
  uint8_t marker = 0;            // second byte of the marker: 0xE1 for APP1, ...
  std::vector<uint8_t> payload;  // what follows the length field
};

class JpegMetadata {
 public:
  // Takes one segment of the source, in file order. Kinds not listed above, and payloads too
  // long for a segment, are passed over.
  void Add(uint8_t marker, std::span<const uint8_t> payload);

  bool Empty() const;
  // The source's EXIF Orientation, 1..8; 1 without a readable EXIF block or tag.
  int Orientation() const { return orientation_; }

  // The segments for an output of width x height pixels, in the order they are to be written:
  // EXIF, XMP, extended XMP, ICC chunks, comments. A grey output gets no colour profile.
  // What Strip named is left out.
  std::vector<JpegSegment> ForOutput(uint32_t width, uint32_t height, bool grayscale) const;

  // Leaves what strip names out of every output made from these segments; the source's own
  // Orientation still turns its picture.
  void Strip(MetadataStrip strip) { strip_ = strip; }

  // The same set as a format-neutral one, for an output in another format: the EXIF block, the
  // main XMP packet without its namespace header, and the whole colour profile.
  PictureMetadata Picture() const;
  // Segments that carry picture's metadata into a JPEG file; a block too long for one segment
  // is left out.
  static JpegMetadata FromPicture(const PictureMetadata& picture);

  friend bool operator==(const JpegMetadata&, const JpegMetadata&) = default;

 private:
  using Bytes = std::vector<uint8_t>;

  Bytes exif_;  // TIFF block after the "Exif\0\0" header; empty: none, or not readable
  bool exifSeen_ = false;
  int orientation_ = 1;
  Bytes xmp_;  // whole payload, namespace header included; empty: none
  std::vector<Bytes> extendedXmp_;
  std::vector<Bytes> iccChunks_;  // whole payloads, in file order
  std::vector<Bytes> comments_;
  MetadataStrip strip_ = MetadataStrip::None;
};

}  // namespace velto
