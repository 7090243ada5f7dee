#pragma once
// What each reduction method is made of: the palette it builds and the lookup that maps onto it.

#include <cstdint>
#include <memory>

#include "gif/GIFOptions.h"
#include "gif/color/ColorLookup.h"
#include "gif/dib/DIBReader.h"
#include "platform/graphics/Palette.h"

namespace velto {

// A new palette for the method, or none for rdNone and values outside the enumeration. The
// octree methods read the whole picture through reader (24 bits).
HPALETTE CreateReductionPalette(TReductionMethod method, TDIBReader& reader, int32_t paletteBits,
                                const HPALETTE& given);
// The lookup the method maps with, on palette.
std::unique_ptr<TColorLookup> CreateReductionLookup(TReductionMethod method, const HPALETTE& palette);

}  // namespace velto
