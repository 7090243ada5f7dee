#pragma once
// The TIFF structure inside a JPEG's EXIF block (the APP1 payload after "Exif\0\0"), read
// defensively: every offset is checked against the block before it is followed, each directory
// is visited at most once, and the walk has a fixed depth (IFD0, its Exif and GPS directories,
// the Exif directory's interoperability directory, and IFD1 behind IFD0). Whatever does not
// fit that shape makes the whole block unreadable: callers then act as if there were no EXIF.
//
//   block:  "II*\0" or "MM\0*" | offset of IFD0 (4) | ... directories and values ...
//   IFD:    entry count (2) | entries, 12 bytes each | offset of the next IFD (4)
//   entry:  tag (2) | type (2) | count (4) | value, when it fits in 4 bytes, else its offset (4)

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace velto::exif {

// Tags this program reads or changes.
inline constexpr uint16_t kTagImageWidth = 0x0100;
inline constexpr uint16_t kTagImageLength = 0x0101;
inline constexpr uint16_t kTagStripOffsets = 0x0111;
inline constexpr uint16_t kTagOrientation = 0x0112;
inline constexpr uint16_t kTagStripByteCounts = 0x0117;
inline constexpr uint16_t kTagThumbnailOffset = 0x0201;  // JPEGInterchangeFormat
inline constexpr uint16_t kTagThumbnailLength = 0x0202;  // JPEGInterchangeFormatLength
inline constexpr uint16_t kTagExifIfd = 0x8769;
inline constexpr uint16_t kTagGpsIfd = 0x8825;
inline constexpr uint16_t kTagInteropIfd = 0xA005;
inline constexpr uint16_t kTagPixelXDimension = 0xA002;
inline constexpr uint16_t kTagPixelYDimension = 0xA003;

// Field types used when values are written back.
inline constexpr uint16_t kTypeShort = 3;
inline constexpr uint16_t kTypeLong = 4;

struct Entry {
  uint16_t tag = 0;
  uint16_t type = 0;
  uint32_t count = 0;
  size_t position = 0;     // of the 12-byte entry, from the start of the block
  size_t valueOffset = 0;  // where the value lies: position + 8 when it fits in the entry
  size_t valueBytes = 0;   // count times the type's size; at most the block's size
  bool Inline() const { return valueBytes <= 4; }
};

struct Directory {
  size_t position = 0;  // of the entry count
  std::vector<Entry> entries;
  uint32_t next = 0;  // offset of the next directory as stored, 0 for none

  size_t TableBytes() const { return 2 + 12 * entries.size() + 4; }
  size_t NextLinkPosition() const { return position + 2 + 12 * entries.size(); }
  const Entry* Find(uint16_t tag) const;
};

struct Layout {
  bool bigEndian = false;
  Directory ifd0;
  std::optional<Directory> exif;
  std::optional<Directory> gps;
  std::optional<Directory> interop;
  // IFD1 (the thumbnail's directory) when IFD0 links to one that reads cleanly. It is never
  // carried into an output, so a damaged one does not spoil the block: it is simply absent.
  std::optional<Directory> ifd1;
};

// Bytes per value of each TIFF field type; 0 for a type this reader does not know, which
// leaves a block in doubt since the extent of such a value cannot be told.
size_t TypeSize(uint16_t type);

// The layout of a block, or nothing when anything about it is in doubt.
std::optional<Layout> Parse(std::span<const uint8_t> block);

// Byte order of a parsed block, for reading and writing its numbers.
class ByteOrder {
 public:
  explicit ByteOrder(bool bigEndian) : bigEndian_(bigEndian) {}
  uint16_t Get16(std::span<const uint8_t> block, size_t at) const;
  uint32_t Get32(std::span<const uint8_t> block, size_t at) const;
  void Put16(std::span<uint8_t> block, size_t at, uint16_t value) const;
  void Put32(std::span<uint8_t> block, size_t at, uint32_t value) const;

 private:
  bool bigEndian_;
};

// The Orientation tag of IFD0, 1..8; 1 when the block, the tag or its value is unusable.
int ReadOrientation(std::span<const uint8_t> block);

}  // namespace velto::exif
