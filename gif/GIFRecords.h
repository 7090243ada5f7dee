#pragma once
// The fixed-size records of a GIF stream, held field by field as they stand in the file, with
// the bytes that introduce and label its blocks.

#include <array>
#include <cstdint>

#include "platform/core/Streams.h"

namespace velto {

// Block introducers and extension labels.
inline constexpr uint8_t kExtensionIntroducer = 0x21;
inline constexpr uint8_t kImageSeparator = 0x2C;
inline constexpr uint8_t kTrailerByte = 0x3B;
inline constexpr uint8_t kPlainTextLabel = 0x01;
inline constexpr uint8_t kGraphicControlLabel = 0xF9;
inline constexpr uint8_t kCommentLabel = 0xFE;
inline constexpr uint8_t kApplicationLabel = 0xFF;

// Bits shared by the screen flags and the placement flags.
inline constexpr uint8_t kColorTablePresent = 0x80;
inline constexpr uint8_t kColorTableSizeMask = 0x07;  // the table holds 2^(n+1) entries
// Screen flags only.
inline constexpr uint8_t kScreenResolutionMask = 0x70;
inline constexpr int kScreenResolutionShift = 4;
inline constexpr uint8_t kScreenSortFlag = 0x08;
// Placement flags only.
inline constexpr uint8_t kInterlacedFlag = 0x40;
inline constexpr uint8_t kPlacementSortFlag = 0x20;
inline constexpr uint8_t kPlacementReservedBits = 0x18;

// Entries of a colour table whose size field is n.
constexpr int ColorTableEntries(uint8_t flags) { return 2 << (flags & kColorTableSizeMask); }

// The logical screen descriptor.
struct TGIFScreenRecord {
  static constexpr int kSize = 7;  // bytes in the file
  uint16_t LogicalWidth = 0;       // pixels
  uint16_t LogicalHeight = 0;      // pixels
  uint8_t ScreenFlags = 0;
  uint8_t BackgroundIndex = 0;  // entry of the global colour table
  uint8_t AspectByte = 0;       // pixel aspect ratio code, 0 when not given
};

// The image descriptor of a frame.
struct TGIFPlacement {
  static constexpr int kSize = 10;  // bytes in the file
  uint8_t Separator = kImageSeparator;
  uint16_t Left = 0;    // pixels from the screen's left edge
  uint16_t Top = 0;     // pixels from the screen's top edge
  uint16_t Width = 0;   // pixels
  uint16_t Height = 0;  // pixels
  uint8_t PlacementFlags = 0;
};

// The graphic control block that follows the label.
struct TGIFControlRecord {
  static constexpr int kSize = 6;  // bytes in the file
  uint8_t BlockSize = 4;
  uint8_t Flags = 0;   // bit 0 transparent, bit 1 user input, bits 4-2 disposal, bits 7-5 reserved
  uint16_t Delay = 0;  // hundredths of a second
  uint8_t TransparentIndex = 0;
  uint8_t Terminator = 0;
};

// The plain text block that follows the label.
struct TGIFTextRecord {
  static constexpr int kSize = 13;  // bytes in the file
  uint8_t BlockSize = 12;
  uint16_t GridLeft = 0;    // pixels
  uint16_t GridTop = 0;     // pixels
  uint16_t GridWidth = 0;   // pixels
  uint16_t GridHeight = 0;  // pixels
  uint8_t CellWidth = 0;    // pixels
  uint8_t CellHeight = 0;   // pixels
  uint8_t ForegroundIndex = 0;
  uint8_t BackgroundIndex = 0;
};

// The on-disk form of each record, little-endian, and back.
std::array<uint8_t, TGIFScreenRecord::kSize> EncodeRecord(const TGIFScreenRecord& record);
void DecodeRecord(const uint8_t* bytes, TGIFScreenRecord& record);
std::array<uint8_t, TGIFPlacement::kSize> EncodeRecord(const TGIFPlacement& record);
void DecodeRecord(const uint8_t* bytes, TGIFPlacement& record);
std::array<uint8_t, TGIFControlRecord::kSize> EncodeRecord(const TGIFControlRecord& record);
void DecodeRecord(const uint8_t* bytes, TGIFControlRecord& record);
std::array<uint8_t, TGIFTextRecord::kSize> EncodeRecord(const TGIFTextRecord& record);
void DecodeRecord(const uint8_t* bytes, TGIFTextRecord& record);

// Reads a whole record with ReadExact; writes one with WriteBuffer.
template <class Record>
void ReadRecord(TStream& stream, Record& record);
template <class Record>
void WriteRecord(TStream& stream, const Record& record) {
  auto bytes = EncodeRecord(record);
  stream.WriteBuffer(bytes.data(), bytes.size());
}

// One byte, or false at the end of the stream.
bool ReadByte(TStream& stream, uint8_t& value);
void WriteByte(TStream& stream, uint8_t value);
// Moves the stream back over the byte just read.
void StepBack(TStream& stream);

}  // namespace velto
