#pragma once
// The frames of an animation composed one after another onto a picture of the logical screen,
// each over what the earlier frames and their disposal methods left, as the painter composes
// them: for a program that writes the animation again instead of showing it. Besides the colours
// it keeps which pixels are covered. A pixel that no frame has painted, or that a "restore to
// background" disposal cleared, is uncovered; a frame's transparent pixels leave what lies beneath
// them, covered or not.
//
// It holds at most two pictures of the screen's size: the composition itself, and the part of it
// that a "restore previous" frame goes back to.

#include <cstdint>

#include "platform/bmp/Dib.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Types.h"

namespace velto {

class TGIFImage;
class TGIFSubImage;

// Coverage values.
inline constexpr uint8_t kUncovered = 0;
inline constexpr uint8_t kCovered = 255;

// A coverage raster of the given size, all uncovered: 8 bits per pixel with a grey colour table,
// so that the platform's stretch copies its values unchanged.
Dib CoverageRaster(int width, int height);

class TFrameComposer {
 public:
  // An empty composition of the image's logical screen: nothing covered. A screen above the
  // largest picture the program reads raises EOutOfMemory before anything is allocated.
  explicit TFrameComposer(TGIFImage& image);

  // Undoes the previously composed frame as its disposal method says, then paints the next frame
  // of the list (an empty frame paints nothing) and returns it. There must be one left.
  TGIFSubImage& ComposeNext();

  // 24 bits per pixel; uncovered pixels are black, so each colour is already multiplied by its
  // coverage, as a resampler must weigh it.
  TBitmap& Picture() { return picture_; }
  // 8 bits per pixel with a grey colour table: kCovered or kUncovered.
  const Dib& Coverage() const { return coverage_; }
  // Whether no pixel is uncovered.
  bool FullyCovered() const;

 private:
  void Paint(TGIFSubImage& frame, const TRect& area);
  void Clear(const TRect& area);
  void Save(const TRect& area);
  void Restore(const TRect& area);

  TGIFImage& image_;
  TRect screen_;
  TBitmap picture_;
  Dib coverage_;
  // What lay under the last "restore previous" frame, the size of its area.
  Dib savedPicture_;
  Dib savedCoverage_;
  int next_ = 0;  // the frame ComposeNext paints
  int64_t uncovered_;  // pixels of coverage_ that are kUncovered, kept as they change
  int previousDisposal_;
  TRect previousArea_;  // the previous frame's placement on the screen
};

}  // namespace velto
