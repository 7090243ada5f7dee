/*
 * Computes row sizes for each DibFormat and manages a Dib's pixel memory. A copy turns a failed
 * pixel allocation into the library's out-of-memory error. Allocate builds and zero-fills a new
 * block before it touches the Dib's fields.
 */
#include "platform/bmp/Dib.h"

#include <algorithm>

#include <new>

#include "platform/core/Memory.h"

namespace velto {

int BitsPerPixel(DibFormat format) {
  switch (format) {
    case DibFormat::Bits1: return 1;
    case DibFormat::Bits4: return 4;
    case DibFormat::Bits8: return 8;
    case DibFormat::Rgb555:
    case DibFormat::Rgb565: return 16;
    case DibFormat::Bgr24: return 24;
    case DibFormat::Bgra32: return 32;
  }
  // A value outside the enumerators falls back to 24 bits.
  return 24;
}

size_t Dib::RowBytesFor(int32_t width, DibFormat format) {
  if (width <= 0) return 0;
  // Rows are rounded up to whole 4-byte words, computed in 64 bits so the product cannot overflow:
  // width 3 in Bits4 is 12 bits, (12 + 31) / 32 = 1 word, 4 bytes.
  return ((static_cast<uint64_t>(width) * BitsPerPixel(format) + 31) / 32) * 4;
}

size_t Dib::PixelBytesFor(int32_t width, DibFormat format) {
  if (width <= 0) return 0;
  // Rounded up to whole bytes only: the same 12 bits give 2 bytes.
  return (static_cast<uint64_t>(width) * BitsPerPixel(format) + 7) / 8;
}

Dib::Dib(const Dib& other)
    : width(other.width), height(other.height), format(other.format), colorTable(other.colorTable) {
  try {
    pixels = other.pixels;
  } catch (const std::bad_alloc&) {
    ThrowOutOfMemory(other.pixels.size());
  }
}

Dib& Dib::operator=(const Dib& other) {
  // The copy is built completely before it is moved in, so a failed allocation leaves *this
  // unchanged.
  if (this != &other) *this = Dib(other);
  return *this;
}

void Dib::Allocate(int32_t newWidth, int32_t newHeight, DibFormat newFormat) {
  const uint64_t rowBytes = RowBytesFor(newWidth, newFormat);
  const uint64_t rows = newHeight > 0 ? static_cast<uint64_t>(newHeight) : 0;
  CheckedAllocationSize(rows, rowBytes);
  ByteBlock block = AllocateVector<uint8_t, ByteBlock::allocator_type>(rows * rowBytes);
  std::fill(block.begin(), block.end(), uint8_t(0));
  // Pixels and fields change only after the allocation succeeded. A negative width or height is
  // stored as 0.
  pixels.swap(block);
  width = newWidth > 0 ? newWidth : 0;
  height = newHeight > 0 ? newHeight : 0;
  format = newFormat;
}

}  // namespace velto
