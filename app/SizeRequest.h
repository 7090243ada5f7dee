#pragma once
// The sizes a resize asks for, as people write them in the size boxes and after velto-resize -s:
//
//   640            the longer side becomes 640 (the width when square)
//   1920x1080      the picture fits inside the box, its proportions kept
//   800x   x600    the width, or the height, becomes 800, or 600
//   50%            both sides scaled by the percentage
//   300^           the shorter side becomes 300
//   1200x1200^     the picture covers the box, and the middle 1200 x 1200 of it is kept
//   300x100!       exactly 300 x 100, the proportions not kept
//   a trailing >   only ever makes smaller: a picture already within the size is passed over
//   1920,1280,640  several sizes, an output of each
//
// Case does not matter, "×" stands for "x" and spaces are ignored. Every side comes out of the
// scale rule of ScaledSize (app/workers/koda.h): rounded half to even, never below 1 pixel.

#include <string>
#include <string_view>
#include <vector>

#include "app/workers/koda.h"

namespace velto {

enum class SizeForm {
  LongerSide,   // 640
  Box,          // 1920x1080
  Width,        // 800x
  Height,       // x600
  Percent,      // 50%
  ShorterSide,  // 300^
  Fill,         // 1200x1200^
  Exact,        // 300x100!
};

struct SizeRequest {
  SizeForm form = SizeForm::LongerSide;
  int length = 0;  // LongerSide and ShorterSide: pixels; Percent: the percentage
  int width = 0;   // Box, Fill, Exact and Width
  int height = 0;  // Box, Fill, Exact and Height
  bool onlySmaller = false;  // the trailing ">"

  // The size written the one way the grammar reads back: "1200x1200^>", "x600", "50%".
  std::string Text() const;
  // The size as a part of a file name, free of characters a shell treats specially:
  // "1200x1200fill", "x600", "50pct", "300short", "640max" for "640>".
  std::string NameTag() const;
  friend bool operator==(const SizeRequest&, const SizeRequest&) = default;
};

// Every size of text, in order, each once (a size written twice is asked for once). Text the
// grammar does not know, and text without a size, raise EConvertError with a message that shows
// the forms.
std::vector<SizeRequest> ParseSizes(std::string_view text);

// The one size of text; a list of several raises as text the grammar does not know does.
SizeRequest ParseSize(std::string_view text);

// The size among the tags NameTag gives, or nothing for any other text.
bool IsSizeNameTag(std::string_view tag);

// What a size makes of a picture of width x height: the size the whole picture is resampled to,
// and the part of it that is written (all of it, but for Fill). A picture without pixels raises
// the worker's error, as ScaledSize does.
struct SizeGeometry {
  ScaledDimensions scaled;
  ScaledDimensions output;
  int left = 0;  // where output lies in scaled: the middle, the odd pixel to the right and below
  int top = 0;
  bool Crops() const { return output.width != scaled.width || output.height != scaled.height; }
};
SizeGeometry GeometryOf(const SizeRequest& size, int width, int height);

// Whether a picture of width x height is already within the size: the size would make neither
// side smaller (for Exact, neither side; for Fill, the covering scale). What a trailing ">" and
// "never enlarge" pass over. A picture without pixels is never within (its worker reports it).
bool WithinSize(const SizeRequest& size, int width, int height);

}  // namespace velto
