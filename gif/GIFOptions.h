#pragma once
// The settings of a GIF image that steer painting, conversion from bitmaps and compression.

#include <cstdint>

namespace velto {

// PaintFlags bits.
inline constexpr uint16_t paintThreaded = 0x0001;
inline constexpr uint16_t paintTransparent = 0x0002;
inline constexpr uint16_t paintAnimated = 0x0004;
inline constexpr uint16_t paintRepeat = 0x0008;
inline constexpr uint16_t paintRepeatForever = 0x0010;
inline constexpr uint16_t paintCheckCanvas = 0x0020;
inline constexpr uint16_t paintDirect = 0x0040;
inline constexpr uint16_t paintClearOnRepeat = 0x0080;
inline constexpr uint16_t paintTiled = 0x0100;
inline constexpr uint16_t paintDither = 0x0200;
inline constexpr uint16_t paintDitherIfPaletted = 0x0400;

inline constexpr uint16_t kDefaultPaintFlags =
    paintThreaded | paintTransparent | paintAnimated | paintRepeat | paintDither | paintDitherIfPaletted;

// How a true-colour picture is given a palette.
enum TReductionMethod : uint8_t {
  rdNone,
  rdSystem20,
  rdHalftone,
  rdSystemGray4,
  rdBlackWhite,
  rdGray256,
  rdWebCube,
  rdOctree,
  rdOctreeSystem,
  rdGiven
};

// Which ditherer maps pixels to that palette.
enum TDiffusionKind : uint8_t {
  dkNearest,
  dkFloydSteinberg,
  dkStucki,
  dkSierra,
  dkJaJuNi,
  dkSteveArche,
  dkBurkes
};

// Which encoder writes the image data.
enum TCompressionKind : uint8_t { CompressLZW, CompressRLE };

// This program only ever drives true-colour displays.
inline constexpr bool ScreenIsPaletted = false;

}  // namespace velto
