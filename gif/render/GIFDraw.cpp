// Drawing the image: frame 0 alone, or the animation through a painter; starting and stopping
// painters.

#include <memory>
#include <vector>

#include "gif/GIFImage.h"
#include "gif/render/GIFPainter.h"

namespace velto {

namespace {

// How long a waiting draw or stop sleeps when no synchronised call arrives; a painter's call or
// its end wakes it at once.
constexpr uint32_t kServiceSliceMs = 10;

// Cuts a threaded painter off from the image: it leaves the list and forgets the image now, and
// its thread ends on its own without running anything more here.
void KillPainter(TGIFPainter& painter, std::vector<TGIFPainter*>& painters, TGIFPainter*& foreground) {
  std::erase(painters, &painter);
  if (foreground == &painter) foreground = nullptr;
  painter.ForgetImage();
  painter.Abandon();
}

// A painter this thread cannot wait for: its calls are served elsewhere, or one of them is
// running further up this very stack and cannot end before we return.
bool CannotWaitFor(const TGIFPainter& painter) {
  return !painter.SynchronizesWithCurrentThread() || painter.SynchronizedCallRunning();
}

}  // namespace

void TGIFImage::Draw(TCanvas& canvas, const TRect& rect) {
  if (inPaint_ || Empty()) return;
  inPaint_ = true;
  struct PaintGuard {
    bool& flag;
    ~PaintGuard() { flag = false; }
  } guard{inPaint_};

  if (frames_->ItemCount() == 1 || !(PaintFlags & paintAnimated)) {
    frames_->ItemAt(0)->PaintTo(canvas, rect, PaintFlags & paintTiled, PaintFlags & paintTransparent);
    return;
  }
  if (compositeBitmap_ && !(PaintFlags & paintDirect)) return TileOrStretch(canvas, rect, *ObtainComposite());

  // Held to the end: the painter's synchronised calls run on this thread and may take it again.
  TLockedList<TGIFPainter> painters(activePainters_);
  if (foregroundPainter_ && &foregroundPainter_->Canvas() == &canvas && foregroundPainter_->Rect() == rect) return;
  StopForegroundPainter();

  TCanvas* target = &canvas;
  TRect targetRect = rect;
  if (!(PaintFlags & paintDirect)) {
    TBitmap* composite = PrepareComposite();
    target = &composite->Canvas();
    targetRect = Rect(0, 0, Width(), Height());
    // What lies under the picture is its background.
    target->CopyRect(targetRect, canvas, rect);
  }
  StartPainter(foregroundPainter_, *target, PaintFlags, targetRect);
  if (!foregroundPainter_) return;
  foregroundPainter_->Start();
  if (PaintFlags & paintDirect) return;

  // Wait for the first frame on the composite, running the painter's calls meanwhile.
  while (foregroundPainter_ && !foregroundPainter_->Terminated() && !foregroundPainter_->Started())
    CheckSynchronize(kServiceSliceMs);
  if (TBitmap* composite = ObtainComposite()) TileOrStretch(canvas, rect, *composite);
}

TGIFPainter* TGIFImage::StartPainter(TGIFPainter*& reference, TCanvas& canvas, uint16_t flags, const TRect& rect) {
  if (Empty() || rect.IsEmpty()) {
    reference = nullptr;
    return nullptr;
  }
  if (frames_->ItemCount() == 1) flags &= ~(paintThreaded | paintAnimated);
  auto painter = std::make_unique<TGIFPainter>(*this, canvas, rect, flags, reference);
  painter->OnPaintStart = OnPaintStart;
  painter->OnFramePaint = OnFramePaint;
  painter->OnFramePainted = OnFramePainted;
  painter->OnPaintLoop = OnPaintLoop;
  painter->OnPaintEnd = OnPaintEnd;
  reference = painter.get();
  activePainters_.Add(painter.get());

  if (flags & paintThreaded) {
    painter->SetPriority(PainterPriority);
    painter->SetFreeOnTerminate(true);
    // From here on the painter's thread owns it and frees it at its end.
    return painter.release();
  }
  const std::exception_ptr failure = painter->PlayToEnd();
  painter.reset();
  reference = nullptr;
  if (failure) std::rethrow_exception(failure);
  return nullptr;
}

void TGIFImage::StopForegroundPainter() {
  for (;;) {
    std::vector<TGIFPainter*>& painters = activePainters_.LockList();
    bool wait = false;
    if (TGIFPainter* painter = foregroundPainter_) {
      painter->Stop();
      wait = painter->Threaded();
      if (wait && CannotWaitFor(*painter)) {
        // One running further up this stack ends by itself once it returns, having been stopped.
        if (!painter->SynchronizesWithCurrentThread()) KillPainter(*painter, painters, foregroundPainter_);
        wait = false;
      }
    }
    activePainters_.UnlockList();
    if (!wait) break;
    CheckSynchronize(kServiceSliceMs);
  }
  ReleaseComposite();
}

void TGIFImage::StopPainters() {
  for (;;) {
    std::vector<TGIFPainter*>& painters = activePainters_.LockList();
    int waitable = 0;
    bool unreachable = false;
    for (auto it = painters.rbegin(); it != painters.rend(); ++it) {
      TGIFPainter& painter = **it;
      painter.Stop();
      if (!painter.Threaded()) continue;
      if (!painter.SynchronizesWithCurrentThread()) unreachable = true;
      else if (!painter.SynchronizedCallRunning()) ++waitable;
    }
    activePainters_.UnlockList();
    if (unreachable) {
      KillThreadedPainters();
      break;
    }
    if (waitable == 0) break;
    CheckSynchronize(kServiceSliceMs);
  }
  ReleaseComposite();
}

void TGIFImage::KillThreadedPainters() {
  std::vector<TGIFPainter*>& painters = activePainters_.LockList();
  for (size_t i = painters.size(); i-- > 0;) {
    TGIFPainter& painter = *painters[i];
    // One whose call is running on this stack is left to end by itself once that call returns.
    if (painter.Threaded() && !(painter.SynchronizesWithCurrentThread() && painter.SynchronizedCallRunning()))
      KillPainter(painter, painters, foregroundPainter_);
  }
  activePainters_.UnlockList();
}

}  // namespace velto
