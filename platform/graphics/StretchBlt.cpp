#include "platform/graphics/StretchBlt.h"

#include <cstring>
#include <vector>

#include "platform/graphics/PixelConvert.h"

namespace velto {

namespace {

// Source coordinate under the centre of target pixel i of n, for a source span of length m
// starting at origin; -1 when it falls outside 0..limit-1.
std::vector<int32_t> SampleMap(int32_t clippedFrom, int32_t clippedTo, int32_t destOrigin, int32_t n,
                               int32_t srcOrigin, int32_t m, int32_t limit) {
  std::vector<int32_t> map;
  map.reserve(static_cast<size_t>(clippedTo - clippedFrom));
  for (int32_t d = clippedFrom; d < clippedTo; ++d) {
    const int64_t s = srcOrigin + ((2 * static_cast<int64_t>(d - destOrigin) + 1) * m) / (2 * static_cast<int64_t>(n));
    map.push_back(s >= 0 && s < limit ? static_cast<int32_t>(s) : -1);
  }
  return map;
}

bool MaskBit(const Dib& mask, int32_t x, int32_t y) {
  if (x >= mask.width || y >= mask.height) return false;
  return (mask.Row(y)[x >> 3] >> (7 - (x & 7))) & 1;
}

bool SameStorage(const Dib& a, const Dib& b) {
  return a.format == b.format && BitsPerPixel(a.format) >= 8 && (!IsIndexed(a.format) || a.colorTable == b.colorTable);
}

}  // namespace

void StretchBlt(Dib& dest, const TRect& destRect, const Dib& src, const TRect& srcRect, const Dib* mask) {
  if (destRect.IsEmpty() || srcRect.IsEmpty() || dest.Empty() || src.Empty()) return;
  const TRect clip = IntersectRect(destRect, Rect(0, 0, dest.width, dest.height));
  if (clip.IsEmpty()) return;

  const std::vector<int32_t> xs =
      SampleMap(clip.left, clip.right, destRect.left, destRect.Width(), srcRect.left, srcRect.Width(), src.width);
  const std::vector<int32_t> ys =
      SampleMap(clip.top, clip.bottom, destRect.top, destRect.Height(), srcRect.top, srcRect.Height(), src.height);

  const bool direct = SameStorage(dest, src);
  const size_t pixelBytes = static_cast<size_t>(BitsPerPixel(dest.format) / 8);
  // A plain copy of whole row spans when nothing is scaled, masked or clipped away.
  const bool spanCopy = direct && !mask && destRect.Width() == srcRect.Width() && xs.front() >= 0 && xs.back() >= 0;

  std::vector<uint8_t> bgr;
  int32_t bgrRow = -1;
  PixelWriter writer(dest);
  for (size_t j = 0; j < ys.size(); ++j) {
    const int32_t sy = ys[j];
    if (sy < 0) continue;
    uint8_t* out = dest.Row(clip.top + static_cast<int32_t>(j));
    const uint8_t* in = src.Row(sy);
    if (spanCopy) {
      std::memcpy(out + clip.left * pixelBytes, in + xs.front() * pixelBytes, xs.size() * pixelBytes);
      continue;
    }
    if (!direct && sy != bgrRow) {
      bgr.resize(3 * static_cast<size_t>(src.width));
      ReadPixelsBgr(src, sy, 0, src.width, bgr.data());
      bgrRow = sy;
    }
    for (size_t i = 0; i < xs.size(); ++i) {
      const int32_t sx = xs[i];
      if (sx < 0 || (mask && MaskBit(*mask, sx, sy))) continue;
      const int32_t dx = clip.left + static_cast<int32_t>(i);
      if (direct) std::memcpy(out + dx * pixelBytes, in + sx * pixelBytes, pixelBytes);
      else writer.Put(out, dx, &bgr[3 * static_cast<size_t>(sx)]);
    }
  }
}

void StretchNearest(RowSource& source, Dib& dest) {
  const int32_t width = source.Width(), height = source.Height();
  if (dest.Empty() || width <= 0 || height <= 0) return;
  const std::vector<int32_t> xs = SampleMap(0, dest.width, 0, dest.width, 0, width, width);
  const std::vector<int32_t> ys = SampleMap(0, dest.height, 0, dest.height, 0, height, height);
  const bool bottomUp = source.RowOrder() == RowSource::Order::BottomUp;
  const size_t channels = source.Channels() == 4 ? 4 : 3;
  // Pixels copied as they are: blue, green, red into 24 bits, with alpha into 32 bits.
  const bool copy = channels == 3 ? dest.format == DibFormat::Bgr24 : dest.format == DibFormat::Bgra32;
  std::vector<uint8_t> pixels(channels * static_cast<size_t>(width));
  int32_t taken = 0;  // rows read or skipped, in the source's order
  int32_t held = -1;  // the source row in pixels
  PixelWriter writer(dest);
  // Target rows in the source's order, so that the picked source rows come in it too.
  for (int32_t k = 0; k < dest.height; ++k) {
    const int32_t j = bottomUp ? dest.height - 1 - k : k;
    const int32_t sy = ys[static_cast<size_t>(j)];
    if (sy != held) {
      const int32_t position = bottomUp ? height - 1 - sy : sy;
      source.SkipRows(position - taken);
      source.ReadRows(pixels.data(), static_cast<ptrdiff_t>(pixels.size()), 1);
      taken = position + 1;
      held = sy;
    }
    uint8_t* out = dest.Row(j);
    if (copy) {
      for (size_t i = 0; i < xs.size(); ++i)
        std::memcpy(out + channels * i, &pixels[channels * static_cast<size_t>(xs[i])], channels);
    } else {
      for (size_t i = 0; i < xs.size(); ++i)
        writer.Put(out, static_cast<int32_t>(i), &pixels[channels * static_cast<size_t>(xs[i])]);
    }
  }
}

}  // namespace velto
