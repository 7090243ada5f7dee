#pragma once
// Octree colour quantisation: a tree over the bits of red, green and blue, most significant bit at
// the top, whose deepest nodes are folded into their parents whenever there are more leaves than
// palette entries. The palette comes out in tree order, not by frequency.

#include <array>
#include <cstdint>
#include <memory>

#include "gif/dib/DIBReader.h"
#include "platform/bmp/Dib.h"
#include "platform/graphics/Palette.h"

namespace velto {

class TOctreeNode {
 public:
  bool Leaf = false;
  // 64-bit so that the sums of a large picture of one colour cannot wrap.
  int64_t PixelTotal = 0;
  int64_t RedTotal = 0;
  int64_t GreenTotal = 0;
  int64_t BlueTotal = 0;
  TOctreeNode* NextReducible = nullptr;  // in the list of this node's level, not owned
  // Index red bit x 4 + green bit x 2 + blue bit. An array destroys from the last element to the
  // first, so children go from 7 down to 0.
  std::array<std::unique_ptr<TOctreeNode>, 8> Children;
};

class TColorQuantizer {
 public:
  static constexpr int32_t kMaxDepth = 8;

  // MaxColors is clamped to 1..256 (at least one leaf always remains, and the palette read out has
  // 256 entries at most); ColorBits, the tree depth, to 1..8 (the bits of a component).
  TColorQuantizer(int32_t MaxColors, int32_t ColorBits);
  ~TColorQuantizer();
  TColorQuantizer(const TColorQuantizer&) = delete;
  TColorQuantizer& operator=(const TColorQuantizer&) = delete;

  // Every pixel of a 24-bit reader, rows from the top, each followed by as many folds as needed.
  // Any other pixel format raises "未支持的象素格式".
  void Feed(TDIBReader& reader);
  // One pixel, then as many folds as needed.
  void AddColor(uint8_t red, uint8_t green, uint8_t blue);

  // One entry per leaf from entry 0 on, in tree order: the truncated mean colour of its pixels
  // (black for a leaf without any). Later entries are left as they are. Returns the leaf count.
  int32_t ReadPalette(std::array<RGBQuad, 256>& Quads) const;

  int32_t LeafTotal() const { return leafTotal_; }
  int32_t MaxLeaves() const { return maxLeaves_; }
  int32_t Depth() const { return depth_; }

 private:
  void InsertColor(uint8_t red, uint8_t green, uint8_t blue);
  void FoldOnce();

  std::unique_ptr<TOctreeNode> root_;
  int32_t leafTotal_ = 0;
  // Heads of one list per level of the non-leaf nodes not folded yet, newest first.
  std::array<TOctreeNode*, kMaxDepth> reducible_{};
  int32_t maxLeaves_;
  int32_t depth_;  // nodes at this level are leaves
};

// A palette of Colors entries (clamped to 1..256) built from the reader's pixels with a tree of the
// given depth. With system colours the palette has 256 entries: the platform's 20 default colours
// at 0..9 and 246..255 and 236 optimised ones between. Entries for which the picture has too few
// colours are black.
HPALETTE CreateOctreePalette(TDIBReader& reader, int32_t Colors, int32_t Depth, bool WithSystemColors);

}  // namespace velto
