/*
 * Moves pixels between the Dib storage formats through a common three-byte blue-green-red form.
 * ReadPixelsBgr expands any format into that form, looking indexed pixels up in the colour table.
 * PixelWriter packs the form back, choosing indexed entries through NearestColorIndex, which keeps
 * a reference to the target's table and caches its answer per colour. ConvertDib chains the two
 * row by row, or copies indices directly between indexed formats. OverWhite flattens straight
 * alpha onto white.
 */
#include "platform/graphics/PixelConvert.h"

#include <cstring>

#include "platform/graphics/Palette.h"

namespace velto {

namespace {

// 5-bit and 6-bit channels widened so that full scale reads 255.
inline uint8_t Widen5(unsigned v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }
// The top bits are repeated into the low ones, so 31 widens to 255 and 16 to 132, and 63 in six
// bits widens to 255.
inline uint8_t Widen6(unsigned v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }

inline void PutQuad(const std::vector<RGBQuad>& table, unsigned index, uint8_t* bgr) {
  // An index past the table reads as black, as display drivers show it.
  if (index < table.size()) {
    bgr[0] = table[index].rgbBlue;
    bgr[1] = table[index].rgbGreen;
    bgr[2] = table[index].rgbRed;
  } else {
    bgr[0] = bgr[1] = bgr[2] = 0;
  }
}

std::vector<RGBQuad> QuadsOf(const HPALETTE& palette) {
  std::vector<RGBQuad> table;
  for (const TPaletteEntry& e : palette->palPalEntry) table.push_back({e.peBlue, e.peGreen, e.peRed, 0});
  return table;
}

}  // namespace

uint8_t NearestColorIndex::operator()(uint8_t blue, uint8_t green, uint8_t red) {
  // Blue sits in the low byte and red in the third, giving a 24-bit key and one cache entry per
  // distinct colour.
  const uint32_t key = blue | (green << 8) | (red << 16);
  if (auto hit = cache_.find(key); hit != cache_.end()) return hit->second;
  int best = 0;
  int bestDistance = 1 << 30;
  // Only the first 256 entries can be chosen, since the result is a byte; an empty table yields
  // index 0.
  for (size_t i = 0; i < table_.size() && i < 256; ++i) {
    const int db = table_[i].rgbBlue - blue, dg = table_[i].rgbGreen - green, dr = table_[i].rgbRed - red;
    const int distance = db * db + dg * dg + dr * dr;
    // The comparison is strictly less, so among equal distances the earliest entry wins.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<int>(i);
    }
  }
  cache_.emplace(key, static_cast<uint8_t>(best));
  return static_cast<uint8_t>(best);
}

