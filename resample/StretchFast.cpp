#include <algorithm>
#include <atomic>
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
#include "resample/RowsAsFiltered.h"
#include "resample/StripRing.h"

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
uint64_t ScratchBytes(const std::vector<SourceSpan>& spans, int channels, int lanes) {
  constexpr uint64_t kWidestStepValues = 16;
  uint64_t widest = 0;
  for (const SourceSpan& span : spans) widest = std::max(widest, uint64_t(span.end - span.begin));
  return (uint64_t(channels) * widest + kWidestStepValues) * uint64_t(lanes) * sizeof(float);
}

// The fast path's memory in one block: the work raster, then the buffers source strips are made
// into. Every byte is written before it is read, so nothing is cleared; each buffer starts on a
// cache line of its own.
class FastPathMemory {
 public:
  FastPathMemory(const StretchPlan& plan, int buffers, uint64_t bufferBytes)
      : workBytes_(
            Line(CheckedAllocationSize(uint64_t(plan.srcHeight), uint64_t(plan.channels) * uint64_t(plan.dstWidth)))),
        bufferBytes_(Line(bufferBytes)),
        block_(workBytes_ + CheckedAllocationSize(uint64_t(buffers), bufferBytes_)) {}

  uint8_t* Work() const { return block_.Data(); }
  uint8_t* Buffer(int index) const { return Buffers() + uint64_t(index) * bufferBytes_; }
  uint8_t* Buffers() const { return block_.Data() + workBytes_; }
  uint64_t BufferBytes() const { return bufferBytes_; }

 private:
  static uint64_t Line(uint64_t bytes) { return (bytes + 63) & ~uint64_t(63); }

  uint64_t workBytes_, bufferBytes_;
  HugePageBlock block_;
};

// What every worker of the horizontal pass shares.
struct HorizontalPlan {
  const StretchPlan& plan;
  const SimdPasses& passes;
  int stripRows;
  size_t workStride;
};

// The horizontal pass over one axis's tables, each worker with floats of its own.
class HorizontalFilter {
 public:
  HorizontalFilter(const HorizontalPlan& h, std::shared_ptr<const AxisTables> axis)
      : h_(h), axis_(std::move(axis)), spans_(SourceSpans(axis_->lists, kSpanTargets)) {}

  double MultiplyAdds() const {
    return double(h_.plan.channels) * h_.plan.srcHeight * double(axis_->lists.Starts()[h_.plan.dstWidth]);
  }
  std::vector<float> Scratch() const {
    return std::vector<float>(ScratchBytes(spans_, h_.plan.channels, h_.passes.lanes) / sizeof(float));
  }

  void Filter(const SourceStrips::Strip& strip, float* scratch, uint8_t* work) const {
    const ContributorLists& columns = axis_->lists;
    h_.passes.horizontal({h_.plan.channels, strip.rows, strip.stride, h_.plan.srcWidth, 0, strip.count,
                          columns.Items(), columns.Starts(), axis_->trusted.data(), axis_->weightSums.data(),
                          spans_.data(), kSpanTargets, h_.plan.dstWidth, scratch,
                          work + size_t(strip.first) * h_.workStride, h_.workStride});
  }

 private:
  const HorizontalPlan& h_;
  std::shared_ptr<const AxisTables> axis_;
  std::vector<SourceSpan> spans_;
};

size_t StripCount(const StretchPlan& plan, int stripRows) {
  return (size_t(plan.srcHeight) + size_t(stripRows) - 1) / size_t(stripRows);
}

// Each worker takes the next strip (a bitmap's own rows, or a source's rows made into the
// worker's buffer), then filters it while another takes the one after.
std::unique_ptr<FastPathMemory> HorizontalInTurns(SourceStrips& src, const HorizontalPlan& h, int threads) {
  const HorizontalFilter filter(h, Axis(h.plan.xscale, h.plan.dstWidth, h.plan.srcWidth, h.plan, threads));
  const int workers = PartsFor(threads, filter.MultiplyAdds(), kMinMultiplyAddsPerPart, StripCount(h.plan, h.stripRows));
  auto memory = std::make_unique<FastPathMemory>(h.plan, workers,
                                                 CheckedAllocationSize(uint64_t(h.stripRows), src.BufferRowBytes()));
  std::mutex taking;
  RunParts(workers, [&](int worker) {
    std::vector<float> scratch = filter.Scratch();
    for (;;) {
      SourceStrips::Strip strip;
      {
        const std::lock_guard<std::mutex> lock(taking);
        strip = src.Take(h.stripRows, memory->Buffer(worker));
      }
      if (strip.count == 0) return;
      filter.Filter(strip, scratch.data(), memory->Work());
    }
  });
  return memory;
}

// Strips a source makes, each filled by the maker well before a filter reaches it; never more
// than the picture has, which for a short, wide picture is far less memory.
constexpr int kRingSlots = 8;

int RingSlots(const StretchPlan& plan, int stripRows) {
  return int(std::min(StripCount(plan, stripRows), size_t(kRingSlots)));
}

