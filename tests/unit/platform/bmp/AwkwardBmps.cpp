#include "AwkwardBmps.h"

#include <algorithm>
#include <cstdlib>

#include "BmpTestSupport.h"

namespace velto::test {

namespace fs = std::filesystem;

namespace {

// Deterministic bytes that differ from row to row and from pixel to pixel.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed) {}
  uint8_t Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<uint8_t>(state_ >> 24);
  }
  std::vector<uint8_t> Bytes(size_t n) {
    std::vector<uint8_t> out(n);
    for (uint8_t& b : out) b = Next();
    return out;
  }

 private:
  uint32_t state_;
};

std::vector<RGBQuad> ColourTable(size_t n, uint32_t seed) {
  Noise noise(seed);
  std::vector<RGBQuad> table(n);
  for (RGBQuad& q : table) q = {noise.Next(), noise.Next(), noise.Next(), 0};
  return table;
}

// Stored rows of an uncompressed file: random pixels and random padding, which must never show.
BmpFixture Uncompressed(int32_t width, int32_t height, uint16_t bitCount, uint32_t seed) {
  BmpFixture f;
  f.width = width;
  f.height = height;
  f.bitCount = bitCount;
  if (bitCount <= 8) f.table = ColourTable(size_t(1) << bitCount, seed);
  const size_t rowBytes = (static_cast<size_t>(width) * bitCount + 31) / 32 * 4;
  f.pixels = Noise(seed).Bytes(rowBytes * static_cast<size_t>(std::abs(height)));
  return f;
}

// A run-length stream written command by command.
class RleWriter {
 public:
  explicit RleWriter(bool nibbles) : nibbles_(nibbles) {}
  RleWriter& Run(uint8_t count, uint8_t code) { return Put({count, code}); }
  RleWriter& Literal(const std::vector<uint8_t>& indices) {
    Put({0, static_cast<uint8_t>(indices.size())});
    std::vector<uint8_t> data;
    for (size_t i = 0; i < indices.size(); ++i) {
      if (!nibbles_) data.push_back(indices[i]);
      else if (i % 2 == 0) data.push_back(static_cast<uint8_t>(indices[i] << 4));
      else data.back() |= indices[i] & 0x0F;
    }
    if (data.size() % 2) data.push_back(0);
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    return *this;
  }
  RleWriter& EndOfLine() { return Put({0, 0}); }
  RleWriter& EndOfBitmap() { return Put({0, 1}); }
  RleWriter& Delta(uint8_t right, uint8_t up) { return Put({0, 2, right, up}); }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  RleWriter& Put(std::initializer_list<uint8_t> b) {
    bytes_.insert(bytes_.end(), b);
    return *this;
  }
  bool nibbles_;
  std::vector<uint8_t> bytes_;
};

BmpFixture RunLength(int32_t width, int32_t height, bool nibbles, const RleWriter& stream) {
  BmpFixture f;
  f.width = width;
  f.height = height;
  f.bitCount = nibbles ? 4 : 8;
  f.compression = nibbles ? 2 : 1;
  f.table = ColourTable(nibbles ? 16 : 256, 7);
  f.pixels = stream.Bytes();
  return f;
}

std::vector<uint8_t> Indices(size_t n, uint32_t seed, unsigned limit) {
  std::vector<uint8_t> out = Noise(seed).Bytes(n);
  for (uint8_t& v : out) v = static_cast<uint8_t>(v % limit);
  return out;
}

// Runs, odd literals, a row cut short by its end of line, a run over the 8-bit row's padding,
// deltas within a row and across rows, and the end of the bitmap three rows below the top.
RleWriter RowsWithDeltas(bool nibbles) {
  const unsigned limit = nibbles ? 16 : 256;
  RleWriter w(nibbles);
  w.Run(5, 0x31).Literal(Indices(7, 1, limit)).Run(11, 0x42).EndOfLine();            // row 0: 23 pixels
  w.Run(3, 0x24).Delta(4, 0).Literal(Indices(3, 2, limit)).EndOfLine();               // row 1: ends at 10
  w.Delta(2, 3).Run(6, 0x57).EndOfLine();                                              // rows 2-4 skipped
  w.Run(nibbles ? 23 : 24, 0x19).EndOfLine();                                          // row 6, padding too
  for (uint32_t row = 7; row < 14; ++row) w.Literal(Indices(23, row, limit)).EndOfLine();
  w.Delta(0, 2).Run(20, 0x63).EndOfBitmap();  // row 16, then nothing up to the top
  return w;
}

