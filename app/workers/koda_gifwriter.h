#pragma once
// Writes an animation frame by frame, as the animation workers make the frames: the header goes
// out with the first frame and each frame as soon as it is encoded, so that only the frames in
// the making are held. Every frame has a 256-entry local table (the cube, or the frame's own
// colours) and a graphic control extension; a frame with uncovered pixels marks them with a
// transparent index, except those that a decoder already shows opaque: a transparent pixel
// leaves what lies beneath it, so it could only leave an older picture there.

#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "app/workers/koda.h"
#include "app/workers/koda_transforms.h"
#include "platform/bmp/Dib.h"
#include "platform/graphics/Bitmap.h"
#include "platform/core/Streams.h"
#include "platform/graphics/Types.h"

namespace velto::koda {

// The source frame's graphic control, carried to the frame written for it.
struct FrameControl {
  int delay = 0;  // hundredths of a second
  int disposal = 0;
  bool userInput = false;
};

// The index that marks transparent pixels: the last entry, which neither palette uses when a
// frame has any (the cube has 216 colours, the adaptive palette then 255).
inline constexpr uint8_t kTransparentIndex = 255;

// One frame as taken from the transformed picture: the colours of its rectangle (each divided
// again by its coverage) and which of its pixels are transparent.
struct FramePicture {
  TRect area;
  std::unique_ptr<TBitmap> colours;  // 24 bits, the rectangle's size
  std::vector<uint8_t> transparent;   // 1 for each pixel covered less than half, rows back to back
  bool anyTransparent = false;
  FrameControl control;
};

// shown: which pixels of the screen a decoder shows opaque before the frame, kCovered or kUncovered.
FramePicture TakeFramePicture(const CoveredPicture& picture, const Dib& shown, const TRect& area,
                              const FrameControl& control);

// Which pixels of the screen a decoder shows opaque, frame after frame, disposals applied.
class ShownPixels {
 public:
  explicit ShownPixels(ScaledDimensions screen);
  // Undoes the frame before as its disposal says; what a frame of the given rectangle and
  // disposal then lies over.
  const Dib& Before(const TRect& area, int disposal);
  // The frame's opaque pixels, over what Before returned.
  void Show(const FramePicture& frame);

 private:
  Dib shown_;
  Dib saved_;  // under the last frame disposed of to what lay beneath it
  TRect area_;
  int disposal_ = 0;
};

// The bytes of the frame as the file holds them (its extensions, descriptor, table and image
// data), after the file's header when it is the first frame; loopCount goes with the first frame.
std::vector<uint8_t> EncodeFrame(FramePicture& picture, ScaledDimensions screen, bool adaptivePalette,
                                 std::optional<uint16_t> loopCount, bool first);

// Frames are reduced and encoded on other threads, up to one ahead per core, while the caller
// makes the next; their bytes go out in order.
class AnimatedGifWriter {
 public:
  // loopCount: the repeat count of a loop extension for the first frame, or none.
  // Dropped before Finish, it waits for the frames still being made and writes nothing more.
  AnimatedGifWriter(TStream& stream, ScaledDimensions screen, bool adaptivePalette, std::optional<uint16_t> loopCount);

  // The area of the picture as the next frame, placed where it lies. The picture may change as
  // soon as this returns.
  void WriteFrame(const CoveredPicture& picture, const TRect& area, const FrameControl& control);
  int FramesWritten() const { return framesTaken_; }
  // Writes the frames still being made, then the trailer. There must have been a frame.
  void Finish();

 private:
  void WriteOldest();

  TStream& stream_;
  ScaledDimensions screen_;
  bool adaptivePalette_;
  std::optional<uint16_t> loopCount_;
  ShownPixels shown_;
  size_t ahead_;  // frames made on other threads at most
  int framesTaken_ = 0;
  std::deque<std::future<std::vector<uint8_t>>> pending_;
};

}  // namespace velto::koda
