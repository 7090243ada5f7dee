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
#include "platform/thread/Thread.h"
#include "platform/thread/ThreadList.h"

namespace velto {

class TGIFPainter;
// A painter hook runs on the thread that drew the image; it may change the painter's current frame.
using TGIFPainterHook = std::function<void(TGIFPainter& painter)>;

using TGIFWarningHandler = std::function<void(TPersistent* sender, uint8_t severity, const std::string& message)>;

class TGIFImage : public TGraphic {
 public:
  TGIFImage();
  ~TGIFImage() override;
  TGIFImage(const TGIFImage&) = delete;
  TGIFImage& operator=(const TGIFImage&) = delete;
  std::string ClassName() const override { return "TGIFImage"; }

  // Conversion (gif/convert/). Null resets the image and the image itself changes nothing;
  // another GIF image is copied deeply; any other source becomes the one frame of the image,
  // and a source that cannot be converted raises EConvertError.
  void Assign(const TPersistent* source) override;
  // Painting (gif/render/): frame 0, or the animation through a painter.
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

  // ---- Painting (gif/render/)
  // A TBitmap takes a copy of ObtainComposite; anything else raises the assignment error.
  void AssignTo(TPersistent& dest) const override;
  // The cached picture of the whole image, owned by the image. Prepare makes an empty one of the
  // logical screen's size; Obtain puts frame 0 into a new one (none without frames).
  TBitmap* PrepareComposite();
  TBitmap* ObtainComposite();
  // Stops the foreground painter and drops the composite.
  void ReleaseComposite();
  TBitmap* CompositeBitmap() const { return compositeBitmap_.get(); }
  // Stretches bitmap into rect, or tiles it there at the logical screen's size with paintTiled.
  void TileOrStretch(TCanvas& canvas, const TRect& rect, TBitmap& bitmap);
  // A threaded painter comes back suspended and named in reference; an unthreaded one has played
  // to its end on this thread when this returns, and reference is cleared.
  TGIFPainter* StartPainter(TGIFPainter*& reference, TCanvas& canvas, uint16_t flags, const TRect& rect);
  void StopForegroundPainter();
  // Stops every painter and waits for the threaded ones, running their synchronised calls.
  void StopPainters();
  // Cuts off every threaded painter without waiting for it (see TThread::Abandon).
  void KillThreadedPainters();
  bool InPaint() const { return inPaint_; }
  TThreadList<TGIFPainter>& ActivePainters() { return activePainters_; }
  TGIFPainter* ForegroundPainter() const { return foregroundPainter_; }

  TThreadPriority PainterPriority = tpNormal;
  TGIFPainterHook OnPaintStart;
  TGIFPainterHook OnFramePaint;
  TGIFPainterHook OnFramePainted;
  TGIFPainterHook OnPaintLoop;
  TGIFPainterHook OnPaintEnd;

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

  // Painting state.
  bool inPaint_ = false;
  TThreadList<TGIFPainter> activePainters_;
  TGIFPainter* foregroundPainter_ = nullptr;  // started by Draw; cleared when it ends
};

}  // namespace velto
