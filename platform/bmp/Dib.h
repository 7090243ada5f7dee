#pragma once
// A device-independent raster in memory: the pixel storage of TBitmap and what the BMP reader
// produces. Rows are stored top-down and padded to 4 bytes, as a BMP file stores them.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/Memory.h"

namespace velto {

// Colour table entry as BMP files and DIBs hold it.
struct RGBQuad {
  uint8_t rgbBlue = 0;
  uint8_t rgbGreen = 0;
  uint8_t rgbRed = 0;
  uint8_t rgbReserved = 0;
  friend bool operator==(const RGBQuad&, const RGBQuad&) = default;
};

enum class DibFormat : uint8_t {
  Bits1,   // 8 pixels per byte, most significant bit first, through colorTable
  Bits4,   // 2 pixels per byte, high nibble first, through colorTable
  Bits8,   // 1 index per byte, through colorTable
  Rgb555,  // 16-bit little-endian x:1 r:5 g:5 b:5
  Rgb565,  // 16-bit little-endian r:5 g:6 b:5
  Bgr24,   // blue, green, red
  Bgra32,  // blue, green, red, alpha (alpha is carried, never blended)
};

int BitsPerPixel(DibFormat format);
inline bool IsIndexed(DibFormat format) { return format <= DibFormat::Bits8; }
// Entries a colour table of the format can have: 2^bits when indexed, else none.
inline size_t MaxColors(DibFormat format) { return IsIndexed(format) ? size_t(1) << BitsPerPixel(format) : 0; }

struct Dib {
  Dib() = default;
  // A copy that finds no memory for its pixels raises EOutOfMemory, as Allocate does.
  Dib(const Dib& other);
  Dib& operator=(const Dib& other);
  Dib(Dib&&) noexcept = default;
  Dib& operator=(Dib&&) noexcept = default;

  int32_t width = 0;   // pixels
  int32_t height = 0;  // pixels, rows top-down
  DibFormat format = DibFormat::Bgr24;
  std::vector<RGBQuad> colorTable;  // indexed formats only; at most 2^bits entries
  ByteBlock pixels;                 // height rows of RowBytes() bytes

  static size_t RowBytesFor(int32_t width, DibFormat format);
  // The bytes of a row that hold its pixels, before the padding.
  static size_t PixelBytesFor(int32_t width, DibFormat format);
  size_t RowBytes() const { return RowBytesFor(width, format); }
  uint8_t* Row(int32_t y) { return pixels.data() + static_cast<size_t>(y) * RowBytes(); }
  const uint8_t* Row(int32_t y) const { return pixels.data() + static_cast<size_t>(y) * RowBytes(); }
  bool Empty() const { return width <= 0 || height <= 0; }

  // Sets the size and format and takes zero-filled pixel memory (EOutOfMemory when too large).
  void Allocate(int32_t newWidth, int32_t newHeight, DibFormat newFormat);
};

}  // namespace velto
