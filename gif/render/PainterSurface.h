#pragma once
// Where an animation painter puts its frames. Frames whose disposal restores what lay under them
// are composed in two off-screen bitmaps of the target's size (the picture so far, and the copy a
// "restore previous" frame goes back to) and the result is copied onto the target; otherwise
// frames go straight onto the target. Used on the thread that drew the image only.

#include <cstdint>
#include <memory>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Types.h"

namespace velto {

class TGIFImage;
class TGIFSubImage;

// Disposal methods of the graphic control extension.
inline constexpr int kDisposeNone = 0;
inline constexpr int kDisposeKeep = 1;
inline constexpr int kDisposeBackground = 2;
inline constexpr int kDisposePrevious = 3;

// The disposal method of the frame's graphic control extension; none without one.
int DisposalOf(const TGIFSubImage& frame);

class TPainterSurface {
 public:
  TPainterSurface(TGIFImage& image, TCanvas& canvas, const TRect& rect, uint16_t flags);

  // Undoes the previous frame as its disposal says, then paints this one.
  void PaintFrame(TGIFSubImage& frame, int disposal);
  // The whole area back to the background, as at the start (a repeat with paintClearOnRepeat).
  void ClearToBackground();

  bool Buffered() const { return buffer_ != nullptr; }
  // The target has lost its pixels since the painter started (paintCheckCanvas).
  bool CanvasGone() const { return hadPixels_ && canvas_.Bitmap().Empty(); }
  TColor Background() const { return background_; }

 private:
  void Clear(const TRect& area);

  TCanvas& canvas_;
  TRect rect_;
  bool tiled_;
  bool transparent_;
  bool hadPixels_;
  TColor background_;
  std::unique_ptr<TBitmap> backup_;    // the target area as it was: the background when transparent
  std::unique_ptr<TBitmap> buffer_;    // the picture so far
  std::unique_ptr<TBitmap> previous_;  // the picture before the last "restore previous" frame
  int previousDisposal_ = kDisposeNone;
  TRect previousArea_;  // in buffer coordinates
};

}  // namespace velto
