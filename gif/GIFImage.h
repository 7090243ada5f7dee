#pragma once
// TGIFImage: the GIF graphic the rest of the program loads, sizes, saves and hands around.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "gif/GIFHeader.h"
#include "gif/GIFLists.h"
#include "gif/GIFOptions.h"
#include "gif/GIFSubImage.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/Types.h"

namespace velto {

using TGIFWarningHandler = std::function<void(TPersistent* sender, uint8_t severity, const std::string& message)>;

class TGIFImage : public TGraphic {
 public:
  TGIFImage();
  ~TGIFImage() override;
  TGIFImage(const TGIFImage&) = delete;
  TGIFImage& operator=(const TGIFImage&) = delete;
  std::string ClassName() const override { return "TGIFImage"; }

  // Null resets the image and the image itself changes nothing; any other source takes the
  // platform's assignment, which refuses it as long as there is no conversion from bitmaps.
  void Assign(const TPersistent* source) override;
  // Raises EInvalidGraphicOperation: frames cannot be rendered yet.
  void Draw(TCanvas& canvas, const TRect& rect) override;
  bool Empty() const override { return Frames().ItemCount() == 0; }
  int Width() const override { return ScreenHeader().ScreenRecord.LogicalWidth; }
  int Height() const override { return ScreenHeader().ScreenRecord.LogicalHeight; }
  // A size smaller than a frame's extent raises.
  void SetWidth(int width) override;
  void SetHeight(int height) override;
  HPALETTE Palette() const override;
  void SetPalette(HPALETTE palette) override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;

  // Calls the WarningHandler when one is set.
  virtual void ReportWarning(TPersistent* sender, uint8_t severity, const std::string& message);

  void Reset();
  // A frame is taken as it is; another graphic is converted into a new frame. Returns its index.
  int AddFrame(std::unique_ptr<TGIFSubImage> frame);
  int AddFrame(const TPersistent& source);

  // 1 for GIF87a, 2 for GIF89a, 0 without frames.
  int RequiredVersion() const;
  int MaxIndexBits() const;
  int MaxResolution() const;

  TGIFImageList& Frames() { return *frames_; }
  const TGIFImageList& Frames() const { return *frames_; }
  TGIFHeader& ScreenHeader() { return *screenHeader_; }
  const TGIFHeader& ScreenHeader() const { return *screenHeader_; }
  TGIFGlobalColorMap& GlobalColors() { return screenHeader_->GlobalColors(); }
  TColor ScreenBackground();
  bool DitherWhenPainting() const;
  // Drops the cached picture of the whole image.
  void ReleaseComposite() { compositeBitmap_.reset(); }
  TBitmap* CompositeBitmap() const { return compositeBitmap_.get(); }

  uint16_t PaintFlags = kDefaultPaintFlags;
  TReductionMethod ReductionMethod = rdWebCube;
  int32_t PaletteBits = 8;
  TDiffusionKind DiffusionKind = dkNearest;
  TCompressionKind CompressionKind = CompressLZW;
  TGIFWarningHandler WarningHandler;
  int32_t AnimationSpeedPercent = 100;
  TColor BackgroundOverride = clNone;

 private:
  mutable bool inPaletteQuery_ = false;
  std::unique_ptr<TGIFImageList> frames_;
  std::unique_ptr<TGIFHeader> screenHeader_;
  mutable HPALETTE paletteCache_;
  std::unique_ptr<TBitmap> compositeBitmap_;
};

}  // namespace velto
