#include <algorithm>
#include <memory>
#include <mutex>
#include <new>

#include "platform/core/Memory.h"
#include "platform/graphics/Bitmap.h"
#include "resample/AxisTables.h"
#include "resample/Contributors.h"
#include "resample/Parallel.h"
#include "resample/SimdPasses.h"
#include "resample/StretchPaths.h"

// The fast path: float sums vectorised (SimdPasses.h), each byte checked against the list's
// trusted distance and taken from the reference where the float sum cannot settle it, spread
// over the cores, the horizontal pass in strips of source rows as the source hands them out, the
// vertical pass in strips of byte columns. Every output byte is the reference's, so neither the
// lane count nor the thread that took a strip shows in the result.

namespace velto {

namespace {

struct SimdPasses {
  int lanes;
  void (*horizontal)(const HorizontalJob&);
  void (*vertical)(const VerticalJob&);
};

SimdPasses PassesFor(SimdLevel level) {
  if (level == SimdLevel::Avx512) return {SimdLanesAvx512(), HorizontalPassAvx512, VerticalPassAvx512};
  if (level == SimdLevel::Avx2) return {SimdLanesAvx2(), HorizontalPassAvx2, VerticalPassAvx2};
  return {SimdLanesSse2(), HorizontalPassSse2, VerticalPassSse2};
}

// Below this many multiply-adds (or kernel evaluations) per part a thread costs more than it saves.
constexpr double kMinMultiplyAddsPerPart = 1 << 18;
constexpr double kMinKernelCallsPerPart = 1 << 11;

int PartsFor(int threads, double work, double minWorkPerPart, size_t maxParts) {
  const double byWork = std::max(1.0, work / minWorkPerPart);
  return int(std::max<double>(1.0, std::min({double(threads), byWork, double(maxParts)})));
}

std::shared_ptr<const AxisTables> Axis(float scale, int targetSize, int sourceSize, const StretchPlan& plan,
                                       int threads) {
  const double reach = scale < 1.0f ? plan.support / scale : plan.support;
  const double calls = double(targetSize) * (2.0 * reach + 1.0);
  return AxisTablesFor(scale, targetSize, sourceSize, plan.kernel, plan.support,
                       PartsFor(threads, calls, kMinKernelCallsPerPart, size_t(targetSize)));
}

// Target pixels of the horizontal pass whose source pixels are turned into floats together:
// enough that the pixels two neighbouring runs share are turned twice only for a small part,
// few enough that a run's floats stay in the nearest cache when reduced several times over.
constexpr int kSpanTargets = 32;

// Source rows taken and filtered at a time: a whole number of the passes' row groups, so that
// only the bottom strip leaves a group part empty, and few enough that a strip decoded into a
// buffer is still in the cache when it is filtered.
int StripRows(int lanes) {
  constexpr int kAboutRows = 32;
  return (kAboutRows + lanes - 1) / lanes * lanes;
}

// The floats a worker of the horizontal pass needs: the widest span's values in every lane, and
// room for the widest step of turning rows into floats to pass its end.
uint64_t ScratchBytes(const std::vector<SourceSpan>& spans, int lanes) {
  constexpr uint64_t kWidestStepValues = 16;
  uint64_t widest = 0;
  for (const SourceSpan& span : spans) widest = std::max(widest, uint64_t(span.end - span.begin));
  return (3 * widest + kWidestStepValues) * uint64_t(lanes) * sizeof(float);
}

// The fast path's memory in one block: the work raster, then for each worker of the horizontal
// pass its rows as floats and its strip of source rows. Every byte is written before it is read,
// so nothing is cleared; each part starts on a cache line of its own.
class FastPathMemory {
 public:
  FastPathMemory(const StretchPlan& plan, int workers, uint64_t scratchBytes, uint64_t bufferBytes)
      : workBytes_(Line(CheckedAllocationSize(uint64_t(plan.srcHeight), 3 * uint64_t(plan.dstWidth)))),
        scratchBytes_(Line(scratchBytes)),
        bufferBytes_(Line(bufferBytes)),
        block_(workBytes_ + CheckedAllocationSize(uint64_t(workers), scratchBytes_ + bufferBytes_)) {}

