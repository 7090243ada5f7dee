#pragma once
// The two passes written once over a small vector type V, compiled once per instruction set
// (SimdSse2.cpp, SimdAvx2.cpp). Every lane keeps its own float accumulator and adds its
// contributors in list order with a separate multiply and add, exactly as the reference does,
// so the bytes are the reference's whatever the lane count.
//
// The passes have internal linkage and use no library templates: a function compiled for AVX2
// must never be the copy the linker keeps for a caller that runs without it.

#include <cstddef>
#include <cstdint>

#include "resample/AccumulatorToByte.h"
#include "resample/Contributor.h"

namespace velto {

// A slice of the horizontal pass: source rows rowBegin..rowEnd-1 into the same rows of the work.
struct HorizontalJob {
  const uint8_t* src;
  size_t srcStride;  // bytes from one row to the next
  int srcWidth;
  int rowBegin, rowEnd;
  const Contributor* items;  // the column lists, list i at items[starts[i] .. starts[i + 1])
  const size_t* starts;
  int dstWidth;
  float* scratch;  // 3 * srcWidth * lanes floats
  uint8_t* work;
  size_t workStride;
};

// A slice of the vertical pass: bytes xBegin..xEnd-1 of every target row.
struct VerticalJob {
  const uint8_t* work;
  size_t workStride;
  const Contributor* items;  // the row lists
  const size_t* starts;
  int dstHeight;
  size_t xBegin, xEnd;
  uint8_t* dst;
  size_t dstStride;
};

int SimdLanesSse2();
void HorizontalPassSse2(const HorizontalJob& job);
void VerticalPassSse2(const VerticalJob& job);
int SimdLanesAvx2();
void HorizontalPassAvx2(const HorizontalJob& job);
void VerticalPassAvx2(const VerticalJob& job);

namespace {

constexpr int kPixelBytes = 3;

// The three accumulators of one target pixel in kLanes rows.
template <class V>
struct PixelSums {
  V b = V::Zero(), g = V::Zero(), r = V::Zero();

  // t: the interleaved rows, scratch[byte * kLanes + lane].
  void Add(const float* t, const Contributor& c) {
    const V w = V::Broadcast(c.Weight);
    const float* p = t + size_t(c.Pixel) * (kPixelBytes * V::kLanes);
    b = b + V::Load(p) * w;
    g = g + V::Load(p + V::kLanes) * w;
    r = r + V::Load(p + 2 * V::kLanes) * w;
  }

