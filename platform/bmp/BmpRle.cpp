#include "platform/bmp/BmpRle.h"

#include <cstring>

namespace velto::bmp {

namespace {

// Second byte of an escape (a first byte of 0).
constexpr uint8_t kEndOfLine = 0;
constexpr uint8_t kEndOfBitmap = 1;
constexpr uint8_t kDelta = 2;  // followed by two bytes: columns right, rows up

// Writes indices into one Dib row, whole bytes or nibbles (high nibble first).
class IndexWriter {
 public:
  IndexWriter(uint8_t* row, bool nibbles) : row_(row), nibbles_(nibbles) {}
  void Put(int64_t x, uint8_t index) const {
    if (!nibbles_) {
      row_[x] = index;
      return;
    }
    uint8_t& pair = row_[x >> 1];
    pair = (x & 1) ? static_cast<uint8_t>((pair & 0xF0) | (index & 0x0F))
                   : static_cast<uint8_t>((pair & 0x0F) | (index << 4));
  }

 private:
  uint8_t* row_;
  bool nibbles_;
};

}  // namespace

RleDecoder::RleDecoder(RleStream& stream, DibFormat format, int32_t width, int32_t height)
    : stream_(stream),
      nibbles_(format == DibFormat::Bits4),
      width_(width),
      height_(height),
      rowEnd_(nibbles_ ? width : static_cast<int64_t>(Dib::RowBytesFor(width, format))),
      pixelBytes_(Dib::PixelBytesFor(width, format)) {}

bool RleDecoder::NextRow(uint8_t* row) {
  if (row) std::memset(row, 0, pixelBytes_);
  const int64_t y = next_++;
  while (!ended_ && y_ == y)
    if (Command(row) == Step::Broken) return false;
  return true;
}

bool RleDecoder::Finish() {
  while (!ended_)
    if (Command(nullptr) == Step::Broken) return false;
  return complete_;
}

RleDecoder::Step RleDecoder::Command(uint8_t* row) {
  const uint8_t* op = stream_.Take(2);
  if (!op) {
    // Data may end without the end-of-bitmap marker once the top row is complete.
    ended_ = true;
    complete_ = y_ >= height_ || (y_ == height_ - 1 && x_ >= width_);
    return Step::End;
  }
  const uint8_t count = op[0];
  const uint8_t code = op[1];

  if (count > 0) {  // a run: count pixels of one index, or of two alternating nibbles
    if (y_ >= height_ || count > rowEnd_ - x_) return Step::Broken;
    if (row) {
      const IndexWriter writer(row, nibbles_);
      const uint8_t first = nibbles_ ? code >> 4 : code;
      const uint8_t second = nibbles_ ? code & 0x0F : code;
      for (int i = 0; i < count && x_ + i < width_; ++i) writer.Put(x_ + i, (i & 1) ? second : first);
    }
    x_ += count;
    return Step::Go;
  }

  switch (code) {
    case kEndOfLine:
      x_ = 0;
      if (y_ < height_) ++y_;
      return Step::Go;
    case kEndOfBitmap: ended_ = true; return Step::End;
    case kDelta: {
      const uint8_t* move = stream_.Take(2);
      if (!move) return Step::Broken;
      const int64_t right = move[0];
      const int64_t up = move[1];
      if (right > rowEnd_ - x_ || up > height_ - y_) return Step::Broken;
      x_ += right;
      y_ += up;
      return Step::Go;
    }
    default: {  // literal pixels, their bytes padded to an even count
      const size_t bytes = nibbles_ ? (code + 1u) / 2 : code;
      const uint8_t* literal = stream_.Take(bytes + (bytes & 1));
      if (!literal || y_ >= height_ || code > rowEnd_ - x_) return Step::Broken;
      if (row) {
        const IndexWriter writer(row, nibbles_);
        for (int i = 0; i < code && x_ + i < width_; ++i) {
          const uint8_t index = nibbles_ ? (literal[i >> 1] >> ((i & 1) ? 0 : 4)) & 0x0F : literal[i];
          writer.Put(x_ + i, index);
        }
      }
      x_ += code;
      return Step::Go;
    }
  }
}

bool DecodeRle(const uint8_t* data, size_t size, Dib& dib) {
  RleStream stream(data, size);
  RleDecoder decoder(stream, dib.format, dib.width, dib.height);
  for (int32_t y = dib.height - 1; y >= 0; --y)
    if (!decoder.NextRow(dib.Row(y))) return false;
  return decoder.Finish();
}

}  // namespace velto::bmp
