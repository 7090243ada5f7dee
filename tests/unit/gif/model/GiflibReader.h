#pragma once
// What Debian's giflib makes of a GIF file: the reference the codec's decoded frames are compared
// with.

#include <cstdint>
#include <string>
#include <vector>

namespace velto::test {

struct GiflibColor {
  uint8_t red, green, blue;
  friend bool operator==(const GiflibColor&, const GiflibColor&) = default;
};

struct GiflibFrame {
  int left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  std::vector<GiflibColor> localColors;
  std::vector<uint8_t> indices;  // width x height, rows top to bottom (giflib de-interlaces)
};

struct GiflibResult {
  bool ok = false;
  std::string error;  // giflib's text when it gave up
  int screenWidth = 0, screenHeight = 0;
  std::vector<GiflibColor> globalColors;
  std::vector<GiflibFrame> frames;  // complete when ok
};

GiflibResult ReadWithGiflib(const std::string& path);

}  // namespace velto::test
