/*
 * Gives a bitmap drawing operations that all work on its Dib directly and end by calling the
 * bitmap's Changed. Painting is clipped to the whole bitmap; copying between canvases goes through
 * the shared nearest-neighbour StretchBlt.
 */
#include "platform/graphics/Canvas.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/PixelConvert.h"
#include "platform/graphics/StretchBlt.h"

namespace velto {

TRect TCanvas::ClipRect() const { return Rect(0, 0, bitmap_.Width(), bitmap_.Height()); }

void TCanvas::FillRect(const TRect& rect) {
  // Parts of rect outside the bitmap are dropped; a rect wholly outside changes nothing and fires
  // no change.
  const TRect area = IntersectRect(rect, ClipRect());
  if (area.IsEmpty()) return;
  Dib& dib = bitmap_.Image();
  const uint8_t bgr[3] = {GetBValue(Brush.Color), GetGValue(Brush.Color), GetRValue(Brush.Color)};
  PixelWriter writer(dib);
  for (int y = area.top; y < area.bottom; ++y) {
    uint8_t* row = dib.Row(y);
    for (int x = area.left; x < area.right; ++x) writer.Put(row, x, bgr);
  }
  Changed();
}

void TCanvas::Draw(int x, int y, TGraphic& graphic) {
  // The graphic draws itself; this only fixes its rectangle to its own size.
  graphic.Draw(*this, Rect(x, y, x + graphic.Width(), y + graphic.Height()));
}

void TCanvas::StretchDraw(const TRect& rect, TGraphic& graphic) { graphic.Draw(*this, rect); }

void TCanvas::CopyRect(const TRect& rect, const TCanvas& source, const TRect& sourceRect) {
  if (&source.bitmap_ == &bitmap_) {
    // Source and destination share pixels, so the source is copied before the blit overwrites it.
    const Dib copy = bitmap_.Image();
    StretchBlt(bitmap_.Image(), rect, copy, sourceRect);
  } else {
    StretchBlt(bitmap_.Image(), rect, source.bitmap_.Image(), sourceRect);
  }
  Changed();
}

TColor TCanvas::Pixel(int x, int y) const { return bitmap_.Pixel(x, y); }

void TCanvas::SetPixel(int x, int y, TColor color) { bitmap_.SetPixel(x, y, color); }

void TCanvas::Changed() { bitmap_.Changed(); }

}  // namespace velto
