// The passes on 16 float lanes in one AVX-512 register: the same groups of rows as the AVX2
// passes, with half the instructions for each contributor. This file alone is compiled for
// AVX-512 and is only called after the processor has been asked. No FMA, for the reason the AVX2
// file gives.

// GCC 12's AVX-512 header passes an undefined value as the unused operand of its plain forms and
// then warns that it is uninitialised, at every use; nothing of this file's own is.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <immintrin.h>

#include "resample/SimdBytePairs.h"
#include "resample/SimdPasses.h"

namespace velto {

namespace {

struct VecAvx512 {
  static constexpr int kLanes = 16;
  static constexpr size_t kTransposeValues = 8;

  __m512 v;

  static VecAvx512 Zero() { return {_mm512_setzero_ps()}; }
  static VecAvx512 Broadcast(float x) { return {_mm512_set1_ps(x)}; }
  static VecAvx512 Load(const float* p) { return {_mm512_loadu_ps(p)}; }
  static VecAvx512 LoadBytes(const uint8_t* p) {
    return {_mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))))};
  }
  void Store(float* p) const { _mm512_storeu_ps(p, v); }
  static VecAvx512 Max(VecAvx512 a, VecAvx512 b) { return {_mm512_max_ps(a.v, b.v)}; }
  // a > b ? x : y, lane by lane (y where either is NaN).
  static VecAvx512 SelectGreater(VecAvx512 a, VecAvx512 b, VecAvx512 x, VecAvx512 y) {
    return {_mm512_mask_blend_ps(_mm512_cmp_ps_mask(a.v, b.v, _CMP_GT_OQ), y.v, x.v)};
  }
  // Lanes in groups of four, a pixel's blue, green, red, alpha: each lane takes its pixel's alpha.
  static VecAvx512 SpreadAlpha(VecAvx512 a) { return {_mm512_shuffle_ps(a.v, a.v, _MM_SHUFFLE(3, 3, 3, 3))}; }
  // The colour lanes of colours and the alpha lanes of alphas.
  static VecAvx512 WithAlpha(VecAvx512 colours, VecAvx512 alphas) {
    return {_mm512_mask_blend_ps(0x8888, colours.v, alphas.v)};
  }
  friend VecAvx512 operator+(VecAvx512 a, VecAvx512 b) { return {_mm512_add_ps(a.v, b.v)}; }
  friend VecAvx512 operator-(VecAvx512 a, VecAvx512 b) { return {_mm512_sub_ps(a.v, b.v)}; }
  friend VecAvx512 operator*(VecAvx512 a, VecAvx512 b) { return {_mm512_mul_ps(a.v, b.v)}; }
  friend VecAvx512 operator/(VecAvx512 a, VecAvx512 b) { return {_mm512_div_ps(a.v, b.v)}; }

  // Step V on every lane: clamped to 0..255, then converted with the default rounding, to
  // nearest with ties to even. Returns the doubtful lanes, bit k for lane k: those whose clamped
  // value lies at least trusted from the whole number it became (the difference is exact in
  // 0..255).
  unsigned StoreBytes(uint8_t* out, VecAvx512 trusted) const {
    const __m512 clamped = _mm512_min_ps(_mm512_max_ps(v, _mm512_setzero_ps()), _mm512_set1_ps(255.0f));
    const __m512i words = _mm512_cvtps_epi32(clamped);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm512_cvtepi32_epi8(words));
    const __m512 distance = _mm512_abs_ps(_mm512_sub_ps(clamped, _mm512_cvtepi32_ps(words)));
    return unsigned(_mm512_cmp_ps_mask(distance, trusted.v, _CMP_GE_OQ));
  }

  // 8 bytes of 16 rows at offset into out[value * 16 + row], as floats.
  static void Transpose(const uint8_t* const* rows, size_t offset, float* out) {
    __m128i top[4], bottom[4];  // rows 0..7 and 8..15
    BytePairsOfEightRows(rows, offset, top);
    BytePairsOfEightRows(rows + 8, offset, bottom);
    for (int p = 0; p < 4; ++p) {
      float* o = out + 2 * kLanes * p;
      _mm512_storeu_ps(o, _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(_mm_unpacklo_epi64(top[p], bottom[p]))));
      _mm512_storeu_ps(o + kLanes, _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(_mm_unpackhi_epi64(top[p], bottom[p]))));
    }
  }
};

}  // namespace

int SimdLanesAvx512() { return VecAvx512::kLanes; }
void HorizontalPassAvx512(const HorizontalJob& job) { HorizontalPass<VecAvx512>(job); }
void VerticalPassAvx512(const VerticalJob& job) { VerticalPass<VecAvx512>(job); }

}  // namespace velto
