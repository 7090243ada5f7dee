#pragma once
// The two passes written once over a small vector type V, compiled once per instruction set
// (SimdSse2.cpp, SimdAvx2.cpp, SimdAvx512.cpp). Every lane keeps its own float accumulator and
// adds its contributors in list order in plain float arithmetic, the product and the sum each
// rounded to a float. That sum can stray a few float steps from the defined one, which rounds once per
// contributor; a lane whose sum, clamped to 0..255, lies closer to a whole number than the list's
// trusted distance (TrustedDistance.h) has the defined byte, and every other byte is taken from
// the reference (ReferenceByte.h). So the bytes are the reference's whatever the lane count.
//
// Pixels with alpha (4 channels) go through the same passes with five sums a pixel
// (PremultipliedPixel.h): their colour is settled the same way, against a distance that allows for
// the gain of the alpha.
//
// The passes have internal linkage and use no library templates: a function compiled for AVX2
// must never be the copy the linker keeps for a caller that runs without it.

#include <cstddef>
#include <cstdint>

#include "resample/Contributor.h"
#include "resample/PremultipliedPixel.h"
#include "resample/ReferenceByte.h"

namespace velto {

// A slice of the horizontal pass: rows rowBegin..rowEnd-1 counted from src into the same rows
// counted from work.
struct HorizontalJob {
  int channels;  // 3, or 4 with alpha
  const uint8_t* src;
  size_t srcStride;  // bytes from one row to the next
  int srcWidth;
  int rowBegin, rowEnd;
  const Contributor* items;  // the column lists, list i at items[starts[i] .. starts[i + 1])
  const size_t* starts;
  const float* trusted;  // TrustedDistance of each list
  const float* weightSums;  // WeightSums of the lists
  const SourceSpan* spans;  // SourceSpans of the lists, spanTargets lists at a time
  int spanTargets;
  int dstWidth;
  float* scratch;  // lanes * (channels * the widest span's pixels + kTransposeValues) floats
  uint8_t* work;
  size_t workStride;
};

// A slice of the vertical pass: bytes xBegin..xEnd-1 of target rows rowBegin..rowEnd-1, whole
// pixels with alpha.
struct VerticalJob {
  int channels;  // 3, or 4 with alpha
  const uint8_t* work;
  size_t workStride;
  const Contributor* items;  // the row lists
  const size_t* starts;
  const float* trusted;  // TrustedDistance of each list
  const float* weightSums;  // WeightSums of the lists
  int rowBegin, rowEnd;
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
int SimdLanesAvx512();
void HorizontalPassAvx512(const HorizontalJob& job);
void VerticalPassAvx512(const VerticalJob& job);

namespace {

// The three accumulators of one target pixel in kLanes rows.
template <class V>
struct PixelSums {
  static constexpr int kPixelBytes = 3;

  V b = V::Zero(), g = V::Zero(), r = V::Zero();

  // The values of a span as they enter the sums: the bytes themselves.
  static void Prepare(float*, size_t) {}

  // t: the interleaved rows from source pixel first on, t[(pixel - first) * 3 * kLanes + byte *
  // kLanes + lane].
  void Add(const float* t, int32_t first, const Contributor& c) {
    const V w = V::Broadcast(c.Weight);
    const float* p = t + size_t(c.Pixel - first) * (kPixelBytes * V::kLanes);
    b = b + V::Load(p) * w;
    g = g + V::Load(p + V::kLanes) * w;
    r = r + V::Load(p + 2 * V::kLanes) * w;
  }

  // Step V, then byte b, g, r of lane k into rows[k] at column, for the first valid lanes.
  // Returns the bytes the sums cannot settle (see V::StoreBytes), bit byte * kLanes + k for
  // byte b, g, r (0, 1, 2) of lane k.
  uint64_t Store(uint8_t* const* rows, int valid, size_t column, V trusted) const {
    uint8_t bytes[kPixelBytes * V::kLanes];
    const uint64_t doubtful = uint64_t{b.StoreBytes(bytes, trusted)} |
                              uint64_t{g.StoreBytes(bytes + V::kLanes, trusted)} << V::kLanes |
                              uint64_t{r.StoreBytes(bytes + 2 * V::kLanes, trusted)} << 2 * V::kLanes;
    for (int lane = 0; lane < valid; ++lane) {
      uint8_t* out = rows[lane] + kPixelBytes * column;
      out[0] = bytes[lane];
      out[1] = bytes[V::kLanes + lane];
      out[2] = bytes[2 * V::kLanes + lane];
    }
    const uint64_t lanes = (uint64_t{1} << valid) - 1;
    return doubtful & (lanes | lanes << V::kLanes | lanes << 2 * V::kLanes);
  }

