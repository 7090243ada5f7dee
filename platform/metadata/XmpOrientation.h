#pragma once
// The orientation an XMP packet states, set to upright once the pixels are.

#include <cstdint>
#include <vector>

namespace velto {

// Each single-digit tiff:Orientation value, as an attribute (tiff:Orientation="6") or as an
// element (<tiff:Orientation>6</...>), becomes 1. The packet keeps its length, so nothing else
// in it moves.
void SetXmpOrientationToOne(std::vector<uint8_t>& packet);

}  // namespace velto
