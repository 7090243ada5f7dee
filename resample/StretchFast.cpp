#include <algorithm>
#include <memory>
#include <new>

#include "platform/core/Memory.h"
#include "platform/graphics/Bitmap.h"
#include "resample/Contributors.h"
#include "resample/Parallel.h"
#include "resample/SimdPasses.h"
#include "resample/StretchPaths.h"
#include "resample/TrustedDistance.h"

// The fast path: float sums vectorised (SimdPasses.h), each byte checked against the list's
// trusted distance and taken from the reference where the float sum cannot settle it, spread
// over the cores, the horizontal pass in blocks of source rows, the vertical pass in strips of
// byte columns. Every output byte is the reference's, so neither the lane count nor the thread
// that took a block shows in the result.

namespace velto {

namespace {

struct SimdPasses {
  int lanes;
  void (*horizontal)(const HorizontalJob&);
  void (*vertical)(const VerticalJob&);
};

SimdPasses PassesFor(SimdLevel level) {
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

ContributorLists BuildAxis(float scale, int targetSize, int sourceSize, const StretchPlan& plan, int threads) {
  const double reach = scale < 1.0f ? plan.support / scale : plan.support;
  const double calls = double(targetSize) * (2.0 * reach + 1.0);
  return ContributorLists(scale, targetSize, sourceSize, plan.kernel, plan.support,
                          PartsFor(threads, calls, kMinKernelCallsPerPart, size_t(targetSize)));
}

// The work raster of the fast path: every byte is written by the horizontal pass before the
// vertical pass reads it, so it is taken without being cleared.
std::unique_ptr<uint8_t[]> AllocateWork(size_t rowBytes, int rows) {
  return AllocateUninitialized(CheckedAllocationSize(uint64_t(rows), rowBytes));
}

}  // namespace

bool SimdLevelAvailable(SimdLevel level) {
  if (level == SimdLevel::Avx2) return __builtin_cpu_supports("avx2");
  return true;
}

SimdLevel BestSimdLevel() { return SimdLevelAvailable(SimdLevel::Avx2) ? SimdLevel::Avx2 : SimdLevel::Sse2; }

void StretchFast(const TBitmap& src, TBitmap& dst, const StretchPlan& plan, SimdLevel level, int threads) {
  const SimdPasses passes = PassesFor(level);
  const size_t workStride = size_t(3) * size_t(plan.dstWidth);
  const std::unique_ptr<uint8_t[]> work = AllocateWork(workStride, plan.srcHeight);
  const uint8_t* const srcPixels = src.ScanLine(0);
  uint8_t* const dstPixels = dst.ScanLine(0);
  {
    const ContributorLists columns = BuildAxis(plan.xscale, plan.dstWidth, plan.srcWidth, plan, threads);
    const std::vector<float> trusted = TrustedDistances(columns);
    const double multiplyAdds = 3.0 * plan.srcHeight * double(columns.Starts()[plan.dstWidth]);
    const size_t lanes = size_t(passes.lanes), blocks = (size_t(plan.srcHeight) + lanes - 1) / lanes;
    const int workers = PartsFor(threads, multiplyAdds, kMinMultiplyAddsPerPart, blocks);
    const size_t scratchFloats = size_t(3) * size_t(plan.srcWidth) * lanes;
    std::vector<std::vector<float>> scratch;
    for (int w = 0; w < workers; ++w) scratch.push_back(AllocateVector<float>(scratchFloats));
    ForEachChunk(workers, blocks, [&](size_t block, int worker) {
      const size_t rowBegin = block * lanes, rowEnd = std::min(rowBegin + lanes, size_t(plan.srcHeight));
      passes.horizontal({srcPixels, src.RowBytes(), plan.srcWidth, int(rowBegin), int(rowEnd), columns.Items(),
                         columns.Starts(), trusted.data(), plan.dstWidth, scratch[size_t(worker)].data(), work.get(),
                         workStride});
    });
  }
  const ContributorLists rows = BuildAxis(plan.yscale, plan.dstHeight, plan.srcHeight, plan, threads);
  const std::vector<float> trusted = TrustedDistances(rows);
  const double multiplyAdds = double(workStride) * double(rows.Starts()[plan.dstHeight]);
  // Whole target columns of this many bytes, a multiple of the passes' widest step.
  const size_t chunkBytes = size_t(16) * size_t(passes.lanes);
  const size_t chunks = (workStride + chunkBytes - 1) / chunkBytes;
  const int workers = PartsFor(threads, multiplyAdds, kMinMultiplyAddsPerPart, chunks);
  ForEachChunk(workers, chunks, [&](size_t chunk, int) {
    const size_t xBegin = chunk * chunkBytes, xEnd = std::min(xBegin + chunkBytes, workStride);
    passes.vertical({work.get(), workStride, rows.Items(), rows.Starts(), trusted.data(), plan.dstHeight, xBegin, xEnd,
                     dstPixels, dst.RowBytes()});
  });
}

}  // namespace velto
