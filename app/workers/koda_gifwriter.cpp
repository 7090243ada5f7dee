#include "app/workers/koda_gifwriter.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "gif/GIFAppExtensions.h"
#include "gif/GIFControlExtension.h"
#include "gif/GIFHeader.h"
#include "gif/GIFImage.h"
#include "gif/GIFSubImage.h"
#include "gif/color/Octree.h"
#include "gif/convert/ReduceToPalette.h"
#include "gif/dib/DIBReader.h"
#include "gif/render/FrameComposer.h"
#include "gif/render/PainterSurface.h"

namespace velto::koda {

namespace {

constexpr int32_t kPaletteColors = 256;
constexpr int32_t kOctreeDepth = 8;

bool HalfCovered(uint8_t coverage) { return 2 * coverage >= kCovered; }

// Gives every transparent pixel the colour of an opaque one near it in its row, or of the
// nearest row that has one. Its own colour is never shown, but the palette is built from it and
// a diffusing ditherer passes its error on to the opaque neighbours: a colour of theirs adds no
// colour and no error that they do not make themselves.
void FillTransparent(TBitmap& region, const std::vector<uint8_t>& transparent) {
  const int width = region.Width(), height = region.Height();
  std::vector<bool> rowFilled(static_cast<size_t>(height), false);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = region.ScanLine(y);
    const uint8_t* marks = &transparent[static_cast<size_t>(y) * width];
    int lastOpaque = -1;
    for (int x = 0; x < width; ++x) {
      if (!marks[x]) lastOpaque = x;
      else if (lastOpaque >= 0) std::memcpy(row + 3 * x, row + 3 * lastOpaque, 3);
    }
    if (lastOpaque < 0) continue;
    const int firstOpaque = static_cast<int>(std::find(marks, marks + width, 0) - marks);
    for (int x = 0; x < firstOpaque; ++x) std::memcpy(row + 3 * x, row + 3 * firstOpaque, 3);
    rowFilled[static_cast<size_t>(y)] = true;
  }
  const auto filled = std::find(rowFilled.begin(), rowFilled.end(), true);
  if (filled == rowFilled.end()) return;  // nothing opaque: the colours do not matter
  int source = static_cast<int>(filled - rowFilled.begin());
  for (int y = 0; y < height; ++y) {
    if (rowFilled[static_cast<size_t>(y)]) source = y;
    else std::memcpy(region.ScanLine(y), region.ScanLine(source), 3 * static_cast<size_t>(width));
  }
}

// The region as an 8-bit bitmap whose colour table is the frame's: the cube mapped to the
// nearest colour, as every GIF the program writes; or the region's own octree palette mapped
// with Floyd-Steinberg diffusion, one entry short when the last one must mark transparency.
std::unique_ptr<TBitmap> Reduce(TBitmap& region, bool adaptivePalette, bool keepLastEntry) {
  if (!adaptivePalette) return ReduceToPalette(region, rdWebCube, dkNearest, 8, nullptr);
  TDIBReader reader(region, pf24bit);
  const int32_t colours = keepLastEntry ? kPaletteColors - 1 : kPaletteColors;
  HPALETTE palette = CreateOctreePalette(reader, colours, kOctreeDepth, false);
  std::unique_ptr<TBitmap> reduced = ReduceToPalette(region, rdGiven, dkFloydSteinberg, 8, palette);
  DeleteObject(palette);
  return reduced;
}

}  // namespace

FramePicture TakeFramePicture(const CoveredPicture& picture, const Dib& shown, const TRect& area,
                              const FrameControl& control) {
  const int width = area.Width(), height = area.Height();
  FramePicture frame{area, std::make_unique<TBitmap>(), std::vector<uint8_t>(size_t(width) * size_t(height)), false,
                     control};
  TBitmap& region = *frame.colours;
  region.SetPixelFormat(pf24bit);
  region.SetSize(width, height);
  const Dib& colours = picture.colours->Image();
  for (int y = 0; y < height; ++y) {
    const uint8_t* from = colours.Row(area.top + y) + 3 * size_t(area.left);
    uint8_t* to = region.ScanLine(y);
    if (!picture.coverage) {
      std::memcpy(to, from, 3 * size_t(width));
      continue;
    }
    // A colour multiplied by a coverage below one is divided by it again; a pixel covered less
    // than half is transparent, its colour left for FillTransparent, unless a decoder shows it
    // opaque already. Ringing of the resampler can take a pixel next to an opaque one under one
    // half while nothing was uncovered there.
    const uint8_t* coverage = picture.coverage->Row(area.top + y) + area.left;
    const uint8_t* opaque = shown.Row(area.top + y) + area.left;
    for (int x = 0; x < width; ++x) {
      const int a = coverage[x];
      if (!HalfCovered(static_cast<uint8_t>(a)) && opaque[x] == kUncovered) {
        frame.transparent[size_t(y) * size_t(width) + size_t(x)] = 1;
        frame.anyTransparent = true;
        continue;
      }
      const int divisor = std::max(a, 1);
      for (int c = 0; c < 3; ++c)
        to[3 * x + c] = a == kCovered ? from[3 * x + c]
                                      : static_cast<uint8_t>(std::min(255, (from[3 * x + c] * 255 + a / 2) / divisor));
    }
  }
  return frame;
}

