#pragma once
// TCanvas: the drawing surface of a bitmap.

#include "platform/graphics/Graphic.h"
#include "platform/graphics/Types.h"

namespace velto {

class TBitmap;

struct TBrush {
  TColor Color = clWhite;
};

class TCanvas {
 public:
  explicit TCanvas(TBitmap& bitmap) : bitmap_(bitmap) {}
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TBitmap& Bitmap() const { return bitmap_; }
  // The whole bitmap.
  TRect ClipRect() const;

  TBrush Brush;

  void FillRect(const TRect& rect);
  // The graphic draws itself at its own size with its top-left corner at (x, y).
  void Draw(int x, int y, TGraphic& graphic);
  // The graphic draws itself scaled into rect.
  void StretchDraw(const TRect& rect, TGraphic& graphic);
  // Copies sourceRect of another canvas (or this one) into rect, scaling by nearest neighbour.
  void CopyRect(const TRect& rect, const TCanvas& source, const TRect& sourceRect);

  TColor Pixel(int x, int y) const;
  void SetPixel(int x, int y, TColor color);

  // Tells the bitmap that its pixels changed.
  void Changed();

 private:
  TBitmap& bitmap_;
};

}  // namespace velto
