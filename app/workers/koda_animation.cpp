// Unit koda, the workers that keep a GIF's animation: each frame is composed over the ones before
// it as the painter composes them, the composed picture is resized (or turned) over the rectangle
// of the output that the source frame can have changed, and that rectangle is written as a frame
// with the source frame's delay and disposal, the pixels that the frames cover less than half
// transparent.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/workers/koda.h"
#include "app/workers/koda_gifwriter.h"
#include "app/workers/koda_support.h"
#include "app/workers/koda_transforms.h"
#include "app/messages.h"
#include "gif/GIFAppExtensions.h"
#include "gif/GIFControlExtension.h"
#include "gif/GIFImage.h"
#include "gif/GIFSubImage.h"
#include "gif/render/FrameComposer.h"
#include "gif/render/PainterSurface.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Memory.h"
#include "platform/webp/WebpAnimation.h"
#include "platform/webp/WebpInfo.h"
#include "app/workers/OutputWriting.h"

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

// A frame of the output: the source frame after which it is written, the rectangle of the
// output it covers, and its control.
struct PlannedFrame {
  int source;
  TRect area;
  FrameControl control;
};

// Delays are 16-bit in the file.
void AddDelay(int& delay, int more) { delay = std::min(delay + more, 0xFFFF); }

// Why an output frame covers the rectangle it does. Outside the footprint of its source frame the
// transformed picture is as before. A frame disposed of to the background, or back to what lay
// under it, is undone by a decoder over the whole rectangle that frame was written to, while
// the transformed picture changes only near the source frame's own area: so the next frame covers
// that rectangle too and writes it again.
//
// A frame without pixels on the screen shows nothing new: it is left out, and the disposal of the
// frame written before stays the one a decoder applies next. Its delay is added to that frame's,
// so that the animation lasts as long; before any frame is written, to the last one, which a
// looping decoder shows just before it.
std::vector<PlannedFrame> PlanFrames(const TGIFImage& gif, const PictureTransform& transform) {
  const TRect source = Rect(0, 0, gif.Width(), gif.Height());
  const TRect screen = Rect(0, 0, transform.OutputSize().width, transform.OutputSize().height);
  std::vector<PlannedFrame> plan;
  int leadingDelay = 0;
  for (int i = 0; i < gif.Frames().ItemCount(); ++i) {
    const TGIFSubImage& frame = *gif.Frames().ItemAt(i);
    const FrameControl control = ControlOf(frame);
    const TRect placed = IntersectRect(frame.PlacementRect(), source);
    if (frame.IsEmpty() || placed.IsEmpty()) {
      AddDelay(plan.empty() ? leadingDelay : plan.back().control.delay, control.delay);
      continue;
    }
    TRect area = IntersectRect(transform.Footprint(placed), screen);
    if (!plan.empty() && (plan.back().control.disposal == kDisposeBackground ||
                          plan.back().control.disposal == kDisposePrevious))
      area = UnionRect(area, plan.back().area);
    // A change too small to reach any output pixel (the fast grade drops source pixels) still
    // gives the frame a pixel, so that its delay and disposal stay.
    if (area.IsEmpty()) area = Rect(0, 0, 1, 1);
    plan.push_back({i, area, control});
  }
  // Frames that show nothing at all still make a picture: the empty screen, after all of them.
  if (plan.empty()) plan.push_back({gif.Frames().ItemCount() - 1, screen, {leadingDelay, kDisposeNone, false}});
  else AddDelay(plan.back().control.delay, leadingDelay);
  return plan;
}

// Each frame costs the transform of its rectangle and the source pixels that rectangle is made
// from, and an encoding in proportion. A small file can still declare a large screen and many
// frames that each change all of it, so the work of all frames together is bounded: by as many
// pixels as the largest block of 24-bit pixels the program takes, or, for a larger file, by
// kWorkPerFileByte for each byte of the file, far above what real animations of that size ask.
void CheckAnimationWork(const TGIFImage& gif, const std::vector<PlannedFrame>& plan,
                        const PictureTransform& transform, uint64_t fileBytes) {
  constexpr uint64_t kFixedBudget = kMaxAllocationBytes / 3;
  constexpr uint64_t kWorkPerFileByte = 4096;
  uint64_t work = 0;
  for (const PlannedFrame& frame : plan) work += transform.Work(frame.area);
  if (work > std::max(kFixedBudget, kWorkPerFileByte * fileBytes))
    throw Exception(Format(appmsg::kAnimationTooLarge, std::to_string(plan.size()),
                           std::to_string(gif.Width()) + " × " + std::to_string(gif.Height())));
}

