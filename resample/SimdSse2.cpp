// The passes on 4 float lanes, SSE2: the baseline every x86-64 processor runs.

#include <emmintrin.h>

#include <cstring>

#include "resample/SimdPasses.h"

namespace velto {

namespace {

struct VecSse2 {
  static constexpr int kLanes = 4;
  static constexpr size_t kTransposeValues = 16;

  __m128 v;

  static VecSse2 Zero() { return {_mm_setzero_ps()}; }
  static VecSse2 Broadcast(float x) { return {_mm_set1_ps(x)}; }
  static VecSse2 Load(const float* p) { return {_mm_loadu_ps(p)}; }
  static VecSse2 LoadBytes(const uint8_t* p) {
    int32_t word;
    std::memcpy(&word, p, sizeof word);
    const __m128i zero = _mm_setzero_si128();
    const __m128i bytes = _mm_cvtsi32_si128(word);
    return {_mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero))};
  }
  void Store(float* p) const { _mm_storeu_ps(p, v); }
  static VecSse2 Max(VecSse2 a, VecSse2 b) { return {_mm_max_ps(a.v, b.v)}; }
  // a > b ? x : y, lane by lane (y where either is NaN).
  static VecSse2 SelectGreater(VecSse2 a, VecSse2 b, VecSse2 x, VecSse2 y) {
    const __m128 greater = _mm_cmpgt_ps(a.v, b.v);
    return {_mm_or_ps(_mm_and_ps(greater, x.v), _mm_andnot_ps(greater, y.v))};
  }
  // Lanes in groups of four, a pixel's blue, green, red, alpha: each lane takes its pixel's alpha.
  static VecSse2 SpreadAlpha(VecSse2 a) { return {_mm_shuffle_ps(a.v, a.v, _MM_SHUFFLE(3, 3, 3, 3))}; }
  // The colour lanes of colours and the alpha lanes of alphas.
  static VecSse2 WithAlpha(VecSse2 colours, VecSse2 alphas) {
    const __m128 alphaLanes = _mm_castsi128_ps(_mm_set_epi32(-1, 0, 0, 0));
    return {_mm_or_ps(_mm_and_ps(alphaLanes, alphas.v), _mm_andnot_ps(alphaLanes, colours.v))};
  }
  friend VecSse2 operator+(VecSse2 a, VecSse2 b) { return {_mm_add_ps(a.v, b.v)}; }
  friend VecSse2 operator-(VecSse2 a, VecSse2 b) { return {_mm_sub_ps(a.v, b.v)}; }
  friend VecSse2 operator*(VecSse2 a, VecSse2 b) { return {_mm_mul_ps(a.v, b.v)}; }
  friend VecSse2 operator/(VecSse2 a, VecSse2 b) { return {_mm_div_ps(a.v, b.v)}; }

  // Step V on every lane: clamped to 0..255, then converted with the default rounding, to
  // nearest with ties to even. Returns the doubtful lanes, bit k for lane k: those whose clamped
  // value lies at least trusted from the whole number it became (the difference is exact in
  // 0..255).
  unsigned StoreBytes(uint8_t* out, VecSse2 trusted) const {
    const __m128 clamped = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(255.0f));
    const __m128i words = _mm_cvtps_epi32(clamped);
    const __m128i shorts = _mm_packs_epi32(words, words);
    const int32_t bytes = _mm_cvtsi128_si32(_mm_packus_epi16(shorts, shorts));
    std::memcpy(out, &bytes, sizeof bytes);
    const __m128 distance = _mm_andnot_ps(_mm_set1_ps(-0.0f), _mm_sub_ps(clamped, _mm_cvtepi32_ps(words)));
    return unsigned(_mm_movemask_ps(_mm_cmpge_ps(distance, trusted.v)));
  }

  // 16 bytes of 4 rows at offset into out[value * 4 + row], as floats.
  static void Transpose(const uint8_t* const* rows, size_t offset, float* out) {
    const __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[0] + offset));
    const __m128i r1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[1] + offset));
    const __m128i r2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[2] + offset));
    const __m128i r3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[3] + offset));
    const __m128i lo01 = _mm_unpacklo_epi8(r0, r1), hi01 = _mm_unpackhi_epi8(r0, r1);
    const __m128i lo23 = _mm_unpacklo_epi8(r2, r3), hi23 = _mm_unpackhi_epi8(r2, r3);
    // Each holds 4 values, each value its 4 rows' bytes.
    const __m128i quads[4] = {_mm_unpacklo_epi16(lo01, lo23), _mm_unpackhi_epi16(lo01, lo23),
                              _mm_unpacklo_epi16(hi01, hi23), _mm_unpackhi_epi16(hi01, hi23)};
    const __m128i zero = _mm_setzero_si128();
    for (int q = 0; q < 4; ++q) {
      const __m128i pairLo = _mm_unpacklo_epi8(quads[q], zero), pairHi = _mm_unpackhi_epi8(quads[q], zero);
      float* o = out + 16 * q;
      _mm_storeu_ps(o, _mm_cvtepi32_ps(_mm_unpacklo_epi16(pairLo, zero)));
      _mm_storeu_ps(o + 4, _mm_cvtepi32_ps(_mm_unpackhi_epi16(pairLo, zero)));
      _mm_storeu_ps(o + 8, _mm_cvtepi32_ps(_mm_unpacklo_epi16(pairHi, zero)));
      _mm_storeu_ps(o + 12, _mm_cvtepi32_ps(_mm_unpackhi_epi16(pairHi, zero)));
    }
  }
};

}  // namespace

int SimdLanesSse2() { return VecSse2::kLanes; }
void HorizontalPassSse2(const HorizontalJob& job) { HorizontalPass<VecSse2>(job); }
void VerticalPassSse2(const VerticalJob& job) { VerticalPass<VecSse2>(job); }

}  // namespace velto