// Rows of 700 pixels as two literals of 255 and a run: about 520 bytes a row, so that the
// stream's commands cross the reader's window again and again. lastGoodRow: from there a run
// overshoots the row.
RleWriter LongRows(int rows, int lastGoodRow) {
  RleWriter w(false);
  for (int row = 0; row < rows; ++row) {
    w.Literal(Indices(255, 2 * row, 256)).Literal(Indices(255, 2 * row + 1, 256));
    w.Run(row > lastGoodRow ? 200 : 190, static_cast<uint8_t>(row)).EndOfLine();
  }
  return w.EndOfBitmap();
}

MadeBmp Made(std::string name, const BmpFixture& fixture) { return {std::move(name), BuildBmp(fixture)}; }

}  // namespace

std::vector<MadeBmp> AwkwardBmps() {
  std::vector<MadeBmp> files;
  files.push_back(Made("bgr24-17x5-bottom-up", Uncompressed(17, 5, 24, 1)));
  files.push_back(Made("bgr24-5x7-top-down", Uncompressed(5, -7, 24, 2)));
  files.push_back(Made("bgr24-1x1", Uncompressed(1, 1, 24, 3)));
  files.push_back(Made("bgr24-2x1", Uncompressed(2, 1, 24, 4)));
  files.push_back(Made("bgr24-1x1200", Uncompressed(1, 1200, 24, 5)));
  files.push_back(Made("bgr24-1203x2-top-down", Uncompressed(1203, -2, 24, 6)));
  files.push_back(Made("bgra32-1031x3", Uncompressed(1031, 3, 32, 7)));
  files.push_back(Made("pal1-13x3-top-down", Uncompressed(13, -3, 1, 8)));
  files.push_back(Made("pal2-7x3", Uncompressed(7, 3, 2, 9)));
  files.push_back(Made("pal4-5x4", Uncompressed(5, 4, 4, 10)));
  files.push_back(Made("pal8-3x17", Uncompressed(3, 17, 8, 11)));

  BmpFixture rgb565 = Uncompressed(3, 2, 16, 12);
  rgb565.compression = 3;
  rgb565.masks = {0xF800, 0x07E0, 0x001F};
  files.push_back(Made("rgb565-3x2", rgb565));
  BmpFixture rgb444 = Uncompressed(3, -3, 16, 13);
  rgb444.compression = 3;
  rgb444.masks = {0x0F00, 0x00F0, 0x000F};
  files.push_back(Made("masked16-444-3x3-top-down", rgb444));
  BmpFixture rgb1010102 = Uncompressed(3, 2, 32, 14);
  rgb1010102.compression = 3;
  rgb1010102.masks = {0x3FF00000, 0x000FFC00, 0x000003FF};
  files.push_back(Made("masked32-1010102-3x2", rgb1010102));

  files.push_back(Made("rle8-deltas-early-end-23x19", RunLength(23, 19, false, RowsWithDeltas(false))));
  files.push_back(Made("rle4-deltas-early-end-23x19", RunLength(23, 19, true, RowsWithDeltas(true))));
  RleWriter noMarker(false);
  for (int row = 0; row < 4; ++row) {
    if (row > 0) noMarker.EndOfLine();
    noMarker.Run(9, static_cast<uint8_t>(40 + row));
  }
  files.push_back(Made("rle8-no-end-marker-9x4", RunLength(9, 4, false, noMarker)));
  files.push_back(Made("rle8-long-rows-700x300", RunLength(700, 300, false, LongRows(300, 300))));

  // Refused: data that ends two rows below the top; a run after the top row; a run past its row
  // far into the stream; uncompressed rows one byte short.
  RleWriter cut(false);
  cut.Run(9, 1).EndOfLine().Run(9, 2).EndOfLine();
  files.push_back(Made("bad-rle8-cut-below-top-9x4", RunLength(9, 4, false, cut)));
  RleWriter pastTop(false);
  for (int row = 0; row < 4; ++row) pastTop.Run(9, 3).EndOfLine();
  pastTop.Run(1, 3).EndOfBitmap();
  files.push_back(Made("bad-rle8-run-past-top-9x4", RunLength(9, 4, false, pastTop)));
  files.push_back(Made("bad-rle8-run-past-row-end-700x300", RunLength(700, 300, false, LongRows(300, 290))));
  MadeBmp shortRows = Made("bad-bgr24-one-byte-short-17x5", Uncompressed(17, 5, 24, 15));
  shortRows.bytes.pop_back();
  Poke32(shortRows.bytes, kBfSizeAt, static_cast<uint32_t>(shortRows.bytes.size()));
  files.push_back(std::move(shortRows));
  return files;
}

std::vector<fs::path> CorpusBmps() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(VELTO_CORPORA_DIR) / "bmp"))
    if (entry.is_regular_file() && entry.path().extension() == ".bmp") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace velto::test
