/*
 * Reduces a true-colour bitmap to an 8-bit palette bitmap. The method's palette and lookup are
 * built from the 24-bit pixels, a ditherer maps each pixel to an index, and the writer assembles
 * the new picture, which is loaded into the result at the end.
 */
#include "gif/convert/ReduceToPalette.h"

#include "gif/color/Ditherers.h"
#include "gif/convert/ReductionMethods.h"
#include "gif/dib/DIBReader.h"
#include "gif/dib/DIBWriter.h"

namespace velto {

std::unique_ptr<TBitmap> ReduceToPalette(TBitmap& Source, TReductionMethod Method, TDiffusionKind Diffusion,
                                         int32_t PaletteBits, const HPALETTE& Given) {
  auto result = std::make_unique<TBitmap>();
  if (Method == rdNone) {
    result->Assign(&Source);
    result->SetPixelFormat(pf24bit);
    return result;
  }
  const int32_t width = Source.Width(), height = Source.Height();
  if (int64_t(width) * height > kLargeBitmapPixels) result->SetPixelFormat(pf1bit);

  TDIBReader reader(Source, pf24bit);
  HPALETTE palette = CreateReductionPalette(Method, reader, PaletteBits, Given);
  // Each early return gives back the result still empty, switched to 1 bit for a large picture.
  if (!palette) return result;
  const std::unique_ptr<TColorLookup> lookup = CreateReductionLookup(Method, palette);
  if (lookup->ColorCount() == 0) return result;
  const std::unique_ptr<TDitherEngine> ditherer = CreateDitherer(Diffusion, width, *lookup);
  if (!ditherer) return result;

  TDIBWriter writer(*result, pf8bit, width, height, palette);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* source = reader.RowAt(y);
    uint8_t* target = writer.RowAt(y);
    uint8_t r, g, b;  // the palette colour chosen; only the ditherer needs it
    // The ditherer chooses the next column, and the row ends once it reports one outside
    // 0..width-1. EndRow is called after each row.
    for (int32_t x = ditherer->CurrentX(); x >= 0 && x < width; x = ditherer->CurrentX()) {
      const uint8_t* pixel = source + 3 * x;
      target[x] = ditherer->DitherPixel(pixel[2], pixel[1], pixel[0], r, g, b);
    }
    ditherer->EndRow();
  }
  writer.Release();
  return result;
}

}  // namespace velto
