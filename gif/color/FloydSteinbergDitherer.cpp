#include "gif/color/FloydSteinbergDitherer.h"

#include <algorithm>

namespace velto {

TFloydSteinbergDitherer::TFloydSteinbergDitherer(int32_t RowWidth, TColorLookup& Mapper)
    : TDiffusionDitherer(RowWidth, Mapper, 16), nextRow_(static_cast<size_t>(std::max(RowWidth, 0)) + 2) {}

uint8_t TFloydSteinbergDitherer::DitherPixel(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G,
                                             uint8_t& B) {
  const int32_t at = CurrentX() + 1;
  const int32_t behind = at - Step();  // a spare entry at the row's first pixel
  TChannels arrived;
  for (int c = 0; c < 3; ++c) arrived[c] = nextRow_[at][c] + ahead_[c];
  TChannels e;
  const uint8_t index = MapAdjusted(Red, Green, Blue, arrived, R, G, B, e);
  for (int c = 0; c < 3; ++c) {
    nextRow_[behind][c] = pendingBelowBehind_[c] + 3 * e[c];
    pendingBelowBehind_[c] = pendingBelow_[c] + 5 * e[c];
    pendingBelow_[c] = e[c];
    ahead_[c] = 7 * e[c];
  }
  return index;
}

void TFloydSteinbergDitherer::EndRow() {
  // The last pixel's column gets no 3e from beyond the row's end; its below-ahead share is dropped.
  nextRow_[CurrentX() - Step() + 1] = pendingBelowBehind_;
  ahead_ = pendingBelow_ = pendingBelowBehind_ = TChannels{};
  TDiffusionDitherer::EndRow();
}

}  // namespace velto
