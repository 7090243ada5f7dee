#pragma once
// Turning a decoded picture upright by its EXIF Orientation (1..8). The value tells where the
// stored picture's first row and first column belong when it is shown:
//
//   1 top, left        2 top, right       3 bottom, right    4 bottom, left
//   5 left, top        6 right, top       7 right, bottom    8 left, bottom
//
// (first row's side, first column's side). 2 and 4 are mirror images, 3 a half turn, 6 and 8
// quarter turns clockwise and counter-clockwise, 5 and 7 a quarter turn with a mirror; from 5 on
// the upright picture is as wide as the stored one is high.

#include "platform/bmp/Dib.h"

namespace velto {

inline bool OrientationSwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

// The upright copy of stored, in the same format and colour table. Whole-byte formats only
// (8 bits per pixel and deeper), which is what decoding gives; 1 or a value outside 1..8 gives a
// plain copy.
Dib UprightDib(const Dib& stored, int orientation);

}  // namespace velto
