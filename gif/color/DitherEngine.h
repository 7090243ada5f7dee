#pragma once
// Maps the pixels of one picture, row by row, to palette indices. Rows are walked in alternating
// directions (serpentine): the caller maps the pixel at CurrentX() while it lies inside the row,
// storing the index at that column, and calls EndRow after each row. This base engine carries no
// error: every pixel gets the lookup's nearest colour.

#include <cstdint>

#include "gif/color/ColorLookup.h"

namespace velto {

class TDitherEngine {
 public:
  TDitherEngine(int32_t RowWidth, TColorLookup& Mapper);
  virtual ~TDitherEngine();
  TDitherEngine(const TDitherEngine&) = delete;
  TDitherEngine& operator=(const TDitherEngine&) = delete;

  // Maps the pixel at CurrentX, hands back the palette colour chosen and moves on by Step.
  virtual uint8_t DitherPixel(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B);
  // Turns round for the next row.
  virtual void EndRow();

  int32_t Step() const { return step_; }
  int32_t CurrentX() const { return currentX_; }
  int32_t RowWidth() const { return rowWidth_; }

 private:
  int32_t step_ = 1;  // +1 left to right, -1 right to left
  int32_t currentX_ = 0;
  TColorLookup& mapper_;  // not owned
  int32_t rowWidth_;
};

}  // namespace velto
