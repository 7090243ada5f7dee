#pragma once
// Making the pixels under a transparency mask transparent.

#include "gif/GIFSubImage.h"
#include "platform/graphics/Bitmap.h"

namespace velto {

// Drops the unused colours (sorting the rest by use), appends black as the transparent colour and
// gives it to every pixel whose mask value is non-zero, under a new graphic control extension.
// Nothing changes when the colour map is empty or full after the sort, and the black entry goes
// again when no pixel is masked. The mask is read as 8 bits, converting it in place.
void MarkMaskedPixels(TGIFSubImage& frame, TBitmap& mask);

}  // namespace velto
