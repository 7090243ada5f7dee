#include <memory>

#include "platform/core/Memory.h"
#include "platform/graphics/Bitmap.h"
#include "resample/AccumulatorToByte.h"
#include "resample/Contributors.h"
#include "resample/PremultipliedPixel.h"
#include "resample/ReferenceByte.h"
#include "resample/StretchPaths.h"

// The passes exactly as defined, one pixel and one byte at a time: the yardstick the fast path
// is measured against, in bytes and in time, and what it asks for the bytes it cannot settle.

namespace velto {

namespace {

// Rows taken from the source at a time: any number gives the same bytes.
constexpr int kStripRows = 16;

// acc + value * weight formed in long double, the x87's 80-bit format, whose 64-bit significand
// holds the product of two floats exactly, and rounded once, to a float, when stored.
float MultiplyAdd(float acc, float value, float weight) {
  return static_cast<float>(static_cast<long double>(acc) +
                            static_cast<long double>(value) * static_cast<long double>(weight));
}

// One target pixel from the source pixels base[Pixel * stride] its list names.
using PixelFilter = void (*)(ContributorList list, const uint8_t* base, ptrdiff_t stride, uint8_t* out);

// Each byte of a pixel is filtered on its own, its contributors added in list order.
void FilterPixel(ContributorList list, const uint8_t* base, ptrdiff_t stride, uint8_t* out) {
  constexpr int kBytesPerPixel = 3;
  float acc[kBytesPerPixel] = {0.0f, 0.0f, 0.0f};
  for (const Contributor& c : list) {
    const uint8_t* pixel = base + c.Pixel * stride;
    for (int b = 0; b < kBytesPerPixel; ++b) acc[b] = MultiplyAdd(acc[b], pixel[b], c.Weight);
  }
  for (int b = 0; b < kBytesPerPixel; ++b) out[b] = AccumulatorToByte(acc[b]);
}

void FilterPremultipliedPixel(ContributorList list, const uint8_t* base, ptrdiff_t stride, uint8_t* out) {
  ReferencePremultipliedPixel(list.data(), list.data() + list.size(), base, stride, out);
}

}  // namespace

uint8_t ReferenceByte(const Contributor* first, const Contributor* last, const uint8_t* base, ptrdiff_t stride) {
  float acc = 0.0f;
  for (const Contributor* c = first; c != last; ++c) acc = MultiplyAdd(acc, base[c->Pixel * stride], c->Weight);
  return AccumulatorToByte(acc);
}

void ReferencePremultipliedPixel(const Contributor* first, const Contributor* last, const uint8_t* base,
                                 ptrdiff_t stride, uint8_t* out) {
  float colour[3] = {0.0f, 0.0f, 0.0f}, fractions = 0.0f, weights = 0.0f;
  for (const Contributor* c = first; c != last; ++c) {
    const uint8_t* pixel = base + c->Pixel * stride;
    const float q = float(pixel[3]) * kAlphaFraction;
    for (int b = 0; b < 3; ++b) colour[b] = MultiplyAdd(colour[b], float(pixel[b]) * q, c->Weight);
    fractions = fractions + q * c->Weight;
    weights = weights + c->Weight;
  }
  const AlphaAndGain settled = SettleAlpha(fractions, weights);
  for (int b = 0; b < 3; ++b) out[b] = ColourByte(colour[b], settled.gain);
  out[3] = settled.alpha;
}

uint8_t ReferencePremultipliedByte(const Contributor* first, const Contributor* last, const uint8_t* base,
                                   ptrdiff_t stride, int channel, float gain) {
  float acc = 0.0f;
  for (const Contributor* c = first; c != last; ++c) {
    const uint8_t* pixel = base + c->Pixel * stride;
    acc = MultiplyAdd(acc, float(pixel[channel]) * (float(pixel[3]) * kAlphaFraction), c->Weight);
  }
  return ColourByte(acc, gain);
}

void StretchReference(SourceStrips& src, TBitmap& dst, const StretchPlan& plan) {
  const int channels = plan.channels;
  const PixelFilter filter = channels == 4 ? FilterPremultipliedPixel : FilterPixel;
  TBitmap work;
  work.SetHeight(plan.srcHeight);
  work.SetWidth(plan.dstWidth);
  work.SetPixelFormat(channels == 4 ? pf32bit : pf24bit);
  {
    const ContributorLists columns(plan.xscale, plan.dstWidth, plan.srcWidth, plan.kernel, plan.support);
    const std::unique_ptr<uint8_t[]> buffer =
        AllocateUninitialized(CheckedAllocationSize(kStripRows, src.BufferRowBytes()));
    for (SourceStrips::Strip strip; (strip = src.Take(kStripRows, buffer.get())).count > 0;) {
      for (int r = 0; r < strip.count; ++r) {
        const uint8_t* in = strip.rows + strip.stride * size_t(r);
        uint8_t* out = work.ScanLine(strip.first + r);
        for (int i = 0; i < plan.dstWidth; ++i) filter(columns.List(i), in, channels, out + channels * size_t(i));
      }
    }
  }
  const ContributorLists rows(plan.yscale, plan.dstHeight, plan.srcHeight, plan.kernel, plan.support);
  const uint8_t* const workRows = work.ScanLine(0);
  const auto workStride = ptrdiff_t(work.RowBytes());
  for (int k = 0; k < plan.dstWidth; ++k) {
    for (int i = 0; i < plan.dstHeight; ++i)
      filter(rows.List(i), workRows + channels * size_t(k), workStride, dst.ScanLine(i) + channels * size_t(k));
  }
}

}  // namespace velto
