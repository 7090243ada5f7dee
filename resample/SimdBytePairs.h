#pragma once
// The first steps of turning source rows around for the horizontal pass, shared by the vector
// passes that work on 16 rows: SSE2 instructions only, so every file that includes it may
// compile it for its own instruction set.

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

namespace velto {
namespace {

// 8 bytes of each of 8 rows at offset, regrouped by value: pairs[p] holds value 2p of rows 0..7
// in its low 8 bytes and value 2p + 1 of the same rows in its high 8 bytes.
inline void BytePairsOfEightRows(const uint8_t* const* rows, size_t offset, __m128i pairs[4]) {
  __m128i r[8];
  for (int i = 0; i < 8; ++i) r[i] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows[i] + offset));
  const __m128i p01 = _mm_unpacklo_epi8(r[0], r[1]), p23 = _mm_unpacklo_epi8(r[2], r[3]);
  const __m128i p45 = _mm_unpacklo_epi8(r[4], r[5]), p67 = _mm_unpacklo_epi8(r[6], r[7]);
  const __m128i q0 = _mm_unpacklo_epi16(p01, p23), q1 = _mm_unpackhi_epi16(p01, p23);
  const __m128i q2 = _mm_unpacklo_epi16(p45, p67), q3 = _mm_unpackhi_epi16(p45, p67);
  pairs[0] = _mm_unpacklo_epi32(q0, q2);
  pairs[1] = _mm_unpackhi_epi32(q0, q2);
  pairs[2] = _mm_unpacklo_epi32(q1, q3);
  pairs[3] = _mm_unpackhi_epi32(q1, q3);
}

}  // namespace
}  // namespace velto