  uint8_t* Work() const { return block_.Data(); }
  float* Scratch(int worker) const { return reinterpret_cast<float*>(Worker(worker)); }
  uint8_t* Buffer(int worker) const { return Worker(worker) + scratchBytes_; }

 private:
  static uint64_t Line(uint64_t bytes) { return (bytes + 63) & ~uint64_t(63); }
  uint8_t* Worker(int worker) const {
    return block_.Data() + workBytes_ + uint64_t(worker) * (scratchBytes_ + bufferBytes_);
  }

  uint64_t workBytes_, scratchBytes_, bufferBytes_;
  HugePageBlock block_;
};

}  // namespace

bool SimdLevelAvailable(SimdLevel level) {
  if (level == SimdLevel::Avx512) return __builtin_cpu_supports("avx512f");
  if (level == SimdLevel::Avx2) return __builtin_cpu_supports("avx2");
  return true;
}

SimdLevel BestSimdLevel() {
  for (SimdLevel level : {SimdLevel::Avx512, SimdLevel::Avx2})
    if (SimdLevelAvailable(level)) return level;
  return SimdLevel::Sse2;
}

void StretchFast(SourceStrips& src, TBitmap& dst, const StretchPlan& plan, SimdLevel level, int threads) {
  const SimdPasses passes = PassesFor(level);
  const size_t workStride = size_t(3) * size_t(plan.dstWidth);
  uint8_t* const dstPixels = dst.ScanLine(0);
  std::unique_ptr<FastPathMemory> memory;
  {
    const std::shared_ptr<const AxisTables> axis = Axis(plan.xscale, plan.dstWidth, plan.srcWidth, plan, threads);
    const ContributorLists& columns = axis->lists;
    const std::vector<SourceSpan> spans = SourceSpans(columns, kSpanTargets);
    const double multiplyAdds = 3.0 * plan.srcHeight * double(columns.Starts()[plan.dstWidth]);
    const int stripRows = StripRows(passes.lanes);
    const size_t strips = (size_t(plan.srcHeight) + size_t(stripRows) - 1) / size_t(stripRows);
    const int workers = PartsFor(threads, multiplyAdds, kMinMultiplyAddsPerPart, strips);
    memory = std::make_unique<FastPathMemory>(plan, workers, ScratchBytes(spans, passes.lanes),
                                              CheckedAllocationSize(uint64_t(stripRows), src.BufferRowBytes()));
    // Each worker takes the next strip, then filters it while another takes the one after.
    std::mutex taking;
    RunParts(workers, [&](int worker) {
      for (;;) {
        SourceStrips::Strip strip;
        {
          const std::lock_guard<std::mutex> lock(taking);
          strip = src.Take(stripRows, memory->Buffer(worker));
        }
        if (strip.count == 0) return;
        passes.horizontal({strip.rows, strip.stride, plan.srcWidth, 0, strip.count, columns.Items(), columns.Starts(),
                           axis->trusted.data(), spans.data(), kSpanTargets, plan.dstWidth, memory->Scratch(worker),
                           memory->Work() + size_t(strip.first) * workStride, workStride});
      }
    });
  }
  const uint8_t* const work = memory->Work();
  const std::shared_ptr<const AxisTables> axis = Axis(plan.yscale, plan.dstHeight, plan.srcHeight, plan, threads);
  const ContributorLists& rows = axis->lists;
  const double multiplyAdds = double(workStride) * double(rows.Starts()[plan.dstHeight]);
  // Whole target columns of this many bytes, a multiple of the passes' widest step.
  const size_t chunkBytes = size_t(16) * size_t(passes.lanes);
  const size_t chunks = (workStride + chunkBytes - 1) / chunkBytes;
  const int workers = PartsFor(threads, multiplyAdds, kMinMultiplyAddsPerPart, chunks);
  ForEachChunk(workers, chunks, [&](size_t chunk, int) {
    const size_t xBegin = chunk * chunkBytes, xEnd = std::min(xBegin + chunkBytes, workStride);
    passes.vertical({work, workStride, rows.Items(), rows.Starts(), axis->trusted.data(), plan.dstHeight, xBegin, xEnd,
                     dstPixels, dst.RowBytes()});
  });
}

}  // namespace velto