void ReadPixelsBgr(const Dib& dib, int32_t y, int32_t x0, int32_t count, uint8_t* bgr) {
  const uint8_t* row = dib.Row(y);
  switch (dib.format) {
    case DibFormat::Bits1:
      // Bits are read most significant first: pixel 10 is bit 5 of byte 1.
      for (int32_t x = x0; x < x0 + count; ++x, bgr += 3) PutQuad(dib.colorTable, (row[x >> 3] >> (7 - (x & 7))) & 1, bgr);
      break;
    case DibFormat::Bits4:
      for (int32_t x = x0; x < x0 + count; ++x, bgr += 3)
        PutQuad(dib.colorTable, (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4, bgr);
      break;
    case DibFormat::Bits8:
      for (int32_t x = x0; x < x0 + count; ++x, bgr += 3) PutQuad(dib.colorTable, row[x], bgr);
      break;
    case DibFormat::Rgb555:
      for (int32_t x = x0; x < x0 + count; ++x, bgr += 3) {
        // Each pixel is a little-endian 16-bit value with blue in the low five bits; the top bit
        // is not read.
        const unsigned v = row[2 * x] | (row[2 * x + 1] << 8);
        bgr[0] = Widen5(v & 31);
        bgr[1] = Widen5((v >> 5) & 31);
        bgr[2] = Widen5((v >> 10) & 31);
      }
      break;
    case DibFormat::Rgb565:
      for (int32_t x = x0; x < x0 + count; ++x, bgr += 3) {
        const unsigned v = row[2 * x] | (row[2 * x + 1] << 8);
        bgr[0] = Widen5(v & 31);
        bgr[1] = Widen6((v >> 5) & 63);
        bgr[2] = Widen5((v >> 11) & 31);
      }
      break;
    case DibFormat::Bgr24:
      std::memcpy(bgr, row + 3 * static_cast<size_t>(x0), 3 * static_cast<size_t>(count));
      break;
    case DibFormat::Bgra32:
      // Alpha is dropped; only the first three bytes of each pixel are kept.
      for (int32_t x = x0; x < x0 + count; ++x, bgr += 3) std::memcpy(bgr, row + 4 * static_cast<size_t>(x), 3);
      break;
  }
}

void PixelWriter::Put(uint8_t* row, int32_t x, const uint8_t* bgr) {
  switch (dib_.format) {
    case DibFormat::Bits1: {
      const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
      // Any nonzero nearest index sets the bit, so with a two-entry table index 1 gives 1 and
      // index 0 clears it.
      if (nearest_(bgr[0], bgr[1], bgr[2])) row[x >> 3] |= bit;
      else row[x >> 3] &= static_cast<uint8_t>(~bit);
      break;
    }
    case DibFormat::Bits4: {
      // Indices above 15 are cut to their low nibble, and the other nibble of the shared byte is
      // kept.
      const uint8_t index = nearest_(bgr[0], bgr[1], bgr[2]) & 0x0F;
      uint8_t& byte = row[x >> 1];
      byte = (x & 1) ? static_cast<uint8_t>((byte & 0xF0) | index) : static_cast<uint8_t>((byte & 0x0F) | (index << 4));
      break;
    }
    case DibFormat::Bits8: row[x] = nearest_(bgr[0], bgr[1], bgr[2]); break;
    case DibFormat::Rgb555: {
      // Each channel keeps its top five bits: 255 becomes 31, and Widen5 turns that back into 255.
      const unsigned v = (bgr[0] >> 3) | ((bgr[1] >> 3) << 5) | ((bgr[2] >> 3) << 10);
      row[2 * x] = static_cast<uint8_t>(v);
      row[2 * x + 1] = static_cast<uint8_t>(v >> 8);
      break;
    }
    case DibFormat::Rgb565: {
      const unsigned v = (bgr[0] >> 3) | ((bgr[1] >> 2) << 5) | ((bgr[2] >> 3) << 11);
      row[2 * x] = static_cast<uint8_t>(v);
      row[2 * x + 1] = static_cast<uint8_t>(v >> 8);
      break;
    }
    case DibFormat::Bgr24: std::memcpy(row + 3 * static_cast<size_t>(x), bgr, 3); break;
    case DibFormat::Bgra32:
      std::memcpy(row + 4 * static_cast<size_t>(x), bgr, 3);
      row[4 * static_cast<size_t>(x) + 3] = 0;
      break;
  }
}

std::vector<RGBQuad> DefaultColorTable(DibFormat format) {
  switch (format) {
    // Black comes first, so index 0 is black and index 1 is white.
    case DibFormat::Bits1: return {{0, 0, 0, 0}, {255, 255, 255, 0}};
    case DibFormat::Bits4: return QuadsOf(CreateVgaPalette());
    case DibFormat::Bits8: return QuadsOf(CreateHalftonePalette());
    default: return {};
  }
}

namespace {

// Uses the same bit and nibble layout that ReadPixelsBgr reads.
unsigned IndexAt(const uint8_t* row, DibFormat format, int32_t x) {
  switch (format) {
    case DibFormat::Bits1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case DibFormat::Bits4: return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
    default: return row[x];
  }
}

// For 1-bit and 4-bit formats it writes by OR-ing and never clears bits, so the target row's bits
// must already be clear.
void PutIndex(uint8_t* row, DibFormat format, int32_t x, unsigned index) {
  switch (format) {
    case DibFormat::Bits1:
      if (index & 1) row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
      break;
    case DibFormat::Bits4: row[x >> 1] |= static_cast<uint8_t>((x & 1) ? index & 0x0F : (index & 0x0F) << 4); break;
    default: row[x] = static_cast<uint8_t>(index);
  }
}

}  // namespace

Dib ConvertDib(const Dib& source, DibFormat format, std::vector<RGBQuad> table) {
  Dib target;
  target.Allocate(source.width, source.height, format);
  // Between indexed formats whose table fits, the indices themselves carry over.
  if (table.empty() && IsIndexed(source.format) && IsIndexed(format) &&
      source.colorTable.size() <= MaxColors(format)) {
    // For example, a two-entry 1-bit source converted to Bits8 keeps its two entries and its 0 and
    // 1 indices unchanged.
    target.colorTable = source.colorTable;
    for (int32_t y = 0; y < source.height; ++y)
      for (int32_t x = 0; x < source.width; ++x)
        PutIndex(target.Row(y), format, x, IndexAt(source.Row(y), source.format, x));
    return target;
  }
  if (IsIndexed(format)) target.colorTable = table.empty() ? DefaultColorTable(format) : std::move(table);
  // A table longer than MaxColors(format) is cut to that length, so every nearest index fits the
  // format.
  if (target.colorTable.size() > MaxColors(format)) target.colorTable.resize(MaxColors(format));
  std::vector<uint8_t> bgr(3 * static_cast<size_t>(source.width));
  // Built only once the table is final, because it keeps a reference to target.colorTable and
  // caches indices found in it.
  PixelWriter writer(target);
  for (int32_t y = 0; y < source.height; ++y) {
    ReadPixelsBgr(source, y, 0, source.width, bgr.data());
    uint8_t* row = target.Row(y);
    // A Bgr24 row is already in the expanded form, so the whole row is copied at once.
    if (format == DibFormat::Bgr24) {
      std::memcpy(row, bgr.data(), bgr.size());
      continue;
    }
    for (int32_t x = 0; x < source.width; ++x) writer.Put(row, x, &bgr[3 * static_cast<size_t>(x)]);
  }
  return target;
}

Dib OverWhite(const Dib& rgba) {
  Dib rgb;
  rgb.Allocate(rgba.width, rgba.height, DibFormat::Bgr24);
  for (int y = 0; y < rgba.height; ++y) {
    const uint8_t* from = rgba.Row(y);
    uint8_t* to = rgb.Row(y);
    for (int x = 0; x < rgba.width; ++x, from += 4, to += 3) {
      const int alpha = from[3];
      // Blends with white, rounded to nearest. Colour 0 at alpha 128 gives (0 + 255*127 + 127) /
      // 255 = 127; alpha 255 keeps the colour, and alpha 0 gives 255.
      for (int c = 0; c < 3; ++c) to[c] = static_cast<uint8_t>((from[c] * alpha + 255 * (255 - alpha) + 127) / 255);
    }
  }
  return rgb;
}

}  // namespace velto
