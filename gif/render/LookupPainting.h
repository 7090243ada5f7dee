#pragma once
// Recognising when drawing an image is no more than looking its indices up in a colour table,
// so that a caller who only wants the painted pixels can skip the frame bitmap and the canvas.

#include <array>

#include "gif/GIFColorMap.h"

namespace velto {

class TGIFImage;
class TGIFSubImage;

// The frame whose indices, looked up in its colours, are exactly what Draw paints onto a
// canvas of the image's own size: frame 0 when it covers the whole logical screen and is drawn
// alone, untiled, undithered and opaque. Null otherwise.
TGIFSubImage* FramePaintedByLookup(TGIFImage& image);

// The colours the frame bitmap gives each index: its palette's, black past the palette's end.
std::array<TGIFColor, 256> PaintedColors(TGIFSubImage& frame);

}  // namespace velto
