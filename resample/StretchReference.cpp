#include "platform/graphics/Bitmap.h"
#include "resample/AccumulatorToByte.h"
#include "resample/Contributors.h"
#include "resample/StretchPaths.h"

// The passes exactly as defined, one pixel and one byte at a time: the yardstick the fast path
// is measured against, in bytes and in time.

namespace velto {

namespace {

constexpr int kBytesPerPixel = 3;

// Each byte of a pixel is filtered on its own: acc = acc + byte * weight in list order, the
// product and the sum each rounded to a float (nothing fused).
template <class PixelAt>
void FilterPixel(ContributorList list, PixelAt pixelAt, uint8_t* out) {
  float acc[kBytesPerPixel] = {0.0f, 0.0f, 0.0f};
  for (const Contributor& c : list) {
    const uint8_t* pixel = pixelAt(c.Pixel);
    for (int b = 0; b < kBytesPerPixel; ++b) acc[b] = acc[b] + static_cast<float>(pixel[b]) * c.Weight;
  }
  for (int b = 0; b < kBytesPerPixel; ++b) out[b] = AccumulatorToByte(acc[b]);
}

}  // namespace

void StretchReference(const TBitmap& src, TBitmap& dst, const StretchPlan& plan) {
  TBitmap work;
  work.SetHeight(plan.srcHeight);
  work.SetWidth(plan.dstWidth);
  work.SetPixelFormat(src.PixelFormat());
  {
    const ContributorLists columns(plan.xscale, plan.dstWidth, plan.srcWidth, plan.kernel, plan.support);
    for (int k = 0; k < plan.srcHeight; ++k) {
      const uint8_t* in = src.ScanLine(k);
      uint8_t* out = work.ScanLine(k);
      for (int i = 0; i < plan.dstWidth; ++i)
        FilterPixel(
            columns.List(i), [in](int32_t x) { return in + kBytesPerPixel * size_t(x); },
            out + kBytesPerPixel * size_t(i));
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
