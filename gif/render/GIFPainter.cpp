#include "gif/render/GIFPainter.h"

#include <algorithm>
#include <thread>

#include "gif/GIFAppExtensions.h"
#include "gif/GIFControlExtension.h"
#include "gif/GIFSubImage.h"
#include "platform/core/Exceptions.h"

namespace velto {

namespace {

using std::chrono::milliseconds;

// Frame delays in hundredths of a second.
constexpr int kDefaultDelay = 10;  // no control block, or a delay of 0
constexpr int kMinimumDelay = 3;
constexpr int kMaximumUnthreadedDelay = 1000;
// A delay unit lasts 12 ms at 100 % speed.
constexpr int64_t kMsPerDelayUnit = 12;
// Without a speed an unthreaded painter has nobody to wake it and waits this long.
constexpr int64_t kUnthreadedStallMs = 12000;
// An unthreaded painter sleeps in slices of this, serving synchronised calls in between.
constexpr int64_t kSleepSliceMs = 100;

}  // namespace

TGIFPainter::TGIFPainter(TGIFImage& image, TCanvas& canvas, const TRect& rect, uint16_t flags,
                         TGIFPainter*& reference)
    : TThread(true),
      image_(&image),
      canvas_(canvas),
      rect_(rect),
      flags_(flags),
      reference_(&reference),
      animationSpeed_(image.AnimationSpeedPercent),
      frameCount_((flags & paintAnimated) ? image.Frames().ItemCount() : std::min(1, image.Frames().ItemCount())),
      surface_(std::make_unique<TPainterSurface>(image, canvas, rect, flags)) {
  // Every threaded painter gets the event, also one without a speed: only the event wakes it then.
  if (Threaded()) wake_ = std::make_unique<TEvent>();
}

TGIFPainter::~TGIFPainter() = default;

std::exception_ptr TGIFPainter::PlayToEnd() {
  Execute();
  Ended();
  return failure_;
}

void TGIFPainter::Start() {
  try {
    Resume();
  } catch (const EOutOfMemory&) {
    // Its thread never ran, so it never took the painter over: the painter is freed here as that
    // thread would have freed it at its end. Left on the list, it would be waited for forever.
    Ended();
    delete this;
    throw;
  }
}

void TGIFPainter::Stop() {
  Terminate();
  if (!Threaded()) return;
  wake_->SetEvent();
  SetPriority(tpNormal);
  Resume();
}

void TGIFPainter::Execute() {
  try {
    Run();
  } catch (...) {
    failure_ = std::current_exception();
  }
}

void TGIFPainter::DoTerminate() {
  // Abandoned painters skip this: their image has taken them off its list already.
  Synchronize([this] { Ended(); });
}

void TGIFPainter::Ended() {
  if (!image_) return;
  image_->ActivePainters().Remove(this);
  if (*reference_ == this) *reference_ = nullptr;
}

void TGIFPainter::OnDrawingThread(const std::function<void()>& step) {
  if (Threaded()) Synchronize(step);
  else step();
}

void TGIFPainter::RunHook(const TGIFPainterHook& hook) {
  if (hook && image_) hook(*this);
}

void TGIFPainter::Run() {
  OnDrawingThread([this] { RunHook(OnPaintStart); });
  bool first = true;
  for (;;) {
    while (!Terminated() && activeImage_ < frameCount_) {
      // Nothing was shown before the first frame, so there is nothing to wait for.
      if (!first) WaitForNextFrame();
      if (Terminated()) break;
      if (first) due_ = Clock::now();
      OnDrawingThread([this] { PaintStep(); });
      first = false;
    }
    if (Terminated() || !AnotherRound()) break;
    OnDrawingThread([this] { StartRound(); });
  }
  OnDrawingThread([this] { RunHook(OnPaintEnd); });
}

bool TGIFPainter::CanPaint() {
  if (Terminated()) return false;
  // The image went, lost the frame, or the target lost its pixels.
  const bool lost = !image_ || activeImage_ < 0 || activeImage_ >= image_->Frames().ItemCount() ||
                    ((flags_ & paintCheckCanvas) && surface_->Buffered() && surface_->CanvasGone());
  if (lost) Terminate();
  return !lost;
}

void TGIFPainter::PaintStep() {
  if (!CanPaint()) return;
  const int index = activeImage_;
  RunHook(OnFramePaint);
  // A hook may have stopped the painter, reset the image or picked another frame.
  if (!CanPaint()) return;
  TGIFSubImage& frame = *image_->Frames().ItemAt(activeImage_);
  ReadFrameControls(frame);
  surface_->PaintFrame(frame, disposal_);
  started_ = true;
  RunHook(OnFramePainted);
  if (activeImage_ == index) ++activeImage_;
}

void TGIFPainter::ReadFrameControls(TGIFSubImage& frame) {
  if (!loopSeen_) {
    for (int i = 0; i < frame.ExtensionBlocks().ItemCount(); ++i) {
      const auto* loop = dynamic_cast<const TGIFAppExtNSLoop*>(frame.ExtensionBlocks().ItemAt(i));
      if (!loop) continue;
      rounds_ = loop->RepeatCount;
      loopStart_ = activeImage_;
      loopSeen_ = true;
      break;
    }
  }
  const TGIFGraphicControlExtension* control = frame.ControlBlock();
  disposal_ = control ? control->DisposalMethod() : kDisposeNone;
  int delay = control ? control->FrameDelay() : 0;
  if (delay == 0) delay = kDefaultDelay;
  delay = std::max(delay, kMinimumDelay);
  if (!Threaded()) delay = std::min(delay, kMaximumUnthreadedDelay);
  delay_ = delay;
}

bool TGIFPainter::AnotherRound() {
  if (!(flags_ & paintAnimated) || !(flags_ & paintRepeat)) return false;
  if (flags_ & paintRepeatForever) return true;
  if (rounds_ == 0) return Threaded();
  return --rounds_ > 0;
}

void TGIFPainter::StartRound() {
  if (Terminated() || !image_) return;
  activeImage_ = loopStart_;
  RunHook(OnPaintLoop);
  if (!Terminated() && (flags_ & paintClearOnRepeat)) surface_->ClearToBackground();
}

void TGIFPainter::WaitForNextFrame() {
  // The previous frame took its painting time (and any oversleep) beyond its due moment; half of
  // that comes off this wait so that the animation keeps its pace.
  const Clock::time_point now = Clock::now();
  const int64_t overrun = std::max<int64_t>(0, std::chrono::duration_cast<milliseconds>(now - due_).count());
  int64_t waitMs = 0;
  if (animationSpeed_ > 0)
    waitMs = std::max<int64_t>(0, (delay_ * kMsPerDelayUnit - overrun / 2) * 100 / animationSpeed_);
  due_ = now + milliseconds(waitMs);

  if (Threaded()) {
    wake_->WaitFor(animationSpeed_ > 0 ? static_cast<uint32_t>(waitMs) : INFINITE);
    return;
  }
  int64_t remaining = animationSpeed_ > 0 ? waitMs : kUnthreadedStallMs;
  while (remaining > 0 && !Terminated()) {
    const int64_t slice = std::min(remaining, kSleepSliceMs);
    std::this_thread::sleep_for(milliseconds(slice));
    remaining -= slice;
    CheckSynchronize();
  }
}

}  // namespace velto
