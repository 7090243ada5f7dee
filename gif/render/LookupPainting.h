#pragma once
// Recognising when drawing an image is no more than looking its indices up in a colour table,
// so that a caller who only wants the painted pixels can skip the frame bitmap and the canvas.

#include <array>

#include "gif/GIFColorMap.h"
#include "platform/graphics/RowSource.h"

namespace velto {

class TGIFImage;
class TGIFSubImage;

// The frame whose indices, looked up in its colours, are exactly what Draw paints onto a
// canvas of the image's own size: frame 0 when it covers the whole logical screen and is drawn
// alone, untiled, undithered and opaque. Null otherwise.
TGIFSubImage* FramePaintedByLookup(TGIFImage& image);

// The colours the frame bitmap gives each index: its palette's, black past the palette's end.
std::array<TGIFColor, 256> PaintedColors(TGIFSubImage& frame);

// A frame's pixels in the colours painting gives them, made a strip at a time as they are read:
// with FramePaintedByLookup's frame, the picture Draw would paint, without painting it whole.
class PaintedGifRows final : public RowSource {
 public:
  explicit PaintedGifRows(TGIFSubImage& frame);
  int Width() const override;
  int Height() const override;
  void ReadRows(uint8_t* rows, ptrdiff_t stride, int count) override;
  void SkipRows(int count) override { next_ += count; }

 private:
  TGIFSubImage& frame_;
  const std::array<TGIFColor, 256> colors_;
  int next_ = 0;
};

}  // namespace velto
