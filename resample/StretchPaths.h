#pragma once
// The two implementations behind Stretch: the plain reference, written as the passes are
// defined, and the fast path (vector instructions, all cores). Both give the same bytes; the
// tests hold them to it.

#include "resample/resample.h"

namespace velto {

// What Stretch has settled before either path runs: sizes read and checked, scale factors
// computed, pixel formats set. Each path makes its own work raster (target width x source
// height) and releases it on every exit.
struct StretchPlan {
  int srcWidth, srcHeight, dstWidth, dstHeight;
  float xscale, yscale;
  FilterKernel kernel;
  float support;
};

void StretchReference(const TBitmap& src, TBitmap& dst, const StretchPlan& plan);

enum class SimdLevel { Sse2, Avx2 };

bool SimdLevelAvailable(SimdLevel level);
// The widest level this processor runs.
SimdLevel BestSimdLevel();
// threads: how many parts each pass is split into (at least 1); the bytes do not depend on it.
void StretchFast(const TBitmap& src, TBitmap& dst, const StretchPlan& plan, SimdLevel level, int threads);

enum class StretchPath { Reference, Fast };
// Fast unless the environment variable VELTO_RESAMPLE_REFERENCE is set to a non-empty value
// other than "0"; read on every call.
StretchPath StretchPathFromEnvironment();

struct StretchOptions {
  StretchPath path;
  SimdLevel level;  // fast path only
  int threads;      // fast path only
};

// Stretch on the path the caller names; Stretch itself asks the environment and the processor.
void StretchWith(TBitmap& src, TBitmap& dst, FilterKernel kernel, float support, const StretchOptions& options);

}  // namespace velto
