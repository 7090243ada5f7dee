#pragma once
// Encoding of a frame's image data: the minimum code size byte, the codes in sub-blocks and the
// terminator. TLZWEncoder compresses; TRLEEncoder writes a stream any GIF decoder reads but only
// ever refers to single pixels and to table entries that hold runs of one pixel.

#include <cstdint>
#include <memory>

#include "gif/coding/GIFWriter.h"
#include "platform/core/Streams.h"

namespace velto {

// Open addressing from (prefix, pixel) keys to codes.
class THashTable {
 public:
  static constexpr int kSlotCount = 8009;  // prime; probing doubles the slot modulo it

  THashTable() { Reset(); }
  void Reset();
  void Store(uint32_t key, int code);
  // The code stored for key, or -1.
  int Find(uint32_t key) const {
    const int h = Probe(key);
    return h >= 0 && !IsEmpty(h) ? static_cast<int>(Slots[h] & 0xFFF) : -1;
  }

  // For a lookup followed by a store: the slot holding key, or else the empty slot where Store
  // would put it, or -1 when the probe walked a whole cycle of full slots.
  int Probe(uint32_t key) const {
    int h = SlotOf(key);
    for (int probes = 0; probes < kSlotCount; ++probes) {
      const uint32_t k = Slots[h] >> 12;
      if (k == key || k == kEmptyKey) return h;
      h = NextSlot(h);
    }
    return -1;
  }
  bool IsEmpty(int slot) const { return (Slots[slot] >> 12) == kEmptyKey; }
  int CodeAt(int slot) const { return static_cast<int>(Slots[slot] & 0xFFF); }
  void StoreAt(int slot, uint32_t key, int code) { Slots[slot] = key << 12 | (static_cast<uint32_t>(code) & 0xFFF); }

  // (key XOR key / 16) mod 8009, for a key below 2^20. The quotient comes from a multiply:
  // below 2^20, (x * 536268) >> 32 equals x / 8009 for every x, and costs less than a division.
  static int SlotOf(uint32_t key) {
    const uint32_t x = key ^ (key >> 4);
    const auto q = static_cast<uint32_t>((uint64_t{x} * 536268u) >> 32);
    return static_cast<int>(x - q * kSlotCount);
  }

 private:
  // A slot is key × 4096 + code; a key is below 2^20, so all ones in the key part marks an
  // empty slot.
  static constexpr uint32_t kEmptyKey = 0xFFFFF;

  static int NextSlot(int h) {
    const int d = h == 0 ? 1 : kSlotCount - h;
    h -= d;
    return h < 0 ? h + kSlotCount : h;
  }

  uint32_t Slots[kSlotCount];
};

class TGIFEncoder {
 public:
  virtual ~TGIFEncoder() = default;

  // Writes the image data of a frame of width × height pixels (bits per pixel, every pixel below
  // colorLimit; bits at most 8) to stream. A pixel at or above colorLimit raises
  // "颜色不在颜色表中", leaving what was written so far in the stream.
  void Encode(TStream& stream, int bits, int colorLimit, const uint8_t* pixels, bool interlaced,
              int32_t height, int32_t width);

 protected:
  virtual void EmitCode(int code);
  virtual void EmitClear();
  virtual void EncodeBody() = 0;

  // True when Cursor addresses the next pixel to send.
  bool AdvancePixel() { return --PixelsLeft > 0 || NextSpan(); }
  // The span of pixels at Cursor is used up: move to the next interlaced row, if any.
  bool NextSpan();
  int CheckedPixel(uint8_t pixel) const {
    if (pixel >= ColorLimit) RaiseColorNotInMap();
    return pixel;
  }
  [[noreturn]] static void RaiseColorNotInMap();

  int ColorLimit = 0;
  uint8_t PixelBits = 0;
  TStream* TargetStream = nullptr;
  int32_t ImageWidth = 0;
  int32_t ImageHeight = 0;
  bool InterlaceOrder = false;
  const uint8_t* SourcePixels = nullptr;
  TGIFWriter* BlockWriter = nullptr;
  uint32_t BitAccumulator = 0;
  int BitCount = 0;  // 0..7 between codes
  bool JustCleared = false;
  int CodeWidth = 0;
  int StartWidth = 0;
  uint16_t MaxCodeForWidth = 0;
  uint16_t ResetCode = 0;
  uint16_t StopCode = 0;
  uint16_t FirstFreeCode = 0;
  const uint8_t* Cursor = nullptr;
  int64_t PixelsLeft = 0;  // in the row when interlaced, else in the frame
  int32_t RowIndex = 0;
  int PassIndex = 0;
};

// Packs the low bits of code into the accumulator and sends whole bytes.
inline void TGIFEncoder::EmitCode(int code) {
  if (BitCount > 0)
    BitAccumulator = static_cast<uint32_t>(code) << BitCount | (BitAccumulator & ((1u << BitCount) - 1));
  else
    BitAccumulator = static_cast<uint32_t>(code);
  BitCount += CodeWidth;
  for (; BitCount >= 8; BitCount -= 8) {
    BlockWriter->PutByte(static_cast<uint8_t>(BitAccumulator));
    BitAccumulator >>= 8;
  }
  if (code == StopCode) {
    for (; BitCount > 0; BitCount -= 8) {
      BlockWriter->PutByte(static_cast<uint8_t>(BitAccumulator));
      BitAccumulator >>= 8;
    }
  }
}

class TLZWEncoder final : public TGIFEncoder {
 protected:
  void EmitCode(int code) override;
  void EmitClear() override;
  void EncodeBody() override;

 private:
  uint16_t CurrentPrefix = 0;
  uint16_t NextFree = 0;
  std::unique_ptr<THashTable> Codes;
};

class TRLEEncoder final : public TGIFEncoder {
 public:
  // The integer square root, rounded down.
  static int64_t IntSqrt(int64_t x);
  // Codes needed to send a run of count pixels from an empty table whose runs may grow up to
  // limit pixels: runs of 1, 2, 3, ... pixels, restarting after limit codes.
  static int64_t CodesForRun(int64_t count, int64_t limit);

 protected:
  void EmitClear() override;
  void EncodeBody() override;

 private:
  void EmitRunCode(int code);
  void FlushAfterClear(int64_t count);
  void FlushPlainOrRestart(int64_t count);
  void FlushWithKnownRuns(int64_t count);
  void FlushRun(int64_t count);

  int RunCodeLimit = 0;  // run codes a table holds before the clear that keeps it under 4096
  int BumpStart = 0;
  int ClearStart = 0;
  int RunPixel = 0;  // -1 before the first pixel
  int TableRunMax = 0;
  int TableRunPixel = 0;
  int CodesSinceClear = 0;
  int ClearAt = 0;
  int BumpAt = 0;
};

}  // namespace velto
