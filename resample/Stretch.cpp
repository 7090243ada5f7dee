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

StretchPath StretchPathFromEnvironment() {
  const char* value = std::getenv("VELTO_RESAMPLE_REFERENCE");
  const bool forced = value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
  return forced ? StretchPath::Reference : StretchPath::Fast;
}

void StretchWith(TBitmap& src, TBitmap& dst, FilterKernel kernel, float support, const StretchOptions& options) {
  StretchPlan plan{src.Width(), src.Height(), dst.Width(), dst.Height(), 0.0f, 0.0f, kernel, support};
  if (plan.srcWidth < 1 || plan.srcHeight < 1) throw Exception(msg::kSourceTooSmall);
  if (plan.dstWidth < 1 || plan.dstHeight < 1) throw Exception(msg::kTargetTooSmall);

  plan.xscale = AxisScale(plan.dstWidth, plan.srcWidth);
  plan.yscale = AxisScale(plan.dstHeight, plan.srcHeight);

  src.SetPixelFormat(pf24bit);
  dst.SetPixelFormat(src.PixelFormat());

  if (options.path == StretchPath::Reference)
    StretchReference(src, dst, plan);
  else
    StretchFast(src, dst, plan, options.level, options.threads);
}

void Stretch(TBitmap& src, TBitmap& dst, FilterKernel kernel, float support) {
  const unsigned cores = std::thread::hardware_concurrency();
  StretchWith(src, dst, kernel, support,
              {StretchPathFromEnvironment(), BestSimdLevel(), cores == 0 ? 1 : static_cast<int>(cores)});
}

}  // namespace velto
