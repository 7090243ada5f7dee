#pragma once
// Error diffusion over several rows, driven by a table of weights. The rows below the current one
// are kept in full; a pixel's sum in the current row holds everything that has arrived for it,
// from the rows above and from the pixels before it in its own row.

#include <vector>

#include "gif/color/DiffusionDitherer.h"

namespace velto {

// A kernel as a grid of weights: rows from the current one downwards, columns from `reach`
// pixels behind to `reach` ahead in the direction of travel. In the current row only the
// columns ahead are used.
struct TDiffusionKernel {
  int32_t divisor;
  int32_t rows;
  int32_t reach;
  const int32_t* weights;  // rows x (2 reach + 1)
};

class TKernelDitherer : public TDiffusionDitherer {
 public:
  uint8_t DitherPixel(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) override;
  // Drops the finished row and brings up the next one.
  void EndRow() override;

 protected:
  TKernelDitherer(int32_t RowWidth, TColorLookup& Mapper, const TDiffusionKernel& kernel);

  // Adds error x weight to every neighbour of the pixel at column x.
  void Spread(int32_t x, const TChannels& error);

 private:
  struct TTap {
    int32_t row;
    int32_t ahead;  // negative: behind
    int32_t weight;
  };

  std::vector<TTap> taps_;
  int32_t spare_;  // entries beyond each end of a row, where the weights that fall outside land
  // rows_[0] is the current row; column x at entry x + spare_.
  std::vector<std::vector<TChannels>> rows_;
};

// Five columns over three rows.
class T5by3Ditherer : public TKernelDitherer {
 protected:
  T5by3Ditherer(int32_t RowWidth, TColorLookup& Mapper, int32_t divisor, const int32_t (&weights)[3][5]);
};

class TStuckiDitherer : public T5by3Ditherer {
 public:
  TStuckiDitherer(int32_t RowWidth, TColorLookup& Mapper);
};

class TSierraDitherer : public T5by3Ditherer {
 public:
  TSierraDitherer(int32_t RowWidth, TColorLookup& Mapper);
};

class TJaJuNiDitherer : public T5by3Ditherer {
 public:
  TJaJuNiDitherer(int32_t RowWidth, TColorLookup& Mapper);
};

class TSteveArcheDitherer : public TKernelDitherer {
 public:
  TSteveArcheDitherer(int32_t RowWidth, TColorLookup& Mapper);
};

class TBurkesDitherer : public TKernelDitherer {
 public:
  TBurkesDitherer(int32_t RowWidth, TColorLookup& Mapper);
};

}  // namespace velto