  // Target pixel i of the rows in[0..valid-1], stored at column i of out[0..valid-1]: the float
  // sums where they can be trusted, the reference's bytes for the others.
  void StorePixel(const HorizontalJob& job, int i, const uint8_t* const* in, uint8_t* const* out, int valid) const {
    const uint64_t doubtful = Store(out, valid, size_t(i), V::Broadcast(job.trusted[i]));
    if (doubtful != 0) ReferencePixels(doubtful, job, i, in, out);
  }

  // The bytes of target pixel i set in doubtful (as Store numbers them), as the reference makes
  // them. Rarely needed, so kept out of the loops.
  [[gnu::cold, gnu::noinline]] static void ReferencePixels(uint64_t doubtful, const HorizontalJob& job, int i,
                                                           const uint8_t* const* in, uint8_t* const* out) {
    const Contributor* first = job.items + job.starts[i];
    const Contributor* last = job.items + job.starts[i + 1];
    for (; doubtful != 0; doubtful &= doubtful - 1) {
      const int bit = __builtin_ctzll(doubtful), lane = bit % V::kLanes, b = bit / V::kLanes;
      out[lane][kPixelBytes * size_t(i) + size_t(b)] = ReferenceByte(first, last, in[lane] + b, kPixelBytes);
    }
  }
};

// Pixels' blue, green, red, alpha in groups of four lanes as they enter the sums of pixels with
// alpha (PremultipliedPixel.h): q = alpha * kAlphaFraction, then the colours times q and q itself.
template <class V>
V Premultiplied(V bytes) {
  const V q = V::SpreadAlpha(bytes) * V::Broadcast(kAlphaFraction);
  return V::WithAlpha(bytes * q, q);
}

// How pixels with alpha become bytes (PremultipliedPixel.h), lane by lane: the alpha values (255
// times the share of the weights the fractions take) and the gains that turn the premultiplied sums
// into straight colour, 0 where the alpha comes out 0.
template <class V>
struct AlphaAndGains {
  V alpha, gain;

  AlphaAndGains(V fractionSums, V weightSums)
      : alpha(fractionSums / weightSums * V::Broadcast(255.0f)),
        gain(V::SelectGreater(alpha, V::Broadcast(0.5f), weightSums / fractionSums, V::Zero())) {}

  // How close to a whole number a colour's value (sum * gain, clamped) must lie for the float sum
  // to give the defined byte, with the list's trusted distance and the largest fraction its pixels
  // have. The float and the defined sum of the premultiplied colour p differ by E < 1/2 - trusted
  // for values up to 255 (TrustedDistance.h); every p is at most 255 times the largest fraction,
  // and the bound shrinks with the values (but for a term of 2^-100 a contributor). The products
  // with the gain then differ by gain * largest * E, and each is rounded once, by at most 2^-24 of
  // a value below 257 (a clamped one more is still clear of the half-way point): so the distance is
  // 1/2 - gain * largest * (1/2 - trusted) less 2^-14, and 2^-20 of the product less for the
  // rounding of this very expression. At most 0 where nothing can be trusted.
  V TrustedColourDistance(float trusted, V largest) const {
    return V::Broadcast(0.5f) -
           (gain * largest * V::Broadcast((0.5f - trusted) * (1.0f + 0x1p-20f)) + V::Broadcast(0x1p-14f));
  }
};

// The four accumulators of one target pixel with alpha in kLanes rows: the premultiplied blue,
// green and red, and the alpha fractions; and the largest fraction met, which bounds how far the
// float sums can stray. The list's weight sum is the fifth sum, the same in every lane.
template <class V>
struct PremultipliedSums {
  static constexpr int kPixelBytes = 4;

  V sums[kPixelBytes] = {V::Zero(), V::Zero(), V::Zero(), V::Zero()};
  V largest = V::Zero();

