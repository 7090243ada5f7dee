#pragma once
// What every error-diffusion ditherer shares: the weighted errors that have arrived at a pixel
// adjust its colour before the lookup, and the difference to the chosen palette colour is the
// error that the ditherer then spreads by its own kernel.

#include <array>
#include <cstdint>

#include "gif/color/DitherEngine.h"

namespace velto {

class TDiffusionDitherer : public TDitherEngine {
 protected:
  using TChannels = std::array<int32_t, 3>;  // red, green, blue

  // Errors are kept multiplied by their weights, in units of 1/divisor.
  TDiffusionDitherer(int32_t RowWidth, TColorLookup& Mapper, int32_t divisor);

  // Adds arrived (the weighted errors for this pixel) to the colour, clamps it, maps it through
  // the base engine (which advances CurrentX) and gives the clamped colour minus the chosen one.
  uint8_t MapAdjusted(uint8_t Red, uint8_t Green, uint8_t Blue, const TChannels& arrived, uint8_t& R, uint8_t& G,
                      uint8_t& B, TChannels& error);

 private:
  int32_t divisor_;
};

}  // namespace velto