  // Step V, then byte b, g, r of lane k into rows[k] at column, for the first valid lanes.
  void Store(uint8_t* const* rows, int valid, size_t column) const {
    uint8_t bytes[kPixelBytes * V::kLanes];
    b.StoreBytes(bytes);
    g.StoreBytes(bytes + V::kLanes);
    r.StoreBytes(bytes + 2 * V::kLanes);
    for (int lane = 0; lane < valid; ++lane) {
      uint8_t* out = rows[lane] + kPixelBytes * column;
      out[0] = bytes[lane];
      out[1] = bytes[V::kLanes + lane];
      out[2] = bytes[2 * V::kLanes + lane];
    }
  }
};

// Horizontal pass, V::kLanes source rows at a time, one row per lane. The rows' bytes are first
// turned into floats and interleaved, so that one contributor is three vector loads, whatever
// column it names. Two target pixels are summed side by side: each sum is a chain of dependent
// additions, and a second pixel doubles the chains the processor can overlap.
template <class V>
void HorizontalPass(const HorizontalJob& job) {
  constexpr int kLanes = V::kLanes;
  const size_t rowValues = size_t(kPixelBytes) * size_t(job.srcWidth);
  float* const t = job.scratch;
  for (int row0 = job.rowBegin; row0 < job.rowEnd; row0 += kLanes) {
    const int valid = job.rowEnd - row0 < kLanes ? job.rowEnd - row0 : kLanes;
    // Lanes past the last row repeat it; their results are not stored.
    const uint8_t* in[kLanes];
    uint8_t* out[kLanes];
    for (int lane = 0; lane < kLanes; ++lane) {
      const int row = row0 + (lane < valid ? lane : valid - 1);
      in[lane] = job.src + size_t(row) * job.srcStride;
      out[lane] = job.work + size_t(row) * job.workStride;
    }

    size_t v = 0;
    for (; v + V::kTransposeValues <= rowValues; v += V::kTransposeValues) V::Transpose(in, v, t + v * kLanes);
    for (; v < rowValues; ++v)
      for (int lane = 0; lane < kLanes; ++lane) t[v * kLanes + lane] = static_cast<float>(in[lane][v]);

    int i = 0;
    for (; i + 2 <= job.dstWidth; i += 2) {
      PixelSums<V> left, right;
      size_t n0 = job.starts[i], n1 = job.starts[i + 1];
      const size_t end0 = job.starts[i + 1], end1 = job.starts[i + 2];
      for (; n0 < end0 && n1 < end1; ++n0, ++n1) {
        left.Add(t, job.items[n0]);
        right.Add(t, job.items[n1]);
      }
      for (; n0 < end0; ++n0) left.Add(t, job.items[n0]);
      for (; n1 < end1; ++n1) right.Add(t, job.items[n1]);
      left.Store(out, valid, size_t(i));
      right.Store(out, valid, size_t(i) + 1);
    }
    if (i < job.dstWidth) {
      PixelSums<V> last;
      for (size_t n = job.starts[i]; n < job.starts[i + 1]; ++n) last.Add(t, job.items[n]);
      last.Store(out, valid, size_t(i));
    }
  }
}

// Vertical pass: all bytes of a target row share one list, so neighbouring bytes fill the lanes.
// Four vectors at a time keep four independent chains of additions in flight.
template <class V>
void VerticalPass(const VerticalJob& job) {
  constexpr size_t kLanes = V::kLanes;
  for (int i = 0; i < job.dstHeight; ++i) {
    const Contributor* first = job.items + job.starts[i];
    const Contributor* last = job.items + job.starts[i + 1];
    uint8_t* out = job.dst + size_t(i) * job.dstStride;
    size_t x = job.xBegin;
    for (; x + 4 * kLanes <= job.xEnd; x += 4 * kLanes) {
      V a0 = V::Zero(), a1 = V::Zero(), a2 = V::Zero(), a3 = V::Zero();
      for (const Contributor* c = first; c != last; ++c) {
        const V w = V::Broadcast(c->Weight);
        const uint8_t* in = job.work + size_t(c->Pixel) * job.workStride + x;
        a0 = a0 + V::LoadBytes(in) * w;
        a1 = a1 + V::LoadBytes(in + kLanes) * w;
        a2 = a2 + V::LoadBytes(in + 2 * kLanes) * w;
        a3 = a3 + V::LoadBytes(in + 3 * kLanes) * w;
      }
      a0.StoreBytes(out + x);
      a1.StoreBytes(out + x + kLanes);
      a2.StoreBytes(out + x + 2 * kLanes);
      a3.StoreBytes(out + x + 3 * kLanes);
    }
    for (; x + kLanes <= job.xEnd; x += kLanes) {
      V a = V::Zero();
      for (const Contributor* c = first; c != last; ++c)
        a = a + V::LoadBytes(job.work + size_t(c->Pixel) * job.workStride + x) * V::Broadcast(c->Weight);
      a.StoreBytes(out + x);
    }
    for (; x < job.xEnd; ++x) {
      float a = 0.0f;
      for (const Contributor* c = first; c != last; ++c)
        a = a + static_cast<float>(job.work[size_t(c->Pixel) * job.workStride + x]) * c->Weight;
      out[x] = AccumulatorToByte(a);
    }
  }
}

}  // namespace
}  // namespace velto
