// Unit koda, the workers that keep a GIF's animation: each frame is composed over the ones before
// it as the painter composes them, the composed picture is resized (or turned), and the frame is
// written again with its delay and disposal, covering the rectangle of the output that its source
// frame can have changed, with the pixels that the frames cover less than half transparent.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "app/koda.h"
#include "app/koda_gifwriter.h"
#include "app/koda_support.h"
#include "app/koda_transforms.h"
#include "app/messages.h"
#include "gif/GIFAppExtensions.h"
#include "gif/GIFControlExtension.h"
#include "gif/GIFImage.h"
#include "gif/GIFSubImage.h"
#include "gif/render/FrameComposer.h"
#include "gif/render/PainterSurface.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Memory.h"

namespace velto::koda {

namespace {

// The repeat count of the first loop extension, the one the painter obeys.
std::optional<uint16_t> LoopCount(const TGIFImage& gif) {
  for (int i = 0; i < gif.Frames().ItemCount(); ++i) {
    const TGIFExtensionList& extensions = gif.Frames().ItemAt(i)->ExtensionBlocks();
    for (int j = 0; j < extensions.ItemCount(); ++j)
      if (const auto* loop = dynamic_cast<const TGIFAppExtNSLoop*>(extensions.ItemAt(j))) return loop->RepeatCount;
  }
  return std::nullopt;
}

FrameControl ControlOf(const TGIFSubImage& frame) {
  const TGIFGraphicControlExtension* control = frame.ControlBlock();
  if (!control) return {};
  return {control->FrameDelay(), control->DisposalMethod(), control->UserInputFlag()};
}

// Every frame costs a transform of the whole picture, however small the frame. A small file can
// declare a large screen and thousands of tiny frames, so the work is bounded: by as many pixels
// as the largest block of 24-bit pixels the program takes, or, for a large animation, by a
// multiple of the pixels its frames really hold.
void CheckAnimationWork(const TGIFImage& gif, ScaledDimensions output) {
  constexpr uint64_t kFixedBudget = kMaxAllocationBytes / 3;
  constexpr uint64_t kPerDecodedPixel = 16;
  uint64_t frames = 0, decoded = 0;
  for (int i = 0; i < gif.Frames().ItemCount(); ++i) {
    const TGIFSubImage& frame = *gif.Frames().ItemAt(i);
    if (frame.IsEmpty()) continue;
    ++frames;
    decoded += static_cast<uint64_t>(frame.Width()) * frame.Height();
  }
  const uint64_t perFrame = std::max(static_cast<uint64_t>(gif.Width()) * gif.Height(),
                                     static_cast<uint64_t>(output.width) * output.height);
  if (frames * perFrame > std::max(kFixedBudget, kPerDecodedPixel * decoded))
    throw Exception(Format(appmsg::kAnimationTooLarge, std::to_string(frames),
                           std::to_string(gif.Width()) + " × " + std::to_string(gif.Height())));
}

// Why an output frame covers the rectangle it does. Outside the footprint of its source frame the
// transformed picture is as before. A frame disposed of to the background, or back to what lay
// under it, is undone by a decoder over the whole rectangle that frame was written to, while
// the transformed picture changes only near the source frame's own area: so the next frame covers
// that rectangle too and writes it again.
void WriteAnimation(TGIFImage& gif, PictureTransform& transform, bool adaptivePalette, const std::string& path) {
  const ScaledDimensions size = transform.OutputSize();
  CheckAnimationWork(gif, size);
  TFrameComposer composer(gif);
  const TRect source = Rect(0, 0, gif.Width(), gif.Height());
  const TRect screen = Rect(0, 0, size.width, size.height);
  SaveFileAtomically(path, [&](TStream& stream) {
    AnimatedGifWriter writer(stream, size, adaptivePalette, LoopCount(gif));
    TRect previous;  // the rectangle the previous frame was written to
    int previousDisposal = kDisposeNone;
    for (int i = 0; i < gif.Frames().ItemCount(); ++i) {
      const TGIFSubImage& frame = composer.ComposeNext();
      const TRect placed = IntersectRect(frame.PlacementRect(), source);
      // A frame without pixels on the screen shows nothing new: it is left out, and the disposal
      // of the frame written before stays the one a decoder applies next.
      if (frame.IsEmpty() || placed.IsEmpty()) continue;
      TRect area = IntersectRect(transform.Footprint(placed), screen);
      if (previousDisposal == kDisposeBackground || previousDisposal == kDisposePrevious)
        area = UnionRect(area, previous);
      // A change too small to reach any output pixel (the fast grade drops source pixels) still
      // gives the frame a pixel, so that its delay and disposal stay.
      if (area.IsEmpty()) area = Rect(0, 0, 1, 1);
      const FrameControl control = ControlOf(frame);
      writer.WriteFrame(transform.Apply(composer), area, control);
      previous = area;
      previousDisposal = control.disposal;
    }
    // Frames that show nothing at all still make a picture: the empty screen.
    if (writer.FramesWritten() == 0) writer.WriteFrame(transform.Apply(composer), screen, {});
    writer.Finish();
  });
}

}  // namespace

void ResizeGifAnimation(const std::string& name, const WorkerSettings& settings, Grade grade) {
  TGIFImage gif;
  const int target = TargetSize(settings.sizeText);
  gif.LoadFromFile(name);
  const ScaledDimensions size = ScaledSize(gif.Width(), gif.Height(), target);
  const std::unique_ptr<PictureTransform> transform = ResizeTransform({gif.Width(), gif.Height()}, size, grade);
  WriteAnimation(gif, *transform, settings.gif.adaptivePalette, OutputPath(settings.outputPrefix, name));
}

void TurnGifAnimation(const std::string& name, int angle, const std::string& path, const GifOptions& options) {
  TGIFImage gif;
  gif.LoadFromFile(name);
  if (gif.Width() <= 0 || gif.Height() <= 0) throw Exception(appmsg::kSourceTooSmall);
  const std::unique_ptr<PictureTransform> transform = TurnTransform({gif.Width(), gif.Height()}, angle);
  WriteAnimation(gif, *transform, options.adaptivePalette, path);
}

}  // namespace velto::koda
