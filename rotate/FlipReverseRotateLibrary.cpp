#include "rotate/FlipReverseRotateLibrary.h"

#include <tmmintrin.h>

#include <cstring>

#include "platform/bmp/Dib.h"
#include "platform/graphics/Bitmap.h"
#include "rotate/RotateMessages.h"

// Where source pixel (x, y) of a W x H bitmap lands, row 0 at the top:
//
//   q  turn               result   (x, y) goes to
//   0  none               W x H    (x, y)
//   1  90 counter-clock   H x W    (y, W-1-x)        top row -> left column, read upwards
//   2  180                W x H    (W-1-x, H-1-y)
//   3  90 clockwise       H x W    (H-1-y, x)        top row -> right column, read downwards
//
// Every pixel moves as one 3-byte unit, unchanged.

namespace velto {

namespace {

constexpr int kPixelBytes = 3;

bool IsTwentyFourBit(const TBitmap& bitmap) {
  // A bitmap whose format was never set has the display's depth, which here is 24 bits.
  return bitmap.PixelFormat() == pf24bit || bitmap.PixelFormat() == pfDevice;
}

void CopyPixel(uint8_t* to, const uint8_t* from) { std::memcpy(to, from, kPixelBytes); }

// Columns 0..n-1, n a multiple of 4, are moved in blocks of 4 pixels with 16-byte loads, where the
// processor has SSSE3 (0 where not). The last block's load reads 4 bytes past its pixels: they
// must still be in the row.
int32_t BlockWidth(const Dib& src) {
  if (src.width < 6 || !__builtin_cpu_supports("ssse3")) return 0;
  return (src.width - 2) / 4 * 4;
}

// Where source pixel (x, y) goes in a quarter turn, as (row, column) of the result.
struct QuarterTurnMap {
  bool clockwise;
  int32_t width, height;  // of the source
  int32_t Row(int32_t x) const { return clockwise ? x : width - 1 - x; }
  int32_t Column(int32_t y) const { return clockwise ? height - 1 - y : y; }
};

// One pixel at a time, for source columns x0..x1-1 of rows y0..y1-1.
void TurnPixels(const Dib& src, Dib& dst, QuarterTurnMap map, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
  for (int32_t y = y0; y < y1; ++y) {
    const uint8_t* in = src.Row(y);
    const size_t column = size_t(kPixelBytes) * size_t(map.Column(y));
    for (int32_t x = x0; x < x1; ++x) CopyPixel(dst.Row(map.Row(x)) + column, in + size_t(kPixelBytes) * size_t(x));
  }
}

// Blocks of 4 x 4 pixels, for source columns 0..width-1 of rows 0..height-1 (both multiples of
// 4; every 16-byte load stays inside its row). Each block is widened to 32 bits a pixel,
// transposed in registers and narrowed again. The blocks are taken in strips of 16 source
// columns from top to bottom: a strip becomes 16 result rows filled front to back (or back to
// front); in narrower or wider strips the turn measured slower.
template <bool kClockwise>
__attribute__((target("ssse3"))) void TurnBlocks(const Dib& src, Dib& dst, int32_t width, int32_t height) {
  constexpr int32_t kStrip = 16;
  const __m128i widen = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i narrow = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  const uint8_t* const srcPixels = src.pixels.data();
  uint8_t* const dstPixels = dst.pixels.data();
  const size_t srcStride = src.RowBytes(), dstStride = dst.RowBytes();
  // Result row of source column x, counted from the first; a step of one column moves it by step.
  const ptrdiff_t step = kClockwise ? ptrdiff_t(dstStride) : -ptrdiff_t(dstStride);
  for (int32_t x0 = 0; x0 < width; x0 += kStrip) {
    const int32_t x1 = x0 + kStrip < width ? x0 + kStrip : width;
    uint8_t* const stripOut = dstPixels + size_t(kClockwise ? x0 : src.width - 1 - x0) * dstStride;
    for (int32_t y = 0; y < height; y += 4) {
      // Rows in the order their pixels take in a result row: downwards, or upwards when clockwise.
      const uint8_t* rows[4];
      for (int k = 0; k < 4; ++k) rows[k] = srcPixels + size_t(kClockwise ? y + 3 - k : y + k) * srcStride;
      uint8_t* out = stripOut + size_t(kPixelBytes) * size_t(kClockwise ? src.height - 4 - y : y);
      for (int32_t x = x0; x < x1; x += 4) {
        const size_t at = size_t(kPixelBytes) * size_t(x);
        __m128i r[4];
        for (int k = 0; k < 4; ++k)
          r[k] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + at)), widen);
        const __m128i lo01 = _mm_unpacklo_epi32(r[0], r[1]), hi01 = _mm_unpackhi_epi32(r[0], r[1]);
        const __m128i lo23 = _mm_unpacklo_epi32(r[2], r[3]), hi23 = _mm_unpackhi_epi32(r[2], r[3]);
        // Source column x + k: its four pixels, in result order.
        const __m128i columns[4] = {_mm_unpacklo_epi64(lo01, lo23), _mm_unpackhi_epi64(lo01, lo23),
                                    _mm_unpacklo_epi64(hi01, hi23), _mm_unpackhi_epi64(hi01, hi23)};
        for (int k = 0; k < 4; ++k, out += step) {
          const __m128i packed = _mm_shuffle_epi8(columns[k], narrow);
          _mm_storel_epi64(reinterpret_cast<__m128i*>(out), packed);
          const int32_t last = _mm_cvtsi128_si32(_mm_srli_si128(packed, 8));
          std::memcpy(out + 8, &last, sizeof last);
        }
      }
    }
  }
}