// What the horizontal pass leaves to the vertical pass.
struct AfterHorizontal {
  std::unique_ptr<FastPathMemory> memory;
  std::shared_ptr<const AxisTables> rowTables;  // null: not built yet
  std::pair<int, int> rows;                    // target rows still to make, first and one past the last
};

// The source makes its strips on the calling thread while the other threads build the tables,
// filter, and make each target row as soon as the work rows it takes are filtered.
AfterHorizontal HorizontalBesideMaking(SourceStrips& src, const HorizontalPlan& h, int threads, TBitmap& dst) {
  const int slots = RingSlots(h.plan, h.stripRows);
  auto memory = std::make_unique<FastPathMemory>(h.plan, slots,
                                                 CheckedAllocationSize(uint64_t(h.stripRows), src.BufferRowBytes()));
  StripRing ring(src, h.stripRows, slots, memory->Buffers(), memory->BufferBytes());
  RowsAsFiltered early(h.passes.vertical, h.plan, h.stripRows, src.BottomUp(), memory->Work(), h.workStride,
                       dst.ScanLine(0), dst.RowBytes());
  std::once_flag columnsOnce, rowsOnce;
  std::unique_ptr<HorizontalFilter> filter;
  const auto columns = [&]() -> const HorizontalFilter& {
    std::call_once(columnsOnce, [&] {
      filter = std::make_unique<HorizontalFilter>(h, Axis(h.plan.xscale, h.plan.dstWidth, h.plan.srcWidth, h.plan, 1));
    });
    return *filter;
  };
  const auto rows = [&] {
    std::call_once(rowsOnce, [&] { early.SetTables(Axis(h.plan.yscale, h.plan.dstHeight, h.plan.srcHeight, h.plan, 1)); });
  };
  const auto filterStrip = [&](const SourceStrips::Strip& strip, std::vector<float>& scratch) {
    if (scratch.empty()) scratch = columns().Scratch();
    columns().Filter(strip, scratch.data(), memory->Work());
    early.Filtered(strip);
  };
  RunParts(threads, [&](int part) {
    std::vector<float> scratch;
    // A maker faster than the filters fills every slot while the first filter builds the columns'
    // tables: it builds the rows' tables meanwhile, then helps filtering.
    if (part == 0)
      return ring.Make([&](const StripRing::Made& made) {
        rows();
        filterStrip(made.strip, scratch);
      });
    try {
      columns();
      rows();
      for (StripRing::Made made; (made = ring.Next()).strip.count > 0;) {
        filterStrip(made.strip, scratch);
        ring.Done(made.slot);
      }
    } catch (...) {
      ring.Stop();
      throw;
    }
  });
  return {std::move(memory), early.Tables(), early.Remaining()};
}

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
  const size_t workStride = size_t(plan.channels) * size_t(plan.dstWidth);
  uint8_t* const dstPixels = dst.ScanLine(0);
  const HorizontalPlan h{plan, passes, StripRows(passes.lanes), workStride};
  // A source that makes its rows (a decoder) gets a thread of its own once there are cores and
  // strips enough to keep it busy; a bitmap's rows are there already.
  const bool making = src.BufferRowBytes() > 0 && threads >= 2 && StripCount(plan, h.stripRows) >= 4;
  AfterHorizontal horizontal = making ? HorizontalBesideMaking(src, h, threads, dst)
                                      : AfterHorizontal{HorizontalInTurns(src, h, threads), nullptr, {0, plan.dstHeight}};
  const uint8_t* const work = horizontal.memory->Work();
  const std::shared_ptr<const AxisTables> axis =
      horizontal.rowTables ? horizontal.rowTables : Axis(plan.yscale, plan.dstHeight, plan.srcHeight, plan, threads);
  const ContributorLists& rows = axis->lists;
  // Named singly, not as structured bindings: the lambda below captures them, which C++20 allows
  // and clang 14 (the fuzz build's compiler) refuses.
  const int rowBegin = horizontal.rows.first, rowEnd = horizontal.rows.second;
  if (rowBegin >= rowEnd) return;
  const double multiplyAdds = double(workStride) * double(rows.Starts()[rowEnd] - rows.Starts()[rowBegin]);
  // Whole target columns of this many bytes, a multiple of the passes' widest step.
  const size_t chunkBytes = size_t(16) * size_t(passes.lanes);
  const size_t chunks = (workStride + chunkBytes - 1) / chunkBytes;
  const int workers = PartsFor(threads, multiplyAdds, kMinMultiplyAddsPerPart, chunks);
  ForEachChunk(workers, chunks, [&](size_t chunk, int) {
    const size_t xBegin = chunk * chunkBytes, xEnd = std::min(xBegin + chunkBytes, workStride);
    passes.vertical({plan.channels, work, workStride, rows.Items(), rows.Starts(), axis->trusted.data(),
                     axis->weightSums.data(), rowBegin, rowEnd, xBegin, xEnd, dstPixels, dst.RowBytes()});
  });
}

}  // namespace velto
