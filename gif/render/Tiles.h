#pragma once
// Tiling a rectangle with copies of a picture.

#include "platform/graphics/Types.h"

namespace velto {

// Calls paint for tiles of width x height whose first lies at first; columns follow at steps of
// stepX while a tile's left is left of bounds.right, and within each column rows at steps of
// stepY while its top is above bounds.bottom. Tiles are whole, even where they reach beyond bounds.
template <class Paint>
void ForEachTile(TPoint first, int width, int height, int stepX, int stepY, const TRect& bounds, Paint paint) {
  if (stepX <= 0 || stepY <= 0) return;
  for (int x = first.x; x < bounds.right; x += stepX)
    for (int y = first.y; y < bounds.bottom; y += stepY) paint(Rect(x, y, x + width, y + height));
}

}  // namespace velto
