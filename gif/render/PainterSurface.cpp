/*
 * Paints animation frames onto a target, composing them off-screen when earlier drawing must later
 * be undone. The constructor decides this once by scanning every frame's disposal. PaintFrame then
 * undoes the previous frame as its disposal says, paints the new one into the picture and copies
 * the result to the target. ClearToBackground resets the picture between rounds, and backup_ keeps
 * the target's own pixels when a transparent image must clear to what lay under it.
 */
#include "gif/render/PainterSurface.h"

#include "gif/GIFControlExtension.h"
#include "gif/GIFImage.h"
#include "gif/GIFSubImage.h"

namespace velto {

namespace {

// The window colour of the desktop, the background of a GIF without a global colour table.
constexpr TColor kWindowColor = clWhite;

TColor BackgroundOf(TGIFImage& image) {
  if (image.BackgroundOverride != clNone) return image.BackgroundOverride;
  // With no global colour table the screen's background index has no colour, so the window colour
  // is used.
  if (image.GlobalColors().EntryCount() == 0) return kWindowColor;
  return image.ScreenBackground();
}

std::unique_ptr<TBitmap> CopyOf(TCanvas& canvas, const TRect& rect) {
  auto copy = std::make_unique<TBitmap>();
  copy->SetSize(rect.Width(), rect.Height());
  copy->Canvas().CopyRect(Rect(0, 0, rect.Width(), rect.Height()), canvas, rect);
  return copy;
}

}  // namespace

int DisposalOf(const TGIFSubImage& frame) {
  return frame.ControlBlock() ? frame.ControlBlock()->DisposalMethod() : kDisposeNone;
}

TPainterSurface::TPainterSurface(TGIFImage& image, TCanvas& canvas, const TRect& rect, uint16_t flags)
    : canvas_(canvas),
      rect_(rect),
      tiled_(flags & paintTiled),
      transparent_(flags & paintTransparent),
      hadPixels_(!canvas.Bitmap().Empty()),
      background_(BackgroundOf(image)) {
  // Both flags start true when rounds clear on repeat. Restore-previous frames set only restores,
  // and only restores creates the buffer; without a buffer, frames are painted directly.
  bool clearsToBackground = flags & paintClearOnRepeat, restores = clearsToBackground;
  for (int i = 0; i < image.Frames().ItemCount(); ++i) {
    const int disposal = DisposalOf(*image.Frames().ItemAt(i));
    clearsToBackground = clearsToBackground || disposal == kDisposeBackground;
    restores = restores || disposal == kDisposeBackground || disposal == kDisposePrevious;
  }
  // Clearing a transparent picture must show the target as it was before any frame, so that area
  // is copied now.
  if (clearsToBackground && transparent_) backup_ = CopyOf(canvas, rect);
  if (restores) {
    buffer_ = CopyOf(canvas, rect);
    previous_ = std::make_unique<TBitmap>();
    previous_->SetSize(rect.Width(), rect.Height());
  }
}

void TPainterSurface::PaintFrame(TGIFSubImage& frame, int disposal) {
  if (!buffer_) return frame.PaintTo(canvas_, rect_, tiled_, transparent_);
  const TRect whole = Rect(0, 0, rect_.Width(), rect_.Height());
  TCanvas& picture = buffer_->Canvas();
  // The previous frame is undone before this frame's snapshot is taken, so a restore-previous
  // frame goes back to a picture that has already disposed of its predecessor.
  if (previousDisposal_ == kDisposeBackground) Clear(previousArea_);
  else if (previousDisposal_ == kDisposePrevious) picture.CopyRect(previousArea_, previous_->Canvas(), previousArea_);
  if (disposal == kDisposePrevious) previous_->Canvas().CopyRect(whole, picture, whole);
  frame.PaintTo(picture, whole, tiled_, transparent_);
  canvas_.CopyRect(rect_, picture, whole);
  previousDisposal_ = disposal;
  // A tiled frame lies everywhere.
  previousArea_ = tiled_ ? whole : frame.MapToTarget(whole);
}

void TPainterSurface::ClearToBackground() {
  // The disposal is forgotten even without a buffer, so the first frame of the next round undoes
  // nothing of the last round.
  previousDisposal_ = kDisposeNone;
  if (!buffer_) return;
  Clear(Rect(0, 0, rect_.Width(), rect_.Height()));
}

void TPainterSurface::Clear(const TRect& area) {
  TCanvas& picture = buffer_->Canvas();
  if (backup_) return picture.CopyRect(area, backup_->Canvas(), area);
  picture.Brush.Color = background_;
  picture.FillRect(area);
}

}  // namespace velto