  // The span's pixels t[0..pixels-1], each its blue, green, red and alpha bytes in kLanes rows,
  // premultiplied in place: alpha becomes its fraction q, each colour that times q.
  static void Prepare(float* t, size_t pixels) {
    const V fraction = V::Broadcast(kAlphaFraction);
    for (float* p = t; p != t + pixels * kPixelBytes * V::kLanes; p += kPixelBytes * V::kLanes) {
      const V q = V::Load(p + 3 * V::kLanes) * fraction;
      (V::Load(p) * q).Store(p);
      (V::Load(p + V::kLanes) * q).Store(p + V::kLanes);
      (V::Load(p + 2 * V::kLanes) * q).Store(p + 2 * V::kLanes);
      q.Store(p + 3 * V::kLanes);
    }
  }

  void Add(const float* t, int32_t first, const Contributor& c) {
    const V w = V::Broadcast(c.Weight);
    const float* p = t + size_t(c.Pixel - first) * (kPixelBytes * V::kLanes);
    sums[0] = sums[0] + V::Load(p) * w;
    sums[1] = sums[1] + V::Load(p + V::kLanes) * w;
    sums[2] = sums[2] + V::Load(p + 2 * V::kLanes) * w;
    const V q = V::Load(p + 3 * V::kLanes);
    sums[3] = sums[3] + q * w;
    largest = V::Max(largest, q);
  }

  // Target pixel i of the rows in[0..valid-1], stored at column i of out[0..valid-1]: the float
  // sums where they can be trusted, the reference's colours for the others.
  void StorePixel(const HorizontalJob& job, int i, const uint8_t* const* in, uint8_t* const* out, int valid) const {
    const AlphaAndGains<V> settled(sums[3], V::Broadcast(job.weightSums[i]));
    const V trusted = settled.TrustedColourDistance(job.trusted[i], largest);
    uint8_t bytes[kPixelBytes][V::kLanes];
    uint64_t doubtful = uint64_t{(sums[0] * settled.gain).StoreBytes(bytes[0], trusted)} |
                        uint64_t{(sums[1] * settled.gain).StoreBytes(bytes[1], trusted)} << V::kLanes |
                        uint64_t{(sums[2] * settled.gain).StoreBytes(bytes[2], trusted)} << 2 * V::kLanes;
    settled.alpha.StoreBytes(bytes[3], V::Broadcast(1.0f));
    for (int lane = 0; lane < valid; ++lane) {
      uint8_t* pixel = out[lane] + kPixelBytes * size_t(i);
      for (int b = 0; b < kPixelBytes; ++b) pixel[b] = bytes[b][lane];
    }
    const uint64_t lanes = (uint64_t{1} << valid) - 1;
    doubtful &= lanes | lanes << V::kLanes | lanes << 2 * V::kLanes;
    if (doubtful != 0) ReferenceColours(doubtful, job, i, in, out, settled.gain);
  }

