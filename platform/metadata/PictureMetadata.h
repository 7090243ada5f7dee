#pragma once
// What a picture says about itself beside its pixels, as one set that travels from a format's
// reader to a writer: the EXIF block, the colour profile and the XMP packet. Each format stores
// them its own way (chunks, boxes, tags); here they are plain bytes.

#include <cstdint>
#include <vector>

namespace velto {

// What an output leaves out of its source's metadata. The colour profile always stays: without
// it the colours would change.
enum class MetadataStrip : uint8_t {
  None,
  Location,  // the GPS directory of the EXIF block and the exif:GPS... properties of the XMP packet
  All,       // the EXIF block, the XMP packet and comments
};

struct PictureMetadata {
  std::vector<uint8_t> exif;  // the TIFF block ("II*\0" or "MM\0*" first), without an "Exif\0\0" header
  std::vector<uint8_t> icc;   // a whole ICC profile
  std::vector<uint8_t> xmp;   // the XMP packet

  bool Empty() const { return exif.empty() && icc.empty() && xmp.empty(); }
  // The EXIF Orientation, 1..8; 1 without a readable EXIF block or tag.
  int Orientation() const;

  // The set for an output of width x height pixels made from this picture, turned upright: the
  // EXIF block rewritten with Orientation 1 and the new size and without its thumbnail (left out
  // when the block is in doubt), the XMP packet with tiff:Orientation 1, the profile as it is.
  PictureMetadata ForOutput(uint32_t width, uint32_t height) const;
  // The set without what strip names; an EXIF block in doubt goes whole when its location is to go.
  PictureMetadata Stripped(MetadataStrip strip) const;

  friend bool operator==(const PictureMetadata&, const PictureMetadata&) = default;
};

// An EXIF block as the formats store it, "Exif\0\0" and all, or with the 4-byte offset HEIF puts
// first: the TIFF block inside it, or the bytes as they are when they start with one already.
std::vector<uint8_t> TiffBlockOf(const std::vector<uint8_t>& stored);

}  // namespace velto