uint64_t FileBytes(const std::string& name) {
  std::error_code error;
  const std::uintmax_t bytes = std::filesystem::file_size(name, error);
  return error ? 0 : static_cast<uint64_t>(bytes);
}

void WriteAnimation(TGIFImage& gif, uint64_t fileBytes, PictureTransform& transform, bool adaptivePalette,
                    const std::string& path) {
  const std::vector<PlannedFrame> plan = PlanFrames(gif, transform);
  CheckAnimationWork(gif, plan, transform, fileBytes);
  TFrameComposer composer(gif);
  SaveFileAtomically(path, [&](TStream& stream) {
    AnimatedGifWriter writer(stream, transform.OutputSize(), adaptivePalette, LoopCount(gif));
    int composed = 0;
    for (const PlannedFrame& frame : plan) {
      for (; composed <= frame.source; ++composed) composer.ComposeNext();
      writer.WriteFrame(transform.Apply(composer, frame.area), frame.area, frame.control);
    }
    writer.Finish();
  });
}

// A composed picture whose colours are weighed by their coverage, as straight colours with the
// coverage as alpha; a picture without a coverage raster is covered everywhere.
Dib WithCoverageAsAlpha(const CoveredPicture& picture) {
  const Dib& colours = picture.colours->Image();
  if (!picture.coverage) return colours;
  Dib out;
  out.Allocate(colours.width, colours.height, DibFormat::Bgra32);
  for (int y = 0; y < out.height; ++y) {
    const uint8_t* from = colours.Row(y);
    const uint8_t* coverage = picture.coverage->Row(y);
    uint8_t* to = out.Row(y);
    for (int x = 0; x < out.width; ++x) {
      const int alpha = coverage[x];
      for (int c = 0; c < 3; ++c)
        to[4 * x + c] = alpha ? static_cast<uint8_t>(std::min(255, (from[3 * x + c] * 255 + alpha / 2) / alpha)) : 0;
      to[4 * x + 3] = static_cast<uint8_t>(alpha);
    }
  }
  return out;
}

// The reverse: a picture with straight alpha as colours weighed by it and the alpha as coverage.
void AsCoveredPicture(const Dib& picture, TBitmap& colours, Dib& coverage) {
  colours.SetPixelFormat(pf24bit);
  colours.SetSize(picture.width, picture.height);
  coverage = CoverageRaster(picture.width, picture.height);
  const bool withAlpha = picture.format == DibFormat::Bgra32;
  const int channels = withAlpha ? 4 : 3;
  for (int y = 0; y < picture.height; ++y) {
    const uint8_t* from = picture.Row(y);
    uint8_t* to = colours.ScanLine(y);
    uint8_t* covered = coverage.Row(y);
    for (int x = 0; x < picture.width; ++x) {
      const int alpha = withAlpha ? from[channels * x + 3] : kCovered;
      for (int c = 0; c < 3; ++c) to[3 * x + c] = static_cast<uint8_t>((from[channels * x + c] * alpha + 127) / 255);
      covered[x] = static_cast<uint8_t>(alpha);
    }
  }
}

// A GIF shows a frame without a delay for as long as browsers do: a tenth of a second.
constexpr int kNoDelayMs = 100;

}  // namespace

