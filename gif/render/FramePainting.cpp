// Painting one frame onto a canvas: placement, stretching, tiling and transparency.

#include "gif/GIFImage.h"
#include "gif/GIFSubImage.h"
#include "gif/render/MaskedStretchBlt.h"
#include "gif/render/Tiles.h"

namespace velto {

// Scales the frame's placement on the screen into rect. On a screen 100 wide, a frame with Left 25
// and Width 50 drawn into a rect 200 wide spans 50 to 150.
TRect TGIFSubImage::MapToTarget(const TRect& rect) const {
  const TGIFImage* image = ParentImage();
  // A frame outside an image is its own logical screen.
  const int screenWidth = image ? image->Width() : Left() + Width();
  const int screenHeight = image ? image->Height() : Top() + Height();
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  return Rect(rect.left + MulDiv(Left(), width, screenWidth), rect.top + MulDiv(Top(), height, screenHeight),
              rect.left + MulDiv(Left() + Width(), width, screenWidth),
              rect.top + MulDiv(Top() + Height(), height, screenHeight));
}

void TGIFSubImage::PaintTo(TCanvas& canvas, const TRect& rect, bool tile, bool transparent) {
  // When tiling, rect is the whole area to fill; tiles start at the frame's offset and step by the
  // screen's size.
  const TRect target = tile ? rect : MapToTarget(rect);
  const TGIFImage* image = ParentImage();
  const int stepX = image ? image->Width() : Left() + Width();
  const int stepY = image ? image->Height() : Top() + Height();
  const TPoint firstTile{rect.left + Left(), rect.top + Top()};

  // MaskAvailable may rebuild the frame bitmap to obtain the mask, so the bitmap is fetched only
  // after it.
  if (transparent && hasTransparency_ && MaskAvailable()) {
    TBitmap* bitmap = FrameBitmap();
    if (!bitmap) return;
    const auto paint = [&](const TRect& r) { MaskedStretchBlt(canvas, r, *frameMask_, *bitmap, Width(), Height()); };
    if (tile) ForEachTile(firstTile, Width(), Height(), stepX, stepY, rect, paint);
    else paint(target);
    canvas.Changed();
    return;
  }
  // Opaque path: also taken when the frame has no mask because none of its pixels is transparent.
  TBitmap* bitmap = FrameBitmap();
  if (!bitmap) return;
  const auto paint = [&](const TRect& r) { canvas.StretchDraw(r, *bitmap); };
  if (tile) ForEachTile(firstTile, Width(), Height(), stepX, stepY, rect, paint);
  else paint(target);
}

}  // namespace velto