  // The colour bytes set in doubtful (as StorePixel numbers them), as the reference makes them
  // with the gain of their pixel's alpha. Rarely needed, so kept out of the loops.
  [[gnu::cold, gnu::noinline]] static void ReferenceColours(uint64_t doubtful, const HorizontalJob& job, int i,
                                                            const uint8_t* const* in, uint8_t* const* out, V gain) {
    float gains[V::kLanes];
    gain.Store(gains);
    const Contributor* first = job.items + job.starts[i];
    const Contributor* last = job.items + job.starts[i + 1];
    for (; doubtful != 0; doubtful &= doubtful - 1) {
      const int bit = __builtin_ctzll(doubtful), lane = bit % V::kLanes, b = bit / V::kLanes;
      out[lane][kPixelBytes * size_t(i) + size_t(b)] =
          ReferencePremultipliedByte(first, last, in[lane], kPixelBytes, b, gains[lane]);
    }
  }
};

// Horizontal pass, V::kLanes source rows at a time, one row per lane. For each run of target
// pixels the source pixels they take are turned into floats and interleaved, so that one
// contributor is three (or four) vector loads, whatever column it names; a run's pixels fit the
// nearest caches, and so do the source rows still to be turned. Two target pixels are summed side
// by side: each sum is a chain of dependent additions, and a second pixel doubles the chains the
// processor can overlap.
template <class V, class Sums>
void HorizontalPass(const HorizontalJob& job) {
  constexpr int kLanes = V::kLanes;
  constexpr int kPixelBytes = Sums::kPixelBytes;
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

    for (int runBegin = 0; runBegin < job.dstWidth; runBegin += job.spanTargets) {
      const int runEnd = job.dstWidth - runBegin < job.spanTargets ? job.dstWidth : runBegin + job.spanTargets;
      const SourceSpan span = job.spans[runBegin / job.spanTargets];
      // The span's values into t, in whole steps while the rows last.
      const size_t first = size_t(kPixelBytes) * size_t(span.begin), end = size_t(kPixelBytes) * size_t(span.end);
      size_t v = first;
      for (; v < end && v + V::kTransposeValues <= rowValues; v += V::kTransposeValues)
        V::Transpose(in, v, t + (v - first) * kLanes);
      for (; v < end; ++v)
        for (int lane = 0; lane < kLanes; ++lane) t[(v - first) * kLanes + lane] = static_cast<float>(in[lane][v]);
      Sums::Prepare(t, size_t(span.end - span.begin));

      int i = runBegin;
      for (; i + 2 <= runEnd; i += 2) {
        Sums left, right;
        size_t n0 = job.starts[i], n1 = job.starts[i + 1];
        const size_t end0 = job.starts[i + 1], end1 = job.starts[i + 2];
        for (; n0 < end0 && n1 < end1; ++n0, ++n1) {
          left.Add(t, span.begin, job.items[n0]);
          right.Add(t, span.begin, job.items[n1]);
        }
        for (; n0 < end0; ++n0) left.Add(t, span.begin, job.items[n0]);
        for (; n1 < end1; ++n1) right.Add(t, span.begin, job.items[n1]);
        left.StorePixel(job, i, in, out, valid);
        right.StorePixel(job, i + 1, in, out, valid);
      }
      if (i < runEnd) {
        Sums last;
        for (size_t n = job.starts[i]; n < job.starts[i + 1]; ++n) last.Add(t, span.begin, job.items[n]);
        last.StorePixel(job, i, in, out, valid);
      }
    }
  }
}

template <class V>
void HorizontalPass(const HorizontalJob& job) {
  if (job.channels == 4)
    HorizontalPass<V, PremultipliedSums<V>>(job);
  else
    HorizontalPass<V, PixelSums<V>>(job);
}

// Bytes x + k of target row out for the lanes k set in doubtful, as the reference makes them.
// Rarely needed, so kept out of the loops.
[[gnu::cold, gnu::noinline]] void ReferenceBytes(unsigned doubtful, const Contributor* first, const Contributor* last,
                                                 const VerticalJob& job, uint8_t* out, size_t x) {
  for (; doubtful != 0; doubtful &= doubtful - 1) {
    const size_t at = x + size_t(__builtin_ctz(doubtful));
    out[at] = ReferenceByte(first, last, job.work + at, ptrdiff_t(job.workStride));
  }
}

// What the vertical pass reads of target row i's list and how it makes the row's bytes. All bytes
// of a target row share one list, so neighbouring bytes fill the lanes.
template <class V>
class RowBytes {
 public:
  RowBytes(const VerticalJob& job, int i)
      : job_(job), first_(job.items + job.starts[i]), last_(job.items + job.starts[i + 1]),
        trusted_(V::Broadcast(job.trusted[i])) {}

  // What a vector of kLanes bytes sums.
  using Sums = V;
  static Sums Zero() { return V::Zero(); }
  static void Add(Sums& a, const uint8_t* in, V w) { a = a + V::LoadBytes(in) * w; }

  // Bytes x..x+kLanes-1 of target row out from the sums in a where they can be trusted, from the
  // reference where not.
  void Store(V a, uint8_t* out, size_t x) const {
    const unsigned doubtful = a.StoreBytes(out + x, trusted_);
    if (doubtful != 0) ReferenceBytes(doubtful, first_, last_, job_, out, x);
  }

  // Bytes x..x+count-1, fewer than a vector, as the reference makes them.
  void StoreReference(uint8_t* out, size_t x, size_t count) const {
    for (size_t at = x; at < x + count; ++at)
      out[at] = ReferenceByte(first_, last_, job_.work + at, ptrdiff_t(job_.workStride));
  }

 private:
  const VerticalJob& job_;
  const Contributor *first_, *last_;
  V trusted_;
};

// The same of pixels with alpha: every four lanes the blue, green, red and alpha of one pixel.
template <class V>
class PremultipliedRowBytes {
 public:
  PremultipliedRowBytes(const VerticalJob& job, int i)
      : job_(job), first_(job.items + job.starts[i]), last_(job.items + job.starts[i + 1]),
        trusted_(job.trusted[i]), weightSum_(V::Broadcast(job.weightSums[i])) {}