bool ConvertGifAnimationToWebp(const std::string& name, const std::string& path, const WorkerSettings& settings,
                               Grade grade) {
  TGIFImage gif;
  const SizeRequest request = ParseSize(settings.sizeText);
  gif.LoadFromFile(name);
  if (gif.Frames().ItemCount() < 2) return false;
  const SizeGeometry geometry = GeometryOf(request, gif.Width(), gif.Height());
  const ScaledDimensions size = geometry.output;
  const std::unique_ptr<PictureTransform> transform =
      OutputPartTransform(ResizeTransform({gif.Width(), gif.Height()}, geometry.scaled, grade), geometry);
  // Every WebP frame is the whole picture: the encoder finds for itself what changed.
  const TRect whole = Rect(0, 0, size.width, size.height);
  std::vector<PlannedFrame> plan = PlanFrames(gif, *transform);
  for (PlannedFrame& frame : plan) frame.area = whole;
  CheckAnimationWork(gif, plan, *transform, FileBytes(name));
  const std::optional<uint16_t> loop = LoopCount(gif);

  PictureWriteOptions options;
  options.kind = PixelKind::Rgba;
  SaveOutput(path, settings.jpegQuality, true, settings.output, [&](int quality, TStream& out) {
    options.quality = quality;
    TFrameComposer composer(gif);
    // A GIF without a loop extension plays once; WebP counts plays, 0 for ever, as GIF does.
    WebpAnimationWriter writer(options, loop ? *loop : 1, 0);
    int composed = 0, start = 0;
    for (const PlannedFrame& frame : plan) {
      for (; composed <= frame.source; ++composed) composer.ComposeNext();
      writer.Add(WithCoverageAsAlpha(transform->Apply(composer, whole)), start);
      start += frame.control.delay > 0 ? frame.control.delay * 10 : kNoDelayMs;
    }
    writer.Finish(start, out);
  });
  return true;
}

bool ConvertWebpAnimationToGif(const std::string& name, const std::string& path, const WorkerSettings& settings,
                               Grade grade) {
  const SizeRequest request = ParseSize(settings.sizeText);
  const std::optional<PictureInfo> info = ReadWebpInfo(name);
  if (!info || info->frames < 2) return false;
  SaveOutput(path, settings.jpegQuality, false, settings.output, [&](int, TStream& out) {
    std::optional<uint16_t> loop;
    std::unique_ptr<AnimatedGifWriter> writer;
    TBitmap colours;
    Dib coverage;
    int start = 0;
    ReadWebpFrames(
        name,
        [&](const WebpAnimationFacts& facts) {
          if (facts.loopCount != 1) loop = static_cast<uint16_t>(std::min(facts.loopCount, 0xFFFF));
        },
        [&](const Dib& canvas) {
          DibRows rows(canvas);
          const SizeGeometry geometry = GeometryOf(request, canvas.width, canvas.height);
          return OutputPart(Resized(rows, geometry.scaled, grade), geometry);
        },
        [&](const Dib& made, int end) {
          const ScaledDimensions size{made.width, made.height};
          if (!writer) writer = std::make_unique<AnimatedGifWriter>(out, size, settings.gif.adaptivePalette, loop);
          AsCoveredPicture(made, colours, coverage);
          // Each frame is the whole picture and clears itself away, so that its transparent
          // pixels never show the frame before.
          const FrameControl control{std::min((end - start + 5) / 10, 0xFFFF), 2, false};
          writer->WriteFrame({&colours, &coverage}, Rect(0, 0, size.width, size.height), control);
          start = end;
        });
    writer->Finish();
  });
  return true;
}

void ResizeGifAnimation(const std::string& name, const WorkerSettings& settings, Grade grade) {
  TGIFImage gif;
  const SizeRequest size = ParseSize(settings.sizeText);
  gif.LoadFromFile(name);
  const SizeGeometry geometry = GeometryOf(size, gif.Width(), gif.Height());
  const std::unique_ptr<PictureTransform> transform =
      OutputPartTransform(ResizeTransform({gif.Width(), gif.Height()}, geometry.scaled, grade), geometry);
  WriteAnimation(gif, FileBytes(name), *transform, settings.gif.adaptivePalette,
                 OutputPath(settings.outputPrefix, name));
}

void TurnGifAnimation(const std::string& name, int angle, const std::string& path, const GifOptions& options) {
  TGIFImage gif;
  gif.LoadFromFile(name);
  if (gif.Width() <= 0 || gif.Height() <= 0) throw Exception(appmsg::kSourceTooSmall);
  const std::unique_ptr<PictureTransform> transform = TurnTransform({gif.Width(), gif.Height()}, angle);
  WriteAnimation(gif, FileBytes(name), *transform, options.adaptivePalette, path);
}

}  // namespace velto::koda
