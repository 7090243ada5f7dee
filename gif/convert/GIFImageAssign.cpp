// How an image takes its content from another GIF image or from any picture.

#include <memory>

#include "gif/GIFImage.h"
#include "gif/coding/GIFErrors.h"
#include "platform/core/Exceptions.h"

namespace velto {

namespace {

void ReportCopyProgress(TGIFImage& image, TProgressStage stage, uint8_t percent) {
  const bool redraw = stage == TProgressStage::psEnding && image.PaletteModified();
  image.Progress(&image, stage, percent, redraw, TRect{}, gifmsg::kCopying);
}

// Every frame is copied through its own Assign. The source's progress and warning handlers serve
// for the copy; this image keeps neither afterwards.
void CopyImage(TGIFImage& image, const TGIFImage& source) {
  image.Reset();
  image.OnProgress = source.OnProgress;
  image.WarningHandler = source.WarningHandler;
  struct DropHandlers {
    TGIFImage& image;
    ~DropHandlers() {
      image.OnProgress = nullptr;
      image.WarningHandler = nullptr;
    }
  } dropHandlers{image};

  ReportCopyProgress(image, TProgressStage::psStarting, 0);
  try {
    image.ScreenHeader().Assign(&source.ScreenHeader());
    image.PainterPriority = source.PainterPriority;
    image.BackgroundOverride = source.BackgroundOverride;
    image.PaintFlags = source.PaintFlags;
    image.ReductionMethod = source.ReductionMethod;
    image.DiffusionKind = source.DiffusionKind;
    const int count = source.Frames().ItemCount();
    for (int i = 0; i < count; ++i) {
      auto frame = std::make_unique<TGIFSubImage>(&image);
      frame->Assign(source.Frames().ItemAt(i));
      image.AddFrame(std::move(frame));
      ReportCopyProgress(image, TProgressStage::psRunning, static_cast<uint8_t>((i + 1) * 100 / count));
    }
  } catch (...) {
    ReportCopyProgress(image, TProgressStage::psEnding, 0);
    throw;
  }
  ReportCopyProgress(image, TProgressStage::psEnding, 100);
}

}  // namespace

void TGIFImage::Assign(const TPersistent* source) {
  if (source == this) return;
  if (!source) return Reset();
  if (const auto* gif = dynamic_cast<const TGIFImage*>(source)) return CopyImage(*this, *gif);
  Reset();
  auto frame = std::make_unique<TGIFSubImage>(this);
  try {
    frame->Assign(source);
  } catch (const EConvertError&) {
    // The new frame goes first, so that the platform's refusal names the source's class and ours.
    frame.reset();
    TGraphic::Assign(source);
    return;
  }
  AddFrame(std::move(frame));
}

}  // namespace velto
