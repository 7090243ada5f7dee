#pragma once
// Pictures to convert, and what an image reports while it converts them.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gif/GIFImage.h"
#include "platform/graphics/Bitmap.h"

namespace velto::test {

using PixelColor = std::function<TColor(int x, int y)>;

// A bitmap of the given format whose pixel (x, y) has colour(x, y). Indexed formats take the
// nearest entry of their default table unless they are given a table of their own first.
inline void FillBitmap(TBitmap& bitmap, TPixelFormat format, int width, int height, const PixelColor& colour) {
  bitmap.SetPixelFormat(format);
  bitmap.SetSize(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) bitmap.SetPixel(x, y, colour(x, y));
}

// Colours spread over the whole cube without a pattern the eye would see: every component
// reaches both ends and the steps of the cube's rounding.
inline TColor Scatter(int x, int y) {
  const uint32_t h = static_cast<uint32_t>(x * 7919 + y * 104729) * 2654435761u;
  return RGB(static_cast<uint8_t>(h >> 8), static_cast<uint8_t>(h >> 16), static_cast<uint8_t>(h >> 24));
}

// The cube index the system's road gives a colour.
inline int CubeIndex(TColor c) {
  return (GetRValue(c) + 3) / 51 * 36 + (GetGValue(c) + 3) / 51 * 6 + (GetBValue(c) + 3) / 51;
}

struct ProgressRecord {
  TProgressStage stage;
  int percent;
  std::string message;
};

// Records every progress report of an image.
struct ProgressLog {
  explicit ProgressLog(TGraphic& graphic) {
    graphic.OnProgress = [this](TPersistent*, TProgressStage stage, uint8_t percent, bool, const TRect&,
                                const std::string& message) {
      records.push_back({stage, percent, message});
    };
  }
  std::vector<ProgressRecord> records;
};

}  // namespace velto::test
