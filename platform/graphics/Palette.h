#pragma once
// Logical palettes. A palette object is immutable once created; a handle is shared ownership of
// one, and handles compare by identity as the system's handles do. Deleting a handle is
// resetting it; the object goes when its last holder lets go.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace velto {

struct TPaletteEntry {
  uint8_t peRed = 0;
  uint8_t peGreen = 0;
  uint8_t peBlue = 0;
  uint8_t peFlags = 0;
  friend bool operator==(const TPaletteEntry&, const TPaletteEntry&) = default;
};

inline constexpr uint8_t PC_RESERVED = 1;
inline constexpr uint8_t PC_EXPLICIT = 2;
inline constexpr uint8_t PC_NOCOLLAPSE = 4;

struct TLogPalette {
  uint16_t palVersion = 0x300;
  std::vector<TPaletteEntry> palPalEntry;
};

using HPALETTE = std::shared_ptr<const TLogPalette>;

// A new palette; none when entries is empty (the system refuses an empty palette).
HPALETTE CreatePalette(const TLogPalette& logPalette);
HPALETTE CreatePalette(std::vector<TPaletteEntry> entries);
// A new palette object with the same entries; none for none.
HPALETTE CopyPalette(const HPALETTE& palette);
// Copies up to count entries from index start into out; returns how many were copied, or the
// palette's size when out is null.
int GetPaletteEntries(const HPALETTE& palette, int start, int count, TPaletteEntry* out);
inline void DeleteObject(HPALETTE& palette) { palette.reset(); }

// The stock 20-colour default palette: one shared object, never created by its users.
const HPALETTE& DefaultPalette();
// A new 256-colour halftone palette: the 20 stock colours framing a 6x6x6 cube and a grey ramp.
HPALETTE CreateHalftonePalette();
// A new 16-colour palette: the stock palette's 8 dark colours, silver, grey, and its 6 bright ones.
HPALETTE CreateVgaPalette();

}  // namespace velto
