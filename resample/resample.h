#pragma once
// The quality grade's resampler: seven reconstruction kernels, the table that names them, and
// the two-pass Stretch. Every value below is defined to the bit, so a picture resized twice
// gives the same bytes on every machine and through every code path.

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/graphics/RowSource.h"

namespace velto {

class TBitmap;

// Weight of a source pixel at a signed distance (in source pixels) from a target pixel's centre.
using FilterKernel = float (*)(float);

float BoxKernel(float x);
float TriangleKernel(float x);
float HermiteKernel(float x);
float BellKernel(float x);
float BSplineKernel(float x);
float Lanczos3Kernel(float x);
float MitchellKernel(float x);

// sin(pi x) / (pi x), with pi x rounded to a float first; 1 at exactly 0.
float SincPi(float x);

struct FilterEntry {
  const char* Name;
  FilterKernel Kernel;
  float Support;  // radius in source pixels outside which Kernel is 0
};

inline constexpr int kFilterCount = 7;
// Index 5, "Lanczos3", is the kernel of the quality grade.
extern const std::array<FilterEntry, kFilterCount> FilterTable;

// Fills dst, already sized by the caller, from src: a horizontal pass into a work bitmap of
// dst's width and src's height, then a vertical pass into dst. src is set to 24 bits per pixel
// in place, dst to src's format. Raises Exception "源位图太小！" for a source without pixels and
// "目标位图太小！" for a target without pixels, before anything is allocated.
void Stretch(TBitmap& src, TBitmap& dst, FilterKernel kernel, float support);

// Stretch of the picture src makes: the same bytes as from a bitmap holding its rows, with the
// same checks, while only a few strips of the source are in memory at any time. A picture with
// alpha (src.Channels() 4) is filtered premultiplied (PremultipliedPixel.h) into a dst of 32 bits
// per pixel with straight alpha; an opaque one gives the 24-bit colour bytes with alpha 255.
void Stretch(RowSource& src, TBitmap& dst, FilterKernel kernel, float support);

}  // namespace velto
