/*
 * Builds small GIF images in memory for render tests, and reads bitmaps back as colour grids or
 * raw index bytes. A test makes an image with its screen size and global colours, then appends
 * frames, each of which may carry a loop extension and a graphic control extension. The bitmap
 * readers give values that EXPECT_GRID compares, and Show prints both grids when they differ.
 */
#include "unit/gif/render/RenderFixture.h"

#include <algorithm>
#include <cstdio>

#include "gif/GIFAppExtensions.h"
#include "gif/GIFControlExtension.h"
#include "gif/GIFSubImage.h"

namespace velto::test {

std::unique_ptr<TGIFImage> MakeImage(int width, int height, const std::vector<TColor>& colors) {
  auto image = std::make_unique<TGIFImage>();
  image->SetWidth(width);
  image->SetHeight(height);
  for (TColor color : colors) image->GlobalColors().AppendColor(color);
  return image;
}

TGIFSubImage& AddFrame(TGIFImage& image, const NewFrame& f) {
  auto frame = std::make_unique<TGIFSubImage>(&image);
  frame->SetPlacement(f.left, f.top, f.width, f.height);
  // f.pixels is copied whole into the frame's buffer, so it must hold no more than width x height
  // indices.
  std::copy(f.pixels.begin(), f.pixels.end(), frame->PixelBuffer());
  if (f.loop >= 0) {
    auto loop = std::make_unique<TGIFAppExtNSLoop>(*frame);
    loop->RepeatCount = static_cast<uint16_t>(f.loop);
    frame->ExtensionBlocks().Append(std::move(loop));
  }
  // Any one of transparency, disposal or a positive delay creates the control extension; an unset
  // disposal of -1 is then written as 0 by the max below.
  if (f.transparent >= 0 || f.disposal >= 0 || f.delay > 0) {
    auto control = std::make_unique<TGIFGraphicControlExtension>(*frame);
    if (f.transparent >= 0) {
      control->SetTransparentEntry(f.transparent);
      control->SetTransparentFlag(true);
    }
    control->SetDisposalMethod(std::max(f.disposal, 0));
    control->SetFrameDelay(f.delay);
    frame->ExtensionBlocks().Append(std::move(control));
  }
  // The reference is taken before the move empties frame; the heap object itself lives on, owned
  // by the image.
  TGIFSubImage& added = *frame;
  image.AddFrame(std::move(frame));
  return added;
}

TGIFSubImage& AddFlatFrame(TGIFImage& image, int index, int disposal, int delay) {
  NewFrame f;
  f.width = image.Width();
  f.height = image.Height();
  // A 4 x 3 screen gives 12 bytes, all equal to index.
  f.pixels.assign(static_cast<size_t>(f.width) * f.height, static_cast<uint8_t>(index));
  f.disposal = disposal;
  f.delay = delay;
  return AddFrame(image, f);
}

std::unique_ptr<TBitmap> FilledBitmap(int width, int height, TColor color) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetPixelFormat(pf24bit);
  bitmap->SetSize(width, height);
  bitmap->Canvas().Brush.Color = color;
  bitmap->Canvas().FillRect(bitmap->Canvas().ClipRect());
  return bitmap;
}

Grid PixelsOf(const TBitmap& bitmap) {
  Grid grid(static_cast<size_t>(bitmap.Height()));
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) grid[y].push_back(bitmap.Pixel(x, y));
  return grid;
}

std::string Show(const Grid& grid) {
  std::string text;
  char cell[16];
  for (const auto& row : grid) {
    for (TColor color : row) {
      // Each colour becomes a space and at least six hex digits; 16 bytes also hold the
      // terminator.
      std::snprintf(cell, sizeof cell, " %06X", static_cast<unsigned>(color));
      text += cell;
    }
    text += '\n';
  }
  return text;
}

Bytes IndicesOf(const TBitmap& bitmap) {
  Bytes indices;
  for (int y = 0; y < bitmap.Height(); ++y) {
    const uint8_t* row = bitmap.ScanLine(y);
    // Only Width bytes of each scan line are taken, one per pixel, so any row padding is left out.
    indices.insert(indices.end(), row, row + bitmap.Width());
  }
  return indices;
}

}  // namespace velto::test
