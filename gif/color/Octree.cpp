/*
 * Builds a colour palette from a picture by octree quantisation. Feed sends each 24-bit pixel to
 * InsertColor, which goes down one level per bit, most significant first, and adds the pixel's
 * count and components to a leaf at depth_. AddColor then calls FoldOnce until leafTotal_ is
 * within maxLeaves_ again. Each non-leaf node stays in the reducible_ list of its level until it
 * is folded, and folding takes the deepest level first. ReadLeaves gives one mean colour per leaf,
 * and CreateOctreePalette puts these after any system colours in a new palette.
 */
#include "gif/color/Octree.h"

#include <algorithm>
#include <vector>

#include "gif/coding/GIFErrors.h"

namespace velto {

namespace {

// Depth first in child order 0..7. count is the next slot and, at the end, the number of leaves;
// this fits in 256 because each AddColor leaves leafTotal_ at maxLeaves_ or below.
void ReadLeaves(const TOctreeNode& node, std::array<RGBQuad, 256>& quads, int32_t& count) {
  if (node.Leaf) {
    RGBQuad& quad = quads[count++];
    quad = RGBQuad{};
    if (node.PixelTotal != 0) {
      quad.rgbRed = static_cast<uint8_t>(node.RedTotal / node.PixelTotal);
      quad.rgbGreen = static_cast<uint8_t>(node.GreenTotal / node.PixelTotal);
      quad.rgbBlue = static_cast<uint8_t>(node.BlueTotal / node.PixelTotal);
    }
    return;
  }
  for (const auto& child : node.Children)
    if (child) ReadLeaves(*child, quads, count);
}

}  // namespace

TColorQuantizer::TColorQuantizer(int32_t MaxColors, int32_t ColorBits)
    : maxLeaves_(std::clamp(MaxColors, 1, 256)), depth_(std::clamp(ColorBits, 1, kMaxDepth)) {}

TColorQuantizer::~TColorQuantizer() = default;

void TColorQuantizer::Feed(TDIBReader& reader) {
  if (reader.PixelFormat() != pf24bit) RaiseGIFError(gifmsg::kUnsupportedPixelFormat);
  const int width = reader.Bitmap().Width();
  const int height = reader.Bitmap().Height();
  for (int y = 0; y < height; ++y) {
    const uint8_t* pixel = reader.RowAt(y);
    // Rows are blue-green-red, so the three bytes are passed in reverse.
    for (int x = 0; x < width; ++x, pixel += 3) AddColor(pixel[2], pixel[1], pixel[0]);
  }
}

void TColorQuantizer::AddColor(uint8_t red, uint8_t green, uint8_t blue) {
  InsertColor(red, green, blue);
  while (leafTotal_ > maxLeaves_) FoldOnce();
}

void TColorQuantizer::InsertColor(uint8_t red, uint8_t green, uint8_t blue) {
  std::unique_ptr<TOctreeNode>* slot = &root_;
  for (int level = 0;; ++level) {
    if (!*slot) {
      *slot = std::make_unique<TOctreeNode>();
      TOctreeNode& created = **slot;
      // A node made at depth_ is a leaf and never joins a reducible list; a node made higher up is
      // pushed at the head of its level's list.
      if (level == depth_) {
        created.Leaf = true;
        ++leafTotal_;
      } else {
        created.NextReducible = reducible_[level];
        reducible_[level] = &created;
      }
    }
    TOctreeNode& node = **slot;
    if (node.Leaf) {
      ++node.PixelTotal;
      node.RedTotal += red;
      node.GreenTotal += green;
      node.BlueTotal += blue;
      return;
    }
    // One bit of each component picks the child. At level 0, red 200, green 100 and blue 50 have
    // top bits 1, 0 and 0, giving index 4.
    const int mask = 0x80 >> level;
    const int index = ((red & mask) ? 4 : 0) | ((green & mask) ? 2 : 0) | ((blue & mask) ? 1 : 0);
    slot = &node.Children[index];
  }
}

void TColorQuantizer::FoldOnce() {
  // The deepest level with a node left. Level 0 needs no test: while any node is not a leaf, the
  // root is not one either and is still in its list.
  int level = depth_ - 1;
  while (level > 0 && !reducible_[level]) --level;
  TOctreeNode& node = *reducible_[level];
  reducible_[level] = node.NextReducible;

  int64_t red = 0, green = 0, blue = 0;
  int32_t children = 0;
  for (auto& child : node.Children) {
    if (!child) continue;
    red += child->RedTotal;
    green += child->GreenTotal;
    blue += child->BlueTotal;
    node.PixelTotal += child->PixelTotal;
    child.reset();
    ++children;
  }
  node.Leaf = true;
  node.RedTotal = red;
  node.GreenTotal = green;
  node.BlueTotal = blue;
  // The node's children are all leaves, since no deeper list still holds a node, and they become
  // one leaf. Folding three children takes leafTotal_ down by two.
  leafTotal_ -= children - 1;
}

int32_t TColorQuantizer::ReadPalette(std::array<RGBQuad, 256>& Quads) const {
  int32_t count = 0;
  if (root_) ReadLeaves(*root_, Quads, count);
  return count;
}

HPALETTE CreateOctreePalette(TDIBReader& reader, int32_t Colors, int32_t Depth, bool WithSystemColors) {
  const int32_t colors = std::clamp(Colors, 1, 256);
  std::vector<TPaletteEntry> entries(static_cast<size_t>(colors));
  int32_t first = 0;
  int32_t optimised = colors;
  if (WithSystemColors) {
    // The 20 default colours keep the places the system gives them, at both ends.
    entries.resize(256);
    GetPaletteEntries(DefaultPalette(), 0, 10, &entries[0]);
    GetPaletteEntries(DefaultPalette(), 10, 10, &entries[246]);
    first = 10;
    optimised = 236;
  }

  std::array<RGBQuad, 256> quads{};  // black where the tree has no leaf
  {
    TColorQuantizer quantizer(optimised, Depth);
    quantizer.Feed(reader);
    quantizer.ReadPalette(quads);
  }
  // With system colours, i maps to entries 10..245. No leaf exists past optimised, because the
  // quantizer was capped at that count.
  for (int32_t i = 0; i < optimised; ++i) entries[first + i] = {quads[i].rgbRed, quads[i].rgbGreen, quads[i].rgbBlue, 0};
  return CreatePalette(std::move(entries));
}

}  // namespace velto
