/*
 * Maps each pixel through the lookup and tracks the serpentine walk: DitherPixel moves CurrentX by
 * Step, and EndRow reverses Step for the next row.
 */
#include "gif/color/DitherEngine.h"

namespace velto {

TDitherEngine::TDitherEngine(int32_t RowWidth, TColorLookup& Mapper) : mapper_(Mapper), rowWidth_(RowWidth) {}

TDitherEngine::~TDitherEngine() = default;

uint8_t TDitherEngine::DitherPixel(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) {
  const uint8_t index = mapper_.MapColor(Red, Green, Blue, R, G, B);
  currentX_ += step_;
  return index;
}

void TDitherEngine::EndRow() {
  step_ = -step_;
  // With width 5, a right-to-left row starts at column 4.
  currentX_ = step_ > 0 ? 0 : rowWidth_ - 1;
}

}  // namespace velto
