/*
 * Builds the ditherer for a diffusion kind; each one keeps the lookup by reference, so the lookup
 * must outlive the ditherer returned.
 */
#include "gif/color/Ditherers.h"

#include "gif/color/FloydSteinbergDitherer.h"
#include "gif/color/KernelDitherers.h"

namespace velto {

std::unique_ptr<TDitherEngine> CreateDitherer(TDiffusionKind kind, int32_t rowWidth, TColorLookup& mapper) {
  switch (kind) {
    // dkNearest uses the base engine itself, which spreads no error.
    case dkNearest: return std::make_unique<TDitherEngine>(rowWidth, mapper);
    case dkFloydSteinberg: return std::make_unique<TFloydSteinbergDitherer>(rowWidth, mapper);
    case dkStucki: return std::make_unique<TStuckiDitherer>(rowWidth, mapper);
    case dkSierra: return std::make_unique<TSierraDitherer>(rowWidth, mapper);
    case dkJaJuNi: return std::make_unique<TJaJuNiDitherer>(rowWidth, mapper);
    case dkSteveArche: return std::make_unique<TSteveArcheDitherer>(rowWidth, mapper);
    case dkBurkes: return std::make_unique<TBurkesDitherer>(rowWidth, mapper);
  }
  // Reached only for a kind outside the listed enumerators, since every case returns.
  return nullptr;
}

}  // namespace velto
