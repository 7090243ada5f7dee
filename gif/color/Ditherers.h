#pragma once
// The ditherer for each diffusion setting.

#include <memory>

#include "gif/GIFOptions.h"
#include "gif/color/DitherEngine.h"

namespace velto {

// Null for a kind outside dkNearest..dkBurkes.
std::unique_ptr<TDitherEngine> CreateDitherer(TDiffusionKind kind, int32_t rowWidth, TColorLookup& mapper);

}  // namespace velto
