#pragma once
// Reading and writing Dib pixels as blue-green-red colours, whatever their storage.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/bmp/Dib.h"

namespace velto {

// Nearest entry of a colour table by squared distance (the lowest index among equals), with a
// cache of the colours already asked for.
class NearestColorIndex {
 public:
  explicit NearestColorIndex(const std::vector<RGBQuad>& table) : table_(table) {}
  uint8_t operator()(uint8_t blue, uint8_t green, uint8_t red);

 private:
  const std::vector<RGBQuad>& table_;
  std::unordered_map<uint32_t, uint8_t> cache_;
};

// Expands pixels [x0, x0 + count) of row y into 3 bytes each (blue, green, red).
void ReadPixelsBgr(const Dib& dib, int32_t y, int32_t x0, int32_t count, uint8_t* bgr);

// A Bgra32 picture with straight alpha over white, as Bgr24, rounded: what a viewer shows of a
// transparent pixel.
Dib OverWhite(const Dib& rgba);

// Stores one colour at (x, y); indexed formats take the nearest table entry.
class PixelWriter {
 public:
  explicit PixelWriter(Dib& dib) : dib_(dib), nearest_(dib.colorTable) {}
  void Put(uint8_t* row, int32_t x, const uint8_t* bgr);

 private:
  Dib& dib_;
  NearestColorIndex nearest_;
};

// The colour table a new indexed bitmap of this format starts with.
std::vector<RGBQuad> DefaultColorTable(DibFormat format);

// The same picture in another storage format; table gives the target's colour table (the
// default one of its format when empty) and is ignored for formats without one.
Dib ConvertDib(const Dib& source, DibFormat format, std::vector<RGBQuad> table = {});

}  // namespace velto
