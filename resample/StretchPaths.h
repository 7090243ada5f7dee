#pragma once
// The two implementations behind Stretch: the plain reference, written as the passes are
// defined, and the fast path (vector instructions, all cores). Both give the same bytes; the
// tests hold them to it. Both read the source through SourceStrips, so a bitmap and a picture
// made as it is read go through the same passes.

#include <cstddef>
#include <cstdint>

#include "resample/resample.h"

namespace velto {

// What Stretch has settled before either path runs: sizes read and checked, scale factors
// computed, pixel formats set. Each path makes its own work raster (target width x source
// height) and releases it on every exit.
struct StretchPlan {
  int channels;  // bytes per pixel of the source, the work raster and the target: 3, or 4 with alpha
  int srcWidth, srcHeight, dstWidth, dstHeight;
  float xscale, yscale;
  FilterKernel kernel;
  float support;
};

// The source as the horizontal pass takes it: strips of consecutive rows, each row once, from the
// top down (or from the bottom up, for a RowSource that makes its rows in that order). A 24-bit
// bitmap lends its own rows; a RowSource writes its rows into the buffer of whoever takes the
// strip, so only the strips being filtered exist.
class SourceStrips {
 public:
  struct Strip {
    int first;            // source row of rows[0]
    int count;            // 0 past the bottom
    const uint8_t* rows;  // valid until the buffer it was taken with is used again
    size_t stride;        // bytes from one row to the next
  };

  explicit SourceStrips(const TBitmap& bitmap);
  explicit SourceStrips(RowSource& source);

  int Width() const { return width_; }
  int Height() const { return height_; }
  // 3 (blue, green, red), or 4 with a straight alpha.
  int Channels() const { return channels_; }
  // Whether the strips come from the bottom up.
  bool BottomUp() const { return source_ && source_->RowOrder() == RowSource::Order::BottomUp; }
  // Bytes of one row in a strip buffer; 0 when the rows are lent and no buffer is needed.
  size_t BufferRowBytes() const;

  // The next at most maxRows rows. buffer holds maxRows rows of BufferRowBytes() bytes. Takes
  // must not overlap; the caller orders them. Once a source has thrown, the strips are over.
  Strip Take(int maxRows, uint8_t* buffer);

 private:
  const TBitmap* bitmap_ = nullptr;
  RowSource* source_ = nullptr;
  int width_, height_, channels_;
  int taken_ = 0;  // rows taken so far
};

void StretchReference(SourceStrips& src, TBitmap& dst, const StretchPlan& plan);

enum class SimdLevel { Sse2, Avx2, Avx512 };

bool SimdLevelAvailable(SimdLevel level);
// The widest level this processor runs.
SimdLevel BestSimdLevel();
// threads: how many threads share each pass (at least 1); the bytes do not depend on it. The
// threads take the source's strips in turn, so one decodes the next strip of a RowSource while
// another filters the last one.
void StretchFast(SourceStrips& src, TBitmap& dst, const StretchPlan& plan, SimdLevel level, int threads);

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
void StretchWith(RowSource& src, TBitmap& dst, FilterKernel kernel, float support, const StretchOptions& options);

}  // namespace velto
