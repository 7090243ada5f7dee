#include "gif/color/DiffusionDitherer.h"

#include <algorithm>

namespace velto {

TDiffusionDitherer::TDiffusionDitherer(int32_t RowWidth, TColorLookup& Mapper, int32_t divisor)
    : TDitherEngine(RowWidth, Mapper), divisor_(divisor) {}

uint8_t TDiffusionDitherer::MapAdjusted(uint8_t Red, uint8_t Green, uint8_t Blue, const TChannels& arrived, uint8_t& R,
                                        uint8_t& G, uint8_t& B, TChannels& error) {
  const TChannels value{Red, Green, Blue};
  TChannels adjusted;
  for (int c = 0; c < 3; ++c) {
    // The division truncates toward zero, so half a unit rounds up for a positive sum but a
    // negative sum rounds toward zero as well (with divisor 16, -9 gives 0 and 9 gives 1).
    adjusted[c] = std::clamp(value[c] + (arrived[c] + divisor_ / 2) / divisor_, 0, 255);
  }
  const uint8_t index = TDitherEngine::DitherPixel(static_cast<uint8_t>(adjusted[0]), static_cast<uint8_t>(adjusted[1]),
                                                   static_cast<uint8_t>(adjusted[2]), R, G, B);
  error = {adjusted[0] - R, adjusted[1] - G, adjusted[2] - B};
  return index;
}

}  // namespace velto
