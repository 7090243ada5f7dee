#pragma once
// Floyd-Steinberg diffusion (7 ahead; 3, 5, 1 below, from behind to ahead) with a single array for
// the row below: a pixel's below-behind neighbour is complete once the pixel's own error is known,
// so the sums still open are carried in three running values instead of a second row.

#include <vector>

#include "gif/color/DiffusionDitherer.h"

namespace velto {

class TFloydSteinbergDitherer : public TDiffusionDitherer {
 public:
  TFloydSteinbergDitherer(int32_t RowWidth, TColorLookup& Mapper);

  uint8_t DitherPixel(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) override;
  void EndRow() override;

 private:
  // Column x at entry x + 1. While a row is walked, the entries behind the current pixel already
  // hold the next row's sums and those ahead still hold this row's.
  std::vector<TChannels> nextRow_;
  // Open sums of the next row, seen from the pixel to be mapped next.
  TChannels ahead_{};               // 7e of the previous pixel, all this pixel gets from its own row
  TChannels pendingBelow_{};        // the column under this pixel: 1e so far
  TChannels pendingBelowBehind_{};  // the column one behind: 1e + 5e so far, 3e still to come
};

}  // namespace velto
