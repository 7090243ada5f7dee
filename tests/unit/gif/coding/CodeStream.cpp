/*
 * Builds and lists GIF LZW code streams for tests. TWidthRule follows the code width as table
 * entries are defined. TCodeStreamBuilder packs codes least significant bit first and wraps the
 * bytes into sub-blocks. ListCodes does the reverse: it joins the sub-blocks and reads codes at
 * the rule's width up to the end code. Malformed data raises std::runtime_error.
 */
#include "CodeStream.h"

#include <algorithm>
#include <stdexcept>

namespace velto::test {
namespace {

// The bytes of image data's sub-blocks one after the other; end is set behind the terminator.
std::vector<uint8_t> JoinSubBlocks(const std::vector<uint8_t>& imageData, size_t& end) {
  // Byte 0 is the minimum code size, so sub-blocks start at index 1.
  if (imageData.empty()) throw std::runtime_error("no minimum code size");
  std::vector<uint8_t> bytes;
  size_t pos = 1;
  for (;;) {
    if (pos >= imageData.size()) throw std::runtime_error("no terminator");
    const size_t n = imageData[pos++];
    if (n == 0) break;
    if (pos + n > imageData.size()) throw std::runtime_error("sub-block past the end");
    bytes.insert(bytes.end(), imageData.begin() + static_cast<long>(pos), imageData.begin() + static_cast<long>(pos + n));
    pos += n;
  }
  // end is the index just past the zero-length terminator.
  end = pos;
  return bytes;
}

// Appends bytes to out in sub-blocks whose lengths run through lengths, over and over.
void AppendSubBlocks(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes, const std::vector<int>& lengths) {
  size_t next = 0;
  for (size_t i = 0; i < bytes.size();) {
    // lengths needs at least one positive entry; the last block takes what is left, e.g. 600 bytes
    // with {255} give 255, 255, 90, and no bytes give no block.
    const size_t n = std::min(bytes.size() - i, static_cast<size_t>(lengths[next]));
    next = (next + 1) % lengths.size();
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), bytes.begin() + static_cast<long>(i), bytes.begin() + static_cast<long>(i + n));
    i += n;
  }
}

}  // namespace

void TWidthRule::After(int code) {
  // Code 2^m is the clear code and restarts the rule.
  if (code == 1 << m_) {
    Clear();
    return;
  }
  // The first code after a clear defines no entry. For m=2: width 3, limit 8, next 6; the second
  // code makes next 7, the third makes 8, so the fourth is read at width 4.
  if (!first_ && next_ < 4096) {
    ++next_;
    if (next_ >= limit_ && width_ < 12) {
      ++width_;
      limit_ *= 2;
    }
  }
  first_ = false;
}

TCodeStreamBuilder& TCodeStreamBuilder::Codes(const std::vector<int>& codes) {
  for (int code : codes) {
    Code(code, rule_.Width());
    rule_.After(code);
  }
  return *this;
}

TCodeStreamBuilder& TCodeStreamBuilder::Code(int code, int width) {
  // acc_ holds bits_ pending bits in its low end; code must fit in width bits, or its high bits
  // would overlap later codes.
  acc_ |= static_cast<uint32_t>(code) << bits_;
  bits_ += width;
  for (; bits_ >= 8; bits_ -= 8) {
    bytes_.push_back(static_cast<uint8_t>(acc_));
    acc_ >>= 8;
  }
  return *this;
}

std::vector<uint8_t> TCodeStreamBuilder::Finish(int blockSize, bool terminator) const {
  std::vector<uint8_t> data = bytes_;
  // A partial last byte goes out with zero high bits; Finish leaves the builder untouched, so it
  // can be called again.
  if (bits_ > 0) data.push_back(static_cast<uint8_t>(acc_));
  std::vector<uint8_t> out{minCodeSize_};
  AppendSubBlocks(out, data, {blockSize});
  if (terminator) out.push_back(0);
  return out;
}

TCodeListing ListCodes(const std::vector<uint8_t>& imageData) {
  TCodeListing listing;
  const std::vector<uint8_t> bits = JoinSubBlocks(imageData, listing.bytesUsed);
  listing.minCodeSize = imageData[0];

  // The end code, one past the clear code.
  const int stop = (1 << listing.minCodeSize) + 1;
  TWidthRule rule(listing.minCodeSize);
  // Stops when fewer bits remain than the current width, so padding in the last byte is never read
  // as a code.
  for (size_t bit = 0; bit + static_cast<size_t>(rule.Width()) <= 8 * bits.size();) {
    const int width = rule.Width();
    int code = 0;
    for (int i = 0; i < width; ++i, ++bit) code |= ((bits[bit / 8] >> (bit % 8)) & 1) << i;
    listing.codes.push_back({code, width});
    // The end code is listed before returning; anything after it is not read.
    if (code == stop) return listing;
    rule.After(code);
  }
  throw std::runtime_error("no end code");
}

std::vector<uint8_t> CutIntoSubBlocks(const std::vector<uint8_t>& imageData, const std::vector<int>& lengths) {
  size_t end = 0;
  const std::vector<uint8_t> bytes = JoinSubBlocks(imageData, end);
  std::vector<uint8_t> out{imageData[0]};
  AppendSubBlocks(out, bytes, lengths);
  out.push_back(0);
  // Bytes after the terminator are copied unchanged.
  out.insert(out.end(), imageData.begin() + static_cast<long>(end), imageData.end());
  return out;
}

std::vector<int> CodesOf(const TCodeListing& listing) {
  std::vector<int> codes;
  for (const TListedCode& c : listing.codes) codes.push_back(c.code);
  return codes;
}

}  // namespace velto::test
