#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/core/Exceptions.h"
#include "platform/graphics/Bitmap.h"
#include "resample/Contributors.h"
#include "resample/ResampleMessages.h"
#include "resample/StretchPaths.h"
#include "resample/resample.h"

namespace velto {

namespace {

// Sizes checked in the defined order, before anything is allocated, and the scale factors.
StretchPlan PlanFor(const SourceStrips& src, const TBitmap& dst, FilterKernel kernel, float support) {
  StretchPlan plan{src.Channels(), src.Width(), src.Height(), dst.Width(), dst.Height(), 0.0f, 0.0f, kernel, support};
  if (plan.srcWidth < 1 || plan.srcHeight < 1) throw Exception(msg::kSourceTooSmall);
  if (plan.dstWidth < 1 || plan.dstHeight < 1) throw Exception(msg::kTargetTooSmall);
  plan.xscale = AxisScale(plan.dstWidth, plan.srcWidth);
  plan.yscale = AxisScale(plan.dstHeight, plan.srcHeight);
  return plan;
}

void Run(SourceStrips& src, TBitmap& dst, const StretchPlan& plan, const StretchOptions& options) {
  dst.SetPixelFormat(plan.channels == 4 ? pf32bit : pf24bit);
  if (options.path == StretchPath::Reference)
    StretchReference(src, dst, plan);
  else
    StretchFast(src, dst, plan, options.level, options.threads);
}

// Stretch calls running now in this process. A batch that resizes several files at a time
// shares the cores among them instead of giving each all of them: threads beyond the cores only
// add switching, and the other files keep those cores busy anyway.
std::atomic<int> runningStretches{0};

class CoreShare {
 public:
  CoreShare() : running_(runningStretches.fetch_add(1) + 1) {}
  ~CoreShare() { runningStretches.fetch_sub(1); }
  CoreShare(const CoreShare&) = delete;
  CoreShare& operator=(const CoreShare&) = delete;

  int Threads() const {
    const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    return std::max(1, cores / running_);
  }

 private:
  int running_;
};

template <class Source>
void StretchShared(Source& src, TBitmap& dst, FilterKernel kernel, float support) {
  const CoreShare share;
  StretchWith(src, dst, kernel, support, {StretchPathFromEnvironment(), BestSimdLevel(), share.Threads()});
}

}  // namespace

SourceStrips::SourceStrips(const TBitmap& bitmap)
    : bitmap_(&bitmap), width_(bitmap.Width()), height_(bitmap.Height()), channels_(3) {}

// Any other count of bytes per pixel than 4 is read as 3: the sources that exist make no other.
SourceStrips::SourceStrips(RowSource& source)
    : source_(&source), width_(source.Width()), height_(source.Height()), channels_(source.Channels() == 4 ? 4 : 3) {}

size_t SourceStrips::BufferRowBytes() const { return bitmap_ ? 0 : size_t(channels_) * size_t(std::max(width_, 0)); }

SourceStrips::Strip SourceStrips::Take(int maxRows, uint8_t* buffer) {
  const int count = std::min(maxRows, height_ - taken_);
  if (count <= 0) return {height_, 0, nullptr, 0};
  const bool bottomUp = BottomUp();
  const int first = bottomUp ? height_ - taken_ - count : taken_;
  taken_ += count;
  if (bitmap_) return {first, count, bitmap_->ScanLine(first), bitmap_->RowBytes()};
  const size_t rowBytes = BufferRowBytes();
  try {
    // A source that starts at the bottom fills the strip from its last row up.
    if (bottomUp)
      source_->ReadRows(buffer + size_t(count - 1) * rowBytes, -ptrdiff_t(rowBytes), count);
    else
      source_->ReadRows(buffer, ptrdiff_t(rowBytes), count);
  } catch (...) {
    taken_ = height_;
    throw;
  }
  return {first, count, buffer, rowBytes};
}

StretchPath StretchPathFromEnvironment() {
  const char* value = std::getenv("VELTO_RESAMPLE_REFERENCE");
  const bool forced = value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
  return forced ? StretchPath::Reference : StretchPath::Fast;
}

void StretchWith(TBitmap& src, TBitmap& dst, FilterKernel kernel, float support, const StretchOptions& options) {
  SourceStrips strips(src);
  const StretchPlan plan = PlanFor(strips, dst, kernel, support);
  src.SetPixelFormat(pf24bit);
  Run(strips, dst, plan, options);
}

void StretchWith(RowSource& src, TBitmap& dst, FilterKernel kernel, float support, const StretchOptions& options) {
  SourceStrips strips(src);
  const StretchPlan plan = PlanFor(strips, dst, kernel, support);
  Run(strips, dst, plan, options);
}

void Stretch(TBitmap& src, TBitmap& dst, FilterKernel kernel, float support) {
  StretchShared(src, dst, kernel, support);
}

void Stretch(RowSource& src, TBitmap& dst, FilterKernel kernel, float support) {
  StretchShared(src, dst, kernel, support);
}

}  // namespace velto