  // The sums, and the largest values met: in the alpha lanes the largest fraction.
  struct Sums {
    V sum, largest;
  };
  static Sums Zero() { return {V::Zero(), V::Zero()}; }
  static void Add(Sums& a, const uint8_t* in, V w) {
    const V values = Premultiplied(V::LoadBytes(in));
    a.sum = a.sum + values * w;
    a.largest = V::Max(a.largest, values);
  }

  // Each pixel's fraction sum, spread over its four lanes, settles its alpha and gain; the alpha
  // lanes take the alpha values, never doubtful, the others their colours.
  void Store(const Sums& a, uint8_t* out, size_t x) const {
    const AlphaAndGains<V> settled(V::SpreadAlpha(a.sum), weightSum_);
    const V colourTrusted = settled.TrustedColourDistance(trusted_, V::SpreadAlpha(a.largest));
    const V trusted = V::WithAlpha(colourTrusted, V::Broadcast(1.0f));
    const unsigned doubtful = V::WithAlpha(a.sum * settled.gain, settled.alpha).StoreBytes(out + x, trusted);
    if (doubtful != 0) ReferenceColours(doubtful, out, x, settled.gain);
  }

  void StoreReference(uint8_t* out, size_t x, size_t count) const {
    for (size_t at = x; at < x + count; at += kPixelBytes)
      ReferencePremultipliedPixel(first_, last_, job_.work + at, ptrdiff_t(job_.workStride), out + at);
  }

 private:
  static constexpr int kPixelBytes = 4;

  // Bytes x + k of target row out for the lanes k set in doubtful, as the reference makes them.
  // Rarely needed, so kept out of the loops.
  [[gnu::cold, gnu::noinline]] void ReferenceColours(unsigned doubtful, uint8_t* out, size_t x, V gain) const {
    float gains[V::kLanes];
    gain.Store(gains);
    for (; doubtful != 0; doubtful &= doubtful - 1) {
      const int lane = __builtin_ctz(doubtful), pixel = lane - lane % kPixelBytes;
      out[x + size_t(lane)] = ReferencePremultipliedByte(first_, last_, job_.work + x + size_t(pixel),
                                                         ptrdiff_t(job_.workStride), lane % kPixelBytes, gains[lane]);
    }
  }

  const VerticalJob& job_;
  const Contributor *first_, *last_;
  float trusted_;
  V weightSum_;
};

// Vertical pass. Four vectors at a time keep four independent chains of additions in flight.
template <class V, class Bytes>
void VerticalPass(const VerticalJob& job) {
  constexpr size_t kLanes = V::kLanes;
  for (int i = job.rowBegin; i < job.rowEnd; ++i) {
    const Contributor* first = job.items + job.starts[i];
    const Contributor* last = job.items + job.starts[i + 1];
    const Bytes row(job, i);
    uint8_t* out = job.dst + size_t(i) * job.dstStride;
    size_t x = job.xBegin;
    for (; x + 4 * kLanes <= job.xEnd; x += 4 * kLanes) {
      typename Bytes::Sums a0 = Bytes::Zero(), a1 = Bytes::Zero(), a2 = Bytes::Zero(), a3 = Bytes::Zero();
      for (const Contributor* c = first; c != last; ++c) {
        const V w = V::Broadcast(c->Weight);
        const uint8_t* in = job.work + size_t(c->Pixel) * job.workStride + x;
        Bytes::Add(a0, in, w);
        Bytes::Add(a1, in + kLanes, w);
        Bytes::Add(a2, in + 2 * kLanes, w);
        Bytes::Add(a3, in + 3 * kLanes, w);
      }
      row.Store(a0, out, x);
      row.Store(a1, out, x + kLanes);
      row.Store(a2, out, x + 2 * kLanes);
      row.Store(a3, out, x + 3 * kLanes);
    }
    for (; x + kLanes <= job.xEnd; x += kLanes) {
      typename Bytes::Sums a = Bytes::Zero();
      for (const Contributor* c = first; c != last; ++c)
        Bytes::Add(a, job.work + size_t(c->Pixel) * job.workStride + x, V::Broadcast(c->Weight));
      row.Store(a, out, x);
    }
    if (x < job.xEnd) row.StoreReference(out, x, job.xEnd - x);
  }
}

template <class V>
void VerticalPass(const VerticalJob& job) {
  if (job.channels == 4)
    VerticalPass<V, PremultipliedRowBytes<V>>(job);
  else
    VerticalPass<V, RowBytes<V>>(job);
}

}  // namespace
}  // namespace velto
