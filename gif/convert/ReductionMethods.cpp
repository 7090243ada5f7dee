/*
 * Maps each reduction method to the palette it builds and the lookup that finds indices in it, so
 * that ReduceToPalette runs the same way for every method.
 */
#include "gif/convert/ReductionMethods.h"

#include <algorithm>

#include "gif/color/FixedPalettes.h"
#include "gif/color/Octree.h"

namespace velto {

namespace {

// The tree splits on all 8 bits of each component.
constexpr int32_t kOctreeDepth = 8;
// With the 20 system colours framing them, 236 entries fill a 256-entry palette.
constexpr int32_t kOctreeSystemColors = 236;

}  // namespace

HPALETTE CreateReductionPalette(TReductionMethod method, TDIBReader& reader, int32_t paletteBits,
                                const HPALETTE& given) {
  switch (method) {
    case rdSystem20: return CopyPalette(DefaultPalette());
    case rdHalftone: return CreateScreenHalftonePalette();
    case rdSystemGray4: return CreateGray4Palette();
    case rdBlackWhite: return CreateBlackWhitePalette();
    case rdGray256: return CreateGrayPalette();
    case rdWebCube: return CreateCubePalette();
    case rdOctree: {
      // A palette of 2^bits colours must stay a GIF colour table: 2 to 256 entries.
      const int32_t bits = std::clamp(paletteBits, 1, 8);
      // For example, paletteBits 4 gives 16 colours, 0 or less gives 2, and more than 8 gives 256.
      return CreateOctreePalette(reader, int32_t(1) << bits, kOctreeDepth, false);
    }
    // The 20 system colours fill the rest, so this palette has 256 entries.
    case rdOctreeSystem: return CreateOctreePalette(reader, kOctreeSystemColors, kOctreeDepth, true);
    case rdGiven: return CopyPalette(given);
    case rdNone: break;
  }
  return nullptr;
}

std::unique_ptr<TColorLookup> CreateReductionLookup(TReductionMethod method, const HPALETTE& palette) {
  switch (method) {
    case rdBlackWhite: return std::make_unique<TMonochromeLookup>(palette);
    case rdGray256: return std::make_unique<TGrayScaleLookup>(palette);
    case rdWebCube: return std::make_unique<TNetscapeColorLookup>(palette);
    // Methods without a lookup of their own, the octree ones included, map through
    // TFastColorLookup.
    default: return std::make_unique<TFastColorLookup>(palette);
  }
}

}  // namespace velto
