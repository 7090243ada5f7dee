// The passes on 16 float lanes, two AVX2 registers side by side: the wider the group of rows a
// contributor's weight is applied to, the less each multiply-add pays for fetching the weight
// and its pixel's address. This file alone is compiled for AVX2 and is only called after the
// processor has been asked. No FMA: the sums are to be the plain float ones TrustedDistance.cpp
// reasons about, the product and the sum each rounded.

#include <immintrin.h>

#include <cstring>

#include "resample/SimdBytePairs.h"
#include "resample/SimdPasses.h"

namespace velto {

namespace {

struct VecAvx2 {
  static constexpr int kLanes = 16;
  static constexpr size_t kTransposeValues = 8;

  __m256 lo, hi;

  static VecAvx2 Zero() { return {_mm256_setzero_ps(), _mm256_setzero_ps()}; }
  static VecAvx2 Broadcast(float x) {
    const __m256 w = _mm256_set1_ps(x);
    return {w, w};
  }
  static VecAvx2 Load(const float* p) { return {_mm256_loadu_ps(p), _mm256_loadu_ps(p + 8)}; }
  static VecAvx2 LoadBytes(const uint8_t* p) { return {BytesToFloats(p), BytesToFloats(p + 8)}; }
  void Store(float* p) const {
    _mm256_storeu_ps(p, lo);
    _mm256_storeu_ps(p + 8, hi);
  }
  static VecAvx2 Max(VecAvx2 a, VecAvx2 b) { return {_mm256_max_ps(a.lo, b.lo), _mm256_max_ps(a.hi, b.hi)}; }
  // a > b ? x : y, lane by lane (y where either is NaN).
  static VecAvx2 SelectGreater(VecAvx2 a, VecAvx2 b, VecAvx2 x, VecAvx2 y) {
    return {_mm256_blendv_ps(y.lo, x.lo, _mm256_cmp_ps(a.lo, b.lo, _CMP_GT_OQ)),
            _mm256_blendv_ps(y.hi, x.hi, _mm256_cmp_ps(a.hi, b.hi, _CMP_GT_OQ))};
  }
  // Lanes in groups of four, a pixel's blue, green, red, alpha: each lane takes its pixel's alpha.
  static VecAvx2 SpreadAlpha(VecAvx2 a) {
    return {_mm256_shuffle_ps(a.lo, a.lo, _MM_SHUFFLE(3, 3, 3, 3)),
            _mm256_shuffle_ps(a.hi, a.hi, _MM_SHUFFLE(3, 3, 3, 3))};
  }
  // The colour lanes of colours and the alpha lanes of alphas.
  static VecAvx2 WithAlpha(VecAvx2 colours, VecAvx2 alphas) {
    return {_mm256_blend_ps(colours.lo, alphas.lo, 0x88), _mm256_blend_ps(colours.hi, alphas.hi, 0x88)};
  }
  friend VecAvx2 operator+(VecAvx2 a, VecAvx2 b) { return {_mm256_add_ps(a.lo, b.lo), _mm256_add_ps(a.hi, b.hi)}; }
  friend VecAvx2 operator-(VecAvx2 a, VecAvx2 b) { return {_mm256_sub_ps(a.lo, b.lo), _mm256_sub_ps(a.hi, b.hi)}; }
  friend VecAvx2 operator*(VecAvx2 a, VecAvx2 b) { return {_mm256_mul_ps(a.lo, b.lo), _mm256_mul_ps(a.hi, b.hi)}; }
  friend VecAvx2 operator/(VecAvx2 a, VecAvx2 b) { return {_mm256_div_ps(a.lo, b.lo), _mm256_div_ps(a.hi, b.hi)}; }

  // Step V on every lane: clamped to 0..255, then converted with the default rounding, to
  // nearest with ties to even. Returns the doubtful lanes, bit k for lane k: those whose clamped
  // value lies at least trusted from the whole number it became (the difference is exact in
  // 0..255).
  unsigned StoreBytes(uint8_t* out, VecAvx2 trusted) const {
    __m128i shortsLo, shortsHi;
    const unsigned doubtful = ToShorts(lo, trusted.lo, shortsLo) | ToShorts(hi, trusted.hi, shortsHi) << 8;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(shortsLo, shortsHi));
    return doubtful;
  }

  // 8 bytes of 16 rows at offset into out[value * 16 + row], as floats.
  static void Transpose(const uint8_t* const* rows, size_t offset, float* out) {
    TransposeEight(rows, offset, out);
    TransposeEight(rows + 8, offset, out + 8);
  }

 private:
  static __m256 BytesToFloats(const uint8_t* p) {
    return _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
  }

  // Half of StoreBytes: the 8 lanes of v as shorts, and which of them are doubtful.
  static unsigned ToShorts(__m256 v, __m256 trusted, __m128i& shorts) {
    const __m256 clamped = _mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), _mm256_set1_ps(255.0f));
    const __m256i words = _mm256_cvtps_epi32(clamped);
    shorts = _mm_packs_epi32(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
    const __m256 distance = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), _mm256_sub_ps(clamped, _mm256_cvtepi32_ps(words)));
    return unsigned(_mm256_movemask_ps(_mm256_cmp_ps(distance, trusted, _CMP_GE_OQ)));
  }

  // 8 bytes of 8 rows into out[value * 16 + row], rows 0..7 of the 16 lanes.
  static void TransposeEight(const uint8_t* const* rows, size_t offset, float* out) {
    __m128i pairs[4];
    BytePairsOfEightRows(rows, offset, pairs);
    for (int p = 0; p < 4; ++p) {
      float* o = out + 2 * kLanes * p;
      _mm256_storeu_ps(o, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(pairs[p])));
      _mm256_storeu_ps(o + kLanes, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_srli_si128(pairs[p], 8))));
    }
  }
};

}  // namespace

int SimdLanesAvx2() { return VecAvx2::kLanes; }
void HorizontalPassAvx2(const HorizontalJob& job) { HorizontalPass<VecAvx2>(job); }
void VerticalPassAvx2(const VerticalJob& job) { VerticalPass<VecAvx2>(job); }

}  // namespace velto