void QuarterTurn(const Dib& src, Dib& dst, bool clockwise) {
  const QuarterTurnMap map{clockwise, src.width, src.height};
  int32_t blockWidth = BlockWidth(src), blockHeight = src.height / 4 * 4;
  if (blockWidth > 0 && blockHeight > 0) {
    if (clockwise)
      TurnBlocks<true>(src, dst, blockWidth, blockHeight);
    else
      TurnBlocks<false>(src, dst, blockWidth, blockHeight);
  } else {
    blockWidth = blockHeight = 0;
  }
  TurnPixels(src, dst, map, blockWidth, src.width, 0, src.height);
  TurnPixels(src, dst, map, 0, blockWidth, blockHeight, src.height);
}

// Source pixels x0..x1-1 of every row, one at a time.
void ReversePixels(const Dib& src, Dib& dst, int32_t x0, int32_t x1) {
  for (int32_t y = 0; y < src.height; ++y) {
    const uint8_t* in = src.Row(y);
    uint8_t* out = dst.Row(src.height - 1 - y);
    for (int32_t x = x0; x < x1; ++x)
      CopyPixel(out + size_t(kPixelBytes) * size_t(src.width - 1 - x), in + size_t(kPixelBytes) * size_t(x));
  }
}

// Source pixels 0..width-1 of every row (width a multiple of 4, every 16-byte load inside its
// row), four at a time, their order reversed in a register.
__attribute__((target("ssse3"))) void ReverseBlocks(const Dib& src, Dib& dst, int32_t width) {
  const __m128i reverse = _mm_setr_epi8(9, 10, 11, 6, 7, 8, 3, 4, 5, 0, 1, 2, -1, -1, -1, -1);
  for (int32_t y = 0; y < src.height; ++y) {
    const uint8_t* in = src.Row(y);
    uint8_t* out = dst.Row(src.height - 1 - y) + size_t(kPixelBytes) * size_t(src.width - 4);
    for (int32_t x = 0; x < width; x += 4, out -= 4 * kPixelBytes) {
      const __m128i packed =
          _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + size_t(kPixelBytes) * size_t(x))), reverse);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out), packed);
      const int32_t last = _mm_cvtsi128_si32(_mm_srli_si128(packed, 8));
      std::memcpy(out + 8, &last, sizeof last);
    }
  }
}

void HalfTurn(const Dib& src, Dib& dst) {
  const int32_t blockWidth = BlockWidth(src);
  if (blockWidth > 0) ReverseBlocks(src, dst, blockWidth);
  ReversePixels(src, dst, blockWidth, src.width);
}

}  // namespace

std::unique_ptr<TBitmap> RotateBitmap(int angle, const TBitmap& bitmap) {
  if (!IsTwentyFourBit(bitmap)) throw EBitmapError(msg::kRotateNeeds24Bit);
  if (angle % 90 != 0) throw EBitmapError(msg::kRotateNotQuarterTurn);
  const int quarterTurns = ((angle / 90) % 4 + 4) % 4;

  const Dib& src = bitmap.Image();
  Dib dst;
  if (quarterTurns == 0) {
    dst = src;
  } else {
    const bool sideways = quarterTurns != 2;
    dst.Allocate(sideways ? src.height : src.width, sideways ? src.width : src.height, DibFormat::Bgr24);
    if (quarterTurns == 2)
      HalfTurn(src, dst);
    else
      QuarterTurn(src, dst, quarterTurns == 3);
  }
  auto result = std::make_unique<TBitmap>();
  result->LoadFromDib(std::move(dst));
  result->SetPixelFormat(bitmap.PixelFormat());
  return result;
}

}  // namespace velto
