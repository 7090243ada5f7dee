#pragma once
// TBitmap: the raster every command works on. Pixels live in a Dib (top-down rows, 4-byte
// aligned, blue-green-red for 24 bits); a bitmap whose format was never set is a "device"
// bitmap, which here is 24 bits per pixel. A new bitmap's pixels are white.

#include <memory>
#include <string>
#include <vector>

#include "platform/bmp/Dib.h"
#include "platform/graphics/Graphic.h"

namespace velto {

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
enum TBitmapHandleType { bmDIB, bmDDB };

class TCanvas;

class TBitmap : public TGraphic {
 public:
  TBitmap();
  ~TBitmap() override;
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  std::string ClassName() const override { return "TBitmap"; }

  int Width() const override { return dib_.width; }
  int Height() const override { return dib_.height; }
  // Resizing keeps the pixels that stay inside and makes new ones white.
  void SetWidth(int width) override { SetSize(width, dib_.height); }
  void SetHeight(int height) override { SetSize(dib_.width, height); }
  void SetSize(int width, int height);
  bool Empty() const override { return dib_.Empty(); }

  TPixelFormat PixelFormat() const { return pixelFormat_; }
  // Converts the pixels; towards fewer bits each colour becomes the nearest of the new table.
  void SetPixelFormat(TPixelFormat format);
  TBitmapHandleType HandleType() const { return pixelFormat_ == pfDevice ? bmDDB : bmDIB; }

  // Row y, 0 the top; outside 0..Height-1 raises EInvalidGraphicOperation "扫描行索引越界".
  uint8_t* ScanLine(int y);
  const uint8_t* ScanLine(int y) const;
  size_t RowBytes() const { return dib_.RowBytes(); }

  // An indexed bitmap's palette mirrors its colour table; setting one replaces the table.
  HPALETTE Palette() const override;
  void SetPalette(HPALETTE palette) override;
  // The DIB colour table of an indexed bitmap (empty for deeper formats).
  const std::vector<RGBQuad>& ColorTable() const { return dib_.colorTable; }
  void SetColorTable(std::vector<RGBQuad> table);

  // Without a colour of its own the transparent colour is that of the bottom-left pixel.
  TColor TransparentColor() const;
  void SetTransparentColor(TColor color) { transparentColor_ = color; }
  // A monochrome bitmap of the same size whose pixel is 1 where this bitmap has the
  // transparent colour; valid until the next call. None for an empty bitmap.
  const TBitmap* MaskHandle() const;

  TCanvas& Canvas();

  // A bitmap copies another; a graphic assigns itself; null empties the bitmap.
  void Assign(const TPersistent* source) override;
  void Draw(TCanvas& canvas, const TRect& rect) override;

  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;

  TColor Pixel(int x, int y) const;
  void SetPixel(int x, int y, TColor color);

  // The raw storage, for the platform's own drawing and file code.
  const Dib& Image() const { return dib_; }
  Dib& Image() { return dib_; }
  // Takes over a decoded raster; the pixel format follows its storage.
  void LoadFromDib(Dib dib);

 private:
  void ReplaceDib(Dib dib, TPixelFormat format);

  Dib dib_;
  TPixelFormat pixelFormat_ = pfDevice;
  mutable HPALETTE palette_;
  TColor transparentColor_ = clDefault;
  mutable std::unique_ptr<TBitmap> mask_;
  std::unique_ptr<TCanvas> canvas_;
};

}  // namespace velto
