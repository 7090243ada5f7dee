#include "platform/bmp/BmpRle.h"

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

bool DecodeRle(const uint8_t* data, size_t size, Dib& dib) {
  const bool nibbles = dib.format == DibFormat::Bits4;
  const int64_t width = dib.width;
  const int64_t height = dib.height;
  // Writers of 8-bit run-length files (ImageMagick among them) send the padding that rounds a row
  // up to whole 4-byte words as pixels of the row; they are dropped. Anything longer is refused.
  const int64_t rowEnd = nibbles ? width : static_cast<int64_t>(dib.RowBytes());
  int64_t x = 0;  // 0..rowEnd
  int64_t y = 0;  // 0..height, counted from the bottom row as the stream runs
  size_t pos = 0;

  while (true) {
    // Data may end without the end-of-bitmap marker once the top row is complete.
    if (size - pos < 2) return y >= height || (y == height - 1 && x >= width);
    const uint8_t count = data[pos];
    const uint8_t code = data[pos + 1];
    pos += 2;

    if (count > 0) {  // a run: count pixels of one index, or of two alternating nibbles
      if (y >= height || count > rowEnd - x) return false;
      const IndexWriter row(dib.Row(static_cast<int32_t>(height - 1 - y)), nibbles);
      const uint8_t first = nibbles ? code >> 4 : code;
      const uint8_t second = nibbles ? code & 0x0F : code;
      for (int i = 0; i < count && x + i < width; ++i) row.Put(x + i, (i & 1) ? second : first);
      x += count;
      continue;
    }

    switch (code) {
      case kEndOfLine:
        x = 0;
        if (y < height) ++y;
        break;
      case kEndOfBitmap: return true;
      case kDelta: {
        if (size - pos < 2) return false;
        const int64_t right = data[pos];
        const int64_t up = data[pos + 1];
        pos += 2;
        if (right > rowEnd - x || up > height - y) return false;
        x += right;
        y += up;
        break;
      }
      default: {  // literal pixels, their bytes padded to an even count
        const size_t bytes = nibbles ? (code + 1u) / 2 : code;
        const size_t padded = bytes + (bytes & 1);
        if (padded > size - pos || y >= height || code > rowEnd - x) return false;
        const IndexWriter row(dib.Row(static_cast<int32_t>(height - 1 - y)), nibbles);
        const uint8_t* literal = data + pos;
        for (int i = 0; i < code && x + i < width; ++i) {
          const uint8_t index = nibbles ? (literal[i >> 1] >> ((i & 1) ? 0 : 4)) & 0x0F : literal[i];
          row.Put(x + i, index);
        }
        x += code;
        pos += padded;
        break;
      }
    }
  }
}

}  // namespace velto::bmp
