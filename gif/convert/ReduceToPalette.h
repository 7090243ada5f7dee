#pragma once
// Turning a true-colour bitmap into an 8-bit palette bitmap by one of the reduction methods.

#include <cstdint>
#include <memory>

#include "gif/GIFOptions.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Palette.h"

namespace velto {

// Pictures above this many pixels get a result bitmap switched to 1 bit per pixel before the
// reduced picture replaces it, so that no full-depth empty bitmap of that size is ever made.
inline constexpr int64_t kLargeBitmapPixels = 500000;

// A new bitmap the caller owns. rdNone gives a 24-bit copy of Source. Every other method converts
// Source to pf24bit in place, builds its palette (Given only for rdGiven, PaletteBits, clamped to
// 1..8, only for rdOctree) and maps each pixel through the method's lookup and the Diffusion
// ditherer into an 8-bit bitmap whose colour table is the palette padded with black to 256
// entries. A method or diffusion out of range, or an empty palette, gives an empty bitmap.
std::unique_ptr<TBitmap> ReduceToPalette(TBitmap& Source, TReductionMethod Method, TDiffusionKind Diffusion,
                                         int32_t PaletteBits, const HPALETTE& Given);

}  // namespace velto
