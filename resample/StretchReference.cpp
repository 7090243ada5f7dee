#include <memory>

#include "platform/core/Memory.h"
#include "platform/graphics/Bitmap.h"
#include "resample/AccumulatorToByte.h"
#include "resample/Contributors.h"
#include "resample/ReferenceByte.h"
#include "resample/StretchPaths.h"

// The passes exactly as defined, one pixel and one byte at a time: the yardstick the fast path
// is measured against, in bytes and in time, and what it asks for the bytes it cannot settle.

namespace velto {

namespace {

constexpr int kBytesPerPixel = 3;
// Rows taken from the source at a time: any number gives the same bytes.
constexpr int kStripRows = 16;

// acc + value * weight formed in long double, the x87's 80-bit format, whose 64-bit significand
// holds the product of a byte and a float exactly, and rounded once, to a float, when stored.
float MultiplyAdd(float acc, uint8_t value, float weight) {
  return static_cast<float>(static_cast<long double>(acc) +
                            static_cast<long double>(value) * static_cast<long double>(weight));
}

// Each byte of a pixel is filtered on its own, its contributors added in list order.
template <class PixelAt>
void FilterPixel(ContributorList list, PixelAt pixelAt, uint8_t* out) {
  float acc[kBytesPerPixel] = {0.0f, 0.0f, 0.0f};
  for (const Contributor& c : list) {
    const uint8_t* pixel = pixelAt(c.Pixel);
    for (int b = 0; b < kBytesPerPixel; ++b) acc[b] = MultiplyAdd(acc[b], pixel[b], c.Weight);
  }
  for (int b = 0; b < kBytesPerPixel; ++b) out[b] = AccumulatorToByte(acc[b]);
}

}  // namespace

uint8_t ReferenceByte(const Contributor* first, const Contributor* last, const uint8_t* base, ptrdiff_t stride) {
  float acc = 0.0f;
  for (const Contributor* c = first; c != last; ++c) acc = MultiplyAdd(acc, base[c->Pixel * stride], c->Weight);
  return AccumulatorToByte(acc);
}

void StretchReference(SourceStrips& src, TBitmap& dst, const StretchPlan& plan) {
  TBitmap work;
  work.SetHeight(plan.srcHeight);
  work.SetWidth(plan.dstWidth);
  work.SetPixelFormat(pf24bit);
  {
    const ContributorLists columns(plan.xscale, plan.dstWidth, plan.srcWidth, plan.kernel, plan.support);
    const std::unique_ptr<uint8_t[]> buffer =
        AllocateUninitialized(CheckedAllocationSize(kStripRows, src.BufferRowBytes()));
    for (SourceStrips::Strip strip; (strip = src.Take(kStripRows, buffer.get())).count > 0;) {
      for (int r = 0; r < strip.count; ++r) {
        const uint8_t* in = strip.rows + strip.stride * size_t(r);
        uint8_t* out = work.ScanLine(strip.first + r);
        for (int i = 0; i < plan.dstWidth; ++i)
          FilterPixel(
              columns.List(i), [in](int32_t x) { return in + kBytesPerPixel * size_t(x); },
              out + kBytesPerPixel * size_t(i));
      }
    }
  }
  const ContributorLists rows(plan.yscale, plan.dstHeight, plan.srcHeight, plan.kernel, plan.support);
  const TBitmap& workRows = work;
  for (int k = 0; k < plan.dstWidth; ++k) {
    for (int i = 0; i < plan.dstHeight; ++i)
      FilterPixel(
          rows.List(i), [&workRows, k](int32_t y) { return workRows.ScanLine(y) + kBytesPerPixel * size_t(k); },
          dst.ScanLine(i) + kBytesPerPixel * size_t(k));
  }
}

}  // namespace velto
