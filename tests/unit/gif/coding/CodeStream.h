#pragma once
// Test helpers at the level of GIF image data: building code streams by hand, and listing the
// codes of a stream with the width each was read at.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velto::test {

// The published width rule of GIF's LZW: the width is m + 1 after a clear code and grows by
// one, up to 12, when the next entry to define reaches 2^width (which for m below 2 is at once).
class TWidthRule {
 public:
  explicit TWidthRule(int minCodeSize) : m_(minCodeSize) { Clear(); }
  int Width() const { return width_; }
  // Moves on past code.
  void After(int code);

 private:
  void Clear() {
    width_ = m_ + 1;
    limit_ = 2 << m_;
    next_ = (1 << m_) + 2;
    first_ = true;
  }
  int m_;
  int width_ = 0;
  int limit_ = 0;
  int next_ = 0;
  bool first_ = true;
};

// Packs codes least significant bit first, then cuts the bytes into sub-blocks.
class TCodeStreamBuilder {
 public:
  explicit TCodeStreamBuilder(uint8_t minCodeSize) : minCodeSize_(minCodeSize), rule_(minCodeSize) {}
  TCodeStreamBuilder& Code(int code, int width);
  // Codes at the widths of the published rule.
  TCodeStreamBuilder& Codes(const std::vector<int>& codes);
  // The minimum code size byte, the codes in sub-blocks of blockSize bytes and, when asked, the
  // 0 terminator.
  std::vector<uint8_t> Finish(int blockSize = 255, bool terminator = true) const;

 private:
  uint8_t minCodeSize_;
  TWidthRule rule_;
  std::vector<uint8_t> bytes_;
  uint32_t acc_ = 0;
  int bits_ = 0;
};

struct TListedCode {
  int code;
  int width;
};

struct TCodeListing {
  int minCodeSize = 0;
  std::vector<TListedCode> codes;  // up to and including the end code
  size_t bytesUsed = 0;            // through the terminator
};

// Reads image data with the published width rule.
TCodeListing ListCodes(const std::vector<uint8_t>& imageData);

// The same image data with its bytes cut again into sub-blocks whose lengths run through
// lengths, over and over; the minimum code size byte and the terminator stay.
std::vector<uint8_t> CutIntoSubBlocks(const std::vector<uint8_t>& imageData, const std::vector<int>& lengths);

// Codes of a listing without the widths.
std::vector<int> CodesOf(const TCodeListing& listing);

// Rows of an interlaced frame in the order they are sent.
inline std::vector<int> InterlacedRowOrder(int height) {
  std::vector<int> rows;
  const int first[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int r = first[pass]; r < height; r += step[pass]) rows.push_back(r);
  return rows;
}

}  // namespace velto::test
