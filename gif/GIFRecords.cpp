/*
 * Converts the four fixed GIF records to and from their little-endian byte form, field by field at
 * fixed offsets. It also supplies the byte-level stream helpers the loaders use to look ahead.
 * ReadRecord requests exactly kSize bytes and then decodes them. ReadRecord is instantiated only
 * for the four record types, so no other type links.
 */
#include "gif/GIFRecords.h"

#include "gif/coding/GIFErrors.h"

namespace velto {

namespace {

// Low byte first: the bytes 0x40 0x01 give 0x0140 = 320.
uint16_t GetWord(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

// The inverse of GetWord: 320 is stored as 0x40 and then 0x01.
void PutWord(uint8_t* bytes, uint16_t value) {
  bytes[0] = static_cast<uint8_t>(value);
  bytes[1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

// Seven bytes: the width at offset 0, the height at 2, then the flags, the background index and
// the aspect code.
std::array<uint8_t, TGIFScreenRecord::kSize> EncodeRecord(const TGIFScreenRecord& record) {
  std::array<uint8_t, TGIFScreenRecord::kSize> bytes{};
  PutWord(&bytes[0], record.LogicalWidth);
  PutWord(&bytes[2], record.LogicalHeight);
  bytes[4] = record.ScreenFlags;
  bytes[5] = record.BackgroundIndex;
  bytes[6] = record.AspectByte;
  return bytes;
}

void DecodeRecord(const uint8_t* bytes, TGIFScreenRecord& record) {
  record.LogicalWidth = GetWord(&bytes[0]);
  record.LogicalHeight = GetWord(&bytes[2]);
  record.ScreenFlags = bytes[4];
  record.BackgroundIndex = bytes[5];
  record.AspectByte = bytes[6];
}

// Ten bytes with the separator at offset 0, so the written record includes its own 0x2C
// introducer.
std::array<uint8_t, TGIFPlacement::kSize> EncodeRecord(const TGIFPlacement& record) {
  std::array<uint8_t, TGIFPlacement::kSize> bytes{};
  bytes[0] = record.Separator;
  PutWord(&bytes[1], record.Left);
  PutWord(&bytes[3], record.Top);
  PutWord(&bytes[5], record.Width);
  PutWord(&bytes[7], record.Height);
  bytes[9] = record.PlacementFlags;
  return bytes;
}

void DecodeRecord(const uint8_t* bytes, TGIFPlacement& record) {
  record.Separator = bytes[0];
  record.Left = GetWord(&bytes[1]);
  record.Top = GetWord(&bytes[3]);
  record.Width = GetWord(&bytes[5]);
  record.Height = GetWord(&bytes[7]);
  record.PlacementFlags = bytes[9];
}

// Begins at the block size byte that follows the label and ends with the terminator byte.
std::array<uint8_t, TGIFControlRecord::kSize> EncodeRecord(const TGIFControlRecord& record) {
  std::array<uint8_t, TGIFControlRecord::kSize> bytes{};
  bytes[0] = record.BlockSize;
  bytes[1] = record.Flags;
  PutWord(&bytes[2], record.Delay);
  bytes[4] = record.TransparentIndex;
  bytes[5] = record.Terminator;
  return bytes;
}

void DecodeRecord(const uint8_t* bytes, TGIFControlRecord& record) {
  record.BlockSize = bytes[0];
  record.Flags = bytes[1];
  record.Delay = GetWord(&bytes[2]);
  record.TransparentIndex = bytes[4];
  record.Terminator = bytes[5];
}

// Thirteen bytes beginning with the block size; the text sub-blocks that follow are not part of
// it.
std::array<uint8_t, TGIFTextRecord::kSize> EncodeRecord(const TGIFTextRecord& record) {
  std::array<uint8_t, TGIFTextRecord::kSize> bytes{};
  bytes[0] = record.BlockSize;
  PutWord(&bytes[1], record.GridLeft);
  PutWord(&bytes[3], record.GridTop);
  PutWord(&bytes[5], record.GridWidth);
  PutWord(&bytes[7], record.GridHeight);
  bytes[9] = record.CellWidth;
  bytes[10] = record.CellHeight;
  bytes[11] = record.ForegroundIndex;
  bytes[12] = record.BackgroundIndex;
  return bytes;
}

void DecodeRecord(const uint8_t* bytes, TGIFTextRecord& record) {
  record.BlockSize = bytes[0];
  record.GridLeft = GetWord(&bytes[1]);
  record.GridTop = GetWord(&bytes[3]);
  record.GridWidth = GetWord(&bytes[5]);
  record.GridHeight = GetWord(&bytes[7]);
  record.CellWidth = bytes[9];
  record.CellHeight = bytes[10];
  record.ForegroundIndex = bytes[11];
  record.BackgroundIndex = bytes[12];
}

// Decodes only after ReadExact has been asked for all kSize bytes into a local buffer.
template <class Record>
void ReadRecord(TStream& stream, Record& record) {
  uint8_t bytes[Record::kSize];
  ReadExact(stream, bytes, Record::kSize);
  DecodeRecord(bytes, record);
}

// Explicit instantiations: these four are the only record types other files can use with
// ReadRecord.
template void ReadRecord(TStream&, TGIFScreenRecord&);
template void ReadRecord(TStream&, TGIFPlacement&);
template void ReadRecord(TStream&, TGIFControlRecord&);
template void ReadRecord(TStream&, TGIFTextRecord&);

// Returns false on a short read, which callers treat as the end of the stream.
bool ReadByte(TStream& stream, uint8_t& value) { return stream.Read(&value, 1) == 1; }

void WriteByte(TStream& stream, uint8_t value) { stream.WriteBuffer(&value, 1); }

// Seeks back one byte; callers use it right after a successful ReadByte, to look ahead at a byte
// without consuming it.
void StepBack(TStream& stream) { stream.Seek(-1, TSeekOrigin::soCurrent); }

}  // namespace velto
