#pragma once
// Run-length encoded pixel data of 4- and 8-bit BMP files (BI_RLE4, BI_RLE8).

#include <cstddef>
#include <cstdint>

#include "platform/bmp/Dib.h"

namespace velto::bmp {

// The bytes of a run-length stream, taken a command at a time. This one holds them all in
// memory; a stream read from a file refills its window as the decoder goes.
class RleStream {
 public:
  // The longest command: an escape and 255 literal indices of a byte each, padded to even.
  static constexpr size_t kMaxCommandBytes = 2 + 256;

  RleStream(const uint8_t* data, size_t size) : at_(data), end_(data + size) {}
  virtual ~RleStream() = default;
  RleStream(const RleStream&) = delete;
  RleStream& operator=(const RleStream&) = delete;

  // The next n bytes (n at most kMaxCommandBytes), taken; null when fewer are left.
  const uint8_t* Take(size_t n) {
    if (static_cast<size_t>(end_ - at_) < n && !Refill(n)) return nullptr;
    const uint8_t* taken = at_;
    at_ += n;
    return taken;
  }

 protected:
  // Makes at least n bytes available in [at_, end_) if the stream has them; false when not.
  virtual bool Refill(size_t) { return false; }

  const uint8_t* at_;
  const uint8_t* end_;
};

// Decodes a stream row by row, from the bottom row up, keeping only where it stands. Pixels the
// stream skips (a delta, an early end of line or of bitmap) are index 0.
class RleDecoder {
 public:
  // format: Bits4 or Bits8.
  RleDecoder(RleStream& stream, DibFormat format, int32_t width, int32_t height);

  // Writes the next row's pixels (the bytes of a Dib row before its padding) to row, or with a
  // null row passes over them. False when a run or a delta leaves the picture.
  bool NextRow(uint8_t* row);
  // After the top row: reads the rest of the stream. False when it leaves the picture, or when
  // the data ended before the top row was complete.
  bool Finish();

 private:
  enum class Step { Go, End, Broken };
  Step Command(uint8_t* row);

  // Fixed for the stream.
  RleStream& stream_;
  bool nibbles_;
  int64_t width_, height_;
  // Writers of 8-bit run-length files (ImageMagick among them) send the padding that rounds a row
  // up to whole 4-byte words as pixels of the row; they are dropped. Anything longer is refused.
  int64_t rowEnd_;
  size_t pixelBytes_;
  // Where the stream stands.
  int64_t x_ = 0;      // 0..rowEnd_
  int64_t y_ = 0;      // 0..height_, counted from the bottom row
  int64_t next_ = 0;   // the row NextRow writes next
  bool ended_ = false;     // at the end-of-bitmap marker or the data's end
  bool complete_ = true;   // false when the data ended before the top row was complete
};

// Decodes the whole stream into dib, which is already allocated as Bits4 or Bits8. Returns false
// when a run or a delta leaves the image, or when the data ends before the top row is complete;
// nothing is read outside [data, data + size).
bool DecodeRle(const uint8_t* data, size_t size, Dib& dib);

}  // namespace velto::bmp
