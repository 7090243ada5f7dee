#include "platform/jpeg/Orientation.h"

#include <cstring>

namespace velto {

namespace {

// Where the upright pixel (x, y) comes from, in stored coordinates; w and h are the upright
// picture's sides. Each line follows from the table in the header: for 6, the stored first row
// runs down the right-hand column, so upright (w-1, y) is stored (y, 0).
struct Source {
  int x;
  int y;
};

Source StoredPosition(int orientation, int x, int y, int w, int h) {
  switch (orientation) {
    case 2:
      return {w - 1 - x, y};
    case 3:
      return {w - 1 - x, h - 1 - y};
    case 4:
      return {x, h - 1 - y};
    case 5:
      return {y, x};
    case 6:
      return {y, w - 1 - x};
    case 7:
      return {h - 1 - y, w - 1 - x};
    case 8:
      return {h - 1 - y, x};
    default:
      return {x, y};
  }
}

}  // namespace

Dib UprightDib(const Dib& stored, int orientation) {
  const bool swap = OrientationSwapsSides(orientation);
  const int width = swap ? stored.height : stored.width;
  const int height = swap ? stored.width : stored.height;
  Dib upright;
  upright.Allocate(width, height, stored.format);
  upright.colorTable = stored.colorTable;

  const size_t pixelBytes = static_cast<size_t>(BitsPerPixel(stored.format)) / 8;
  for (int y = 0; y < height; ++y) {
    uint8_t* row = upright.Row(y);
    for (int x = 0; x < width; ++x) {
      const Source from = StoredPosition(orientation, x, y, width, height);
      std::memcpy(row + pixelBytes * static_cast<size_t>(x),
                  stored.Row(from.y) + pixelBytes * static_cast<size_t>(from.x), pixelBytes);
    }
  }
  return upright;
}

}  // namespace velto
