/*
 * Turns each weight table into a list of non-zero taps and keeps one error row per kernel row,
 * padded by reach entries at both ends. DitherPixel maps the pixel with the sum already collected
 * at its column, then spreads the error through the taps, mirrored by Step on right-to-left rows.
 * EndRow clears the current row and rotates it to the bottom.
 */
#include "gif/color/KernelDitherers.h"

#include <algorithm>

namespace velto {

namespace {

// Columns: behind 2, behind 1, same, ahead 1, ahead 2. Rows: current, next, row after.
constexpr int32_t kStucki[3][5] = {
    {0, 0, 0, 8, 4},
    {2, 4, 8, 4, 2},
    {1, 2, 4, 2, 1},
};
// Each table's weights add up to the divisor its ditherer passes, so the whole error is passed on:
// Stucki 12 + 20 + 10 = 42, Sierra 8 + 17 + 7 = 32.
constexpr int32_t kSierra[3][5] = {
    {0, 0, 0, 5, 3},
    {2, 4, 5, 4, 2},
    {0, 2, 3, 2, 0},
};
constexpr int32_t kJaJuNi[3][5] = {
    {0, 0, 0, 7, 5},
    {3, 5, 7, 5, 3},
    {1, 3, 5, 3, 1},
};
constexpr int32_t kBurkes[2][5] = {
    {0, 0, 0, 8, 4},
    {2, 4, 8, 4, 2},
};
// Columns: behind 3 to ahead 3. The only kernel that is not symmetric in its lower rows.
constexpr int32_t kSteveArche[4][7] = {
    {0, 0, 0, 0, 0, 32, 0},
    {12, 0, 26, 0, 30, 0, 16},
    {0, 12, 0, 26, 0, 12, 0},
    {5, 0, 12, 0, 12, 0, 5},
};

}  // namespace

TKernelDitherer::TKernelDitherer(int32_t RowWidth, TColorLookup& Mapper, const TDiffusionKernel& kernel)
    : TDiffusionDitherer(RowWidth, Mapper, kernel.divisor), spare_(kernel.reach) {
  const int32_t columns = 2 * kernel.reach + 1;
  for (int32_t row = 0; row < kernel.rows; ++row)
    for (int32_t ahead = -kernel.reach; ahead <= kernel.reach; ++ahead) {
      // For Burkes, reach 2 gives 5 columns, so row 1, ahead -1 reads weights[6], the 4.
      const int32_t weight = kernel.weights[row * columns + ahead + kernel.reach];
      // Zero weights get no tap, so the current row's columns behind and at the pixel receive
      // nothing.
      if (weight != 0) taps_.push_back({row, ahead, weight});
    }
  // The spare_ entries at each end take the taps that reach past a row's edge; no pixel reads
  // them.
  const size_t entries = static_cast<size_t>(std::max(RowWidth, 0)) + 2 * static_cast<size_t>(spare_);
  rows_.assign(static_cast<size_t>(kernel.rows), std::vector<TChannels>(entries));
}

uint8_t TKernelDitherer::DitherPixel(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) {
  const int32_t x = CurrentX();  // mapping moves CurrentX on, the errors spread from here
  TChannels error;
  const uint8_t index = MapAdjusted(Red, Green, Blue, rows_[0][x + spare_], R, G, B, error);
  // A zero error would add nothing, so the taps are skipped.
  if (error != TChannels{}) Spread(x, error);
  return index;
}

void TKernelDitherer::Spread(int32_t x, const TChannels& error) {
  const int32_t step = Step();
  for (const TTap& tap : taps_) {
    // Multiplying by step mirrors the kernel: with step -1, ahead 1 from column 4 lands on column
    // 3.
    TChannels& sum = rows_[tap.row][x + spare_ + tap.ahead * step];
    for (int c = 0; c < 3; ++c) sum[c] += error[c] * tap.weight;
  }
}

void TKernelDitherer::EndRow() {
  // The finished row, zeroed, becomes the lowest; vectors swap their blocks, nothing is copied.
  std::fill(rows_[0].begin(), rows_[0].end(), TChannels{});
  // The old row 1 becomes the current row and the zeroed row collects the kernel's last row.
  std::rotate(rows_.begin(), rows_.begin() + 1, rows_.end());
  TDiffusionDitherer::EndRow();
}

T5by3Ditherer::T5by3Ditherer(int32_t RowWidth, TColorLookup& Mapper, int32_t divisor, const int32_t (&weights)[3][5])
    : TKernelDitherer(RowWidth, Mapper, {divisor, 3, 2, &weights[0][0]}) {}

TStuckiDitherer::TStuckiDitherer(int32_t RowWidth, TColorLookup& Mapper) : T5by3Ditherer(RowWidth, Mapper, 42, kStucki) {}

TSierraDitherer::TSierraDitherer(int32_t RowWidth, TColorLookup& Mapper) : T5by3Ditherer(RowWidth, Mapper, 32, kSierra) {}

TJaJuNiDitherer::TJaJuNiDitherer(int32_t RowWidth, TColorLookup& Mapper) : T5by3Ditherer(RowWidth, Mapper, 48, kJaJuNi) {}

TSteveArcheDitherer::TSteveArcheDitherer(int32_t RowWidth, TColorLookup& Mapper)
    : TKernelDitherer(RowWidth, Mapper, {200, 4, 3, &kSteveArche[0][0]}) {}

TBurkesDitherer::TBurkesDitherer(int32_t RowWidth, TColorLookup& Mapper)
    : TKernelDitherer(RowWidth, Mapper, {32, 2, 2, &kBurkes[0][0]}) {}

}  // namespace velto
