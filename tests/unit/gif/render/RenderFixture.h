#pragma once
// Small GIF images built in memory, bitmaps filled with one colour, and pixel grids that print
// both the expected and the actual picture when they differ.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gif/GIFImage.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

namespace velto::test {

using Bytes = std::vector<uint8_t>;
using Grid = std::vector<std::vector<TColor>>;  // rows of colours, top row first

struct NewFrame {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  Bytes pixels;          // width x height indices into the global table
  int transparent = -1;  // transparent index, or none
  int disposal = -1;     // with a graphic control extension when this, transparent or delay is set
  int delay = 0;
  int loop = -1;         // repeat count of a loop extension on the frame, or none
};

// An image with a logical screen of the given size and the given global colours.
std::unique_ptr<TGIFImage> MakeImage(int width, int height, const std::vector<TColor>& colors);
TGIFSubImage& AddFrame(TGIFImage& image, const NewFrame& f);
// A whole-screen frame of one index.
TGIFSubImage& AddFlatFrame(TGIFImage& image, int index, int disposal = -1, int delay = 3);

std::unique_ptr<TBitmap> FilledBitmap(int width, int height, TColor color);
Grid PixelsOf(const TBitmap& bitmap);
std::string Show(const Grid& grid);
// The bitmap's indices, for an 8-bit bitmap.
Bytes IndicesOf(const TBitmap& bitmap);

inline constexpr TColor kRed = RGB(255, 0, 0);
inline constexpr TColor kGreen = RGB(0, 255, 0);
inline constexpr TColor kBlue = RGB(0, 0, 255);
inline constexpr TColor kNavy = RGB(0, 0, 128);
inline constexpr TColor kWhite = RGB(255, 255, 255);
inline constexpr TColor kYellow = RGB(255, 255, 0);

}  // namespace velto::test

#define EXPECT_GRID(expected, bitmap)                                                                       \
  do {                                                                                                      \
    const ::velto::test::Grid expectedGrid_ = (expected);                                                   \
    const ::velto::test::Grid actualGrid_ = ::velto::test::PixelsOf(bitmap);                                \
    EXPECT_EQ(actualGrid_, expectedGrid_) << "expected\n"                                                   \
                                          << ::velto::test::Show(expectedGrid_) << "actual\n"               \
                                          << ::velto::test::Show(actualGrid_);                              \
  } while (false)
