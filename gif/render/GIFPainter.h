#pragma once
// TGIFPainter: plays the frames of an image onto a canvas, normally on a thread of its own. It
// never paints from that thread: every painting step and every hook is handed to the thread that
// drew the image (Synchronize), which also owns the image and the canvas. Only that thread
// touches the image, the canvas and the painter's surface.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>

#include "gif/GIFImage.h"
#include "gif/render/PainterSurface.h"
#include "platform/thread/Event.h"
#include "platform/thread/Thread.h"

namespace velto {

class TGIFPainter : public TThread {
 public:
  // Made suspended on the thread that draws, with copies of the image's hooks and speed.
  // reference names the painter in its creator and is cleared when the painter ends.
  TGIFPainter(TGIFImage& image, TCanvas& canvas, const TRect& rect, uint16_t flags, TGIFPainter*& reference);
  ~TGIFPainter() override;

  // Unthreaded: plays to the end on the calling thread and leaves the image's list. Returns what
  // the run raised, for the caller to raise again once the painter is freed.
  std::exception_ptr PlayToEnd();
  // Threaded: starts its thread, which owns it from then on. Where no thread can be had it
  // leaves the image's list, is freed and raises EOutOfMemory.
  void Start();
  // Terminates it, wakes it from a delay and starts it if it was still suspended.
  void Stop();
  // The image is going away: nothing of it may be touched any more.
  void ForgetImage() { image_ = nullptr; }

  bool Threaded() const { return flags_ & paintThreaded; }
  // The first frame is on the target.
  bool Started() const { return started_; }
  TCanvas& Canvas() const { return canvas_; }
  const TRect& Rect() const { return rect_; }
  uint16_t Flags() const { return flags_; }
  TGIFImage* Image() const { return image_; }
  // The frame being painted, or the next one; hooks may change it.
  int ActiveImage() const { return activeImage_; }
  void SetActiveImage(int index) { activeImage_ = index; }
  int AnimationSpeed() const { return animationSpeed_; }

  TGIFPainterHook OnPaintStart;
  TGIFPainterHook OnFramePaint;
  TGIFPainterHook OnFramePainted;
  TGIFPainterHook OnPaintLoop;
  TGIFPainterHook OnPaintEnd;

 protected:
  void Execute() override;
  // Leaves the image's list and clears the creator's reference, on the drawing thread.
  void DoTerminate() override;

 private:
  using Clock = std::chrono::steady_clock;

  void Run();
  // On the drawing thread, directly or through Synchronize.
  void OnDrawingThread(const std::function<void()>& step);
  void RunHook(const TGIFPainterHook& hook);
  // Whether the current frame can be painted; terminates the painter when it cannot.
  bool CanPaint();
  void PaintStep();
  void ReadFrameControls(TGIFSubImage& frame);
  void StartRound();
  bool AnotherRound();
  void WaitForNextFrame();
  void Ended();

  // Set at creation, on the drawing thread.
  TGIFImage* image_;
  TCanvas& canvas_;
  const TRect rect_;
  const uint16_t flags_;
  TGIFPainter** reference_;
  const int animationSpeed_;  // percent
  int frameCount_;            // frames played per round
  std::unique_ptr<TEvent> wake_;  // a threaded painter's delays end early when it is set
  std::unique_ptr<TPainterSurface> surface_;

  // Handed between the painter's thread and the drawing thread only through Synchronize.
  int activeImage_ = 0;
  int loopStart_ = 0;       // where later rounds begin
  bool loopSeen_ = false;   // the first loop extension has been read
  int rounds_ = 1;          // rounds to play; 0 with a loop extension: endless when threaded
  int delay_ = 0;           // hundredths of a second, of the frame last painted
  int disposal_ = kDisposeNone;
  std::exception_ptr failure_;

  std::atomic<bool> started_{false};
  Clock::time_point due_;   // when the frame last painted was due; the painter's thread only
};

}  // namespace velto
