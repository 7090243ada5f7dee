#include "gif/convert/RowImport.h"

#include <array>
#include <cstring>

#include "gif/convert/ImportProgress.h"

namespace velto {

namespace {

static_assert(sizeof(RGBQuad) == 4, "a colour table is read as packed blue-green-red-0 quads");

// Calls importRow(source row, frame row) for each row, top first, with progress.
template <class ImportRow>
void ForEachRow(TGIFSubImage& frame, TDIBReader& reader, ImportRow importRow) {
  const int32_t height = frame.Height();
  for (int32_t y = 0; y < height; ++y) {
    ReportImportRow(frame, y, height);
    importRow(reader.RowAt(y), frame.RowPointer(y));
  }
}

}  // namespace

void CopyIndexed1(TGIFSubImage& frame, TDIBReader& reader) {
  frame.LocalColors().FromPaletteHandle(reader.Bitmap().Palette());
  const int32_t width = frame.Width();
  ForEachRow(frame, reader, [width](const uint8_t* source, uint8_t* pixels) {
    for (int32_t x = 0; x < width; ++x) pixels[x] = (source[x >> 3] >> (7 - (x & 7))) & 1;
  });
}

void CopyIndexed4(TGIFSubImage& frame, TDIBReader& reader) {
  frame.LocalColors().FromPaletteHandle(reader.Bitmap().Palette());
  const int32_t width = frame.Width();
  ForEachRow(frame, reader, [width](const uint8_t* source, uint8_t* pixels) {
    for (int32_t x = 0; x < width; ++x) pixels[x] = (x & 1) ? source[x >> 1] & 0x0F : source[x >> 1] >> 4;
  });
}

void CopyIndexed8(TGIFSubImage& frame, TDIBReader& reader) {
  // Every 8-bit bitmap here is device-independent, so its colour table is what the platform holds.
  const std::vector<RGBQuad>& table = reader.Bitmap().ColorTable();
  frame.LocalColors().FromRGBQuads(reinterpret_cast<const uint8_t*>(table.data()), static_cast<int>(table.size()));
  const size_t width = frame.Width();
  ForEachRow(frame, reader, [width](const uint8_t* source, uint8_t* pixels) { std::memcpy(pixels, source, width); });
}

void CollectColors24(TGIFSubImage& frame, TDIBReader& reader) {
  // Runs and short cycles of colours are answered from a ring of the last eight colours met, so
  // that only a colour not seen recently searches the colour map.
  struct Slot {
    uint32_t color = 0;  // blue in the low byte, red in the high byte
    int index = -1;      // -1: empty
  };
  constexpr int kRingSize = 8;
  std::array<Slot, kRingSize> ring;
  int last = 0;
  TGIFColorMap& colors = frame.LocalColors();
  const int32_t width = frame.Width();
  ForEachRow(frame, reader, [&](const uint8_t* source, uint8_t* pixels) {
    for (int32_t x = 0; x < width; ++x, source += 3) {
      const uint32_t color = source[0] | source[1] << 8 | uint32_t(source[2]) << 16;
      int hit = -1;
      for (int n = 0, slot = last; n < kRingSize && ring[slot].index >= 0;
           ++n, slot = (slot + kRingSize - 1) % kRingSize)
        if (ring[slot].color == color) {
          hit = slot;
          break;
        }
      if (hit >= 0) {
        pixels[x] = static_cast<uint8_t>(ring[hit].index);
        last = hit;
        continue;
      }
      const int index = colors.AppendColorOnce(RGB(source[2], source[1], source[0]));
      pixels[x] = static_cast<uint8_t>(index);
      last = (last + 1) % kRingSize;
      ring[last] = {color, index};
    }
  });
}

}  // namespace velto