std::vector<uint8_t> EncodeFrame(FramePicture& picture, ScaledDimensions screen, bool adaptivePalette,
                                 std::optional<uint16_t> loopCount, bool first) {
  TBitmap& region = *picture.colours;
  if (picture.anyTransparent) FillTransparent(region, picture.transparent);
  const std::unique_ptr<TBitmap> reduced = Reduce(region, adaptivePalette, picture.anyTransparent);

  TGIFImage image;  // the screen the frame lies on
  image.SetWidth(screen.width);
  image.SetHeight(screen.height);
  auto owned = std::make_unique<TGIFSubImage>(&image);
  TGIFSubImage& frame = *owned;
  frame.Assign(reduced.get());
  frame.SetPlacement(picture.area.left, picture.area.top, picture.area.Width(), picture.area.Height());
  if (picture.anyTransparent) {
    uint8_t* pixels = frame.PixelBuffer();
    for (size_t i = 0; i < picture.transparent.size(); ++i)
      if (picture.transparent[i]) pixels[i] = kTransparentIndex;
  }
  if (first && loopCount) {
    auto loop = std::make_unique<TGIFAppExtNSLoop>(frame);
    loop->RepeatCount = *loopCount;
    frame.ExtensionBlocks().Append(std::move(loop));
  }
  auto control = std::make_unique<TGIFGraphicControlExtension>(frame);
  control->SetFrameDelay(picture.control.delay);
  control->SetDisposalMethod(picture.control.disposal);
  control->SetUserInputFlag(picture.control.userInput);
  if (picture.anyTransparent) {
    control->SetTransparentEntry(kTransparentIndex);
    control->SetTransparentFlag(true);
  }
  frame.ExtensionBlocks().Append(std::move(control));
  image.AddFrame(std::move(owned));

  TMemoryStream bytes;
  // The header describes the tables of the image's frames: every frame's is as this one's.
  if (first) image.ScreenHeader().SaveToStream(bytes);
  frame.SaveToStream(bytes);
  return bytes.TakeBytes();
}

ShownPixels::ShownPixels(ScaledDimensions screen) : shown_(CoverageRaster(screen.width, screen.height)) {}

const Dib& ShownPixels::Before(const TRect& area, int disposal) {
  for (int y = area_.top; y < area_.bottom; ++y) {
    uint8_t* row = shown_.Row(y) + area_.left;
    if (disposal_ == kDisposeBackground) std::memset(row, kUncovered, static_cast<size_t>(area_.Width()));
    else if (disposal_ == kDisposePrevious)
      std::memcpy(row, saved_.Row(y - area_.top), static_cast<size_t>(area_.Width()));
  }
  if (disposal == kDisposePrevious) {
    saved_ = CoverageRaster(area.Width(), area.Height());
    for (int y = area.top; y < area.bottom; ++y)
      std::memcpy(saved_.Row(y - area.top), shown_.Row(y) + area.left, static_cast<size_t>(area.Width()));
  }
  area_ = area;
  disposal_ = disposal;
  return shown_;
}

void ShownPixels::Show(const FramePicture& frame) {
  const TRect& area = frame.area;
  for (int y = area.top; y < area.bottom; ++y) {
    uint8_t* row = shown_.Row(y) + area.left;
    const uint8_t* transparent = &frame.transparent[static_cast<size_t>(y - area.top) * area.Width()];
    for (int x = 0; x < area.Width(); ++x)
      if (!transparent[x]) row[x] = kCovered;
  }
}

AnimatedGifWriter::AnimatedGifWriter(TStream& stream, ScaledDimensions screen, bool adaptivePalette,
                                     std::optional<uint16_t> loopCount)
    : stream_(stream),
      screen_(screen),
      adaptivePalette_(adaptivePalette),
      loopCount_(loopCount),
      shown_(screen),
      ahead_(std::max(1u, std::thread::hardware_concurrency())) {}

void AnimatedGifWriter::WriteFrame(const CoveredPicture& picture, const TRect& area, const FrameControl& control) {
  const bool first = framesTaken_++ == 0;
  FramePicture taken = TakeFramePicture(picture, shown_.Before(area, control.disposal), area, control);
  shown_.Show(taken);
  auto encode = [this, first, frame = std::move(taken)]() mutable {
    return EncodeFrame(frame, screen_, adaptivePalette_, loopCount_, first);
  };
  pending_.push_back(std::async(std::launch::async, std::move(encode)));
  while (pending_.size() > ahead_) WriteOldest();
}

void AnimatedGifWriter::WriteOldest() {
  const std::vector<uint8_t> bytes = pending_.front().get();
  pending_.pop_front();
  stream_.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void AnimatedGifWriter::Finish() {
  while (!pending_.empty()) WriteOldest();
  TGIFTrailer(nullptr).SaveToStream(stream_);
}

}  // namespace velto::koda
