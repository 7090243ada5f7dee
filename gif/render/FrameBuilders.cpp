#include "gif/render/FrameBuilders.h"

#include <array>
#include <cstring>
#include <optional>

#include "gif/GIFControlExtension.h"
#include "gif/GIFImage.h"
#include "gif/GIFSubImage.h"
#include "gif/coding/GIFErrors.h"
#include "gif/color/ColorLookup.h"
#include "gif/color/FloydSteinbergDitherer.h"
#include "gif/dib/DIBWriter.h"
#include "gif/render/FrameMask.h"

namespace velto {

namespace {

// Above this many pixels the result is switched to one bit per pixel before it is filled.
constexpr int64_t kLargeFramePixels = 500000;

// What both builders share: the result, its writer, the mask and the progress of the rows.
class TFrameBuild {
 public:
  TFrameBuild(TGIFSubImage& frame, bool maskWanted) : frame_(frame), result_(std::make_unique<TBitmap>()) {
    if (int64_t(frame.Width()) * frame.Height() > kLargeFramePixels) result_->SetPixelFormat(pf1bit);
    writer_.emplace(*result_, pf8bit, frame.Width(), frame.Height(), frame.FramePaletteHandle());
    // A frame marked transparent always has the control block that says so; without one there is
    // no index to mask.
    if (maskWanted && frame.ControlBlock()) {
      transparentIndex_ = frame.ControlBlock()->TransparentEntry();
      mask_.emplace(frame.Width(), frame.Height());
    }
  }

  bool MaskWanted() const { return mask_.has_value(); }
  int TransparentIndex() const { return transparentIndex_; }
  TMaskRows& Mask() { return *mask_; }

  // The writer's row y, after reporting progress on every 32nd row.
  uint8_t* BeginRow(int y) {
    if ((y & 31) == 0)
      if (TGIFImage* image = frame_.ParentImage())
        image->Progress(&frame_, TProgressStage::psRunning, static_cast<uint8_t>(MulDiv(y, 100, frame_.Height())),
                        false, TRect{}, gifmsg::kPainting);
    return writer_->RowAt(y);
  }

  TFrameRendering Finish() {
    TFrameRendering done;
    if (mask_ && mask_->Any()) done.Mask = mask_->ToBitmap();
    writer_->Release();
    done.Bitmap = std::move(result_);
    return done;
  }

 private:
  TGIFSubImage& frame_;
  std::unique_ptr<TBitmap> result_;
  std::optional<TDIBWriter> writer_;  // built on the result, so after it
  std::optional<TMaskRows> mask_;
  int transparentIndex_ = -1;
};

// The frame's colours by index; indices beyond the table are black, as the plain bitmap's
// padded colour table shows them.
std::array<TGIFColor, 256> ColorsByIndex(TGIFSubImage& frame) {
  std::array<TGIFColor, 256> colors{};
  const TGIFColorMap& table = frame.ActiveColors();
  for (int i = 0; i < table.EntryCount(); ++i) colors[i] = table.Entry(i);
  return colors;
}

}  // namespace

TFrameRendering BuildPlainFrameBitmap(TGIFSubImage& frame, bool maskWanted) {
  TFrameBuild build(frame, maskWanted);
  const int width = frame.Width();
  for (int y = 0; y < frame.Height(); ++y) {
    uint8_t* row = build.BeginRow(y);
    const uint8_t* pixels = frame.RowPointer(y);
    std::memcpy(row, pixels, static_cast<size_t>(width));
    if (!build.MaskWanted()) continue;
    for (int x = 0; x < width; ++x)
      if (pixels[x] == build.TransparentIndex()) build.Mask().Set(x, y);
  }
  return build.Finish();
}

uint8_t DitheredFillIndex(uint8_t red, uint8_t green, uint8_t blue) {
  // round(36 red / 51) + round(6 green / 51) + blue div 51 + 1, in integers: 36/51 = 12/17 and
  // 6/51 = 2/17 never give a half, so rounding up at .5 is exact.
  const int value = (24 * red + 17) / 34 + (4 * green + 17) / 34 + blue / 51 + 1;
  return static_cast<uint8_t>(value % 256);
}

TFrameRendering BuildDitheredFrameBitmap(TGIFSubImage& frame, bool maskWanted) {
  TFrameBuild build(frame, maskWanted);
  TNetscapeColorLookup lookup(frame.FramePaletteHandle());
  TFloydSteinbergDitherer ditherer(frame.Width(), lookup);
  const std::array<TGIFColor, 256> colors = ColorsByIndex(frame);
  uint8_t fill = 0;
  if (build.MaskWanted()) {
    const TGIFColor& key = colors[build.TransparentIndex() & 0xFF];
    fill = DitheredFillIndex(key.Red, key.Green, key.Blue);
  }
  const int width = frame.Width();
  uint8_t r, g, b;
  for (int y = 0; y < frame.Height(); ++y) {
    uint8_t* row = build.BeginRow(y);
    const uint8_t* pixels = frame.RowPointer(y);
    if (build.MaskWanted()) std::memset(row, fill, static_cast<size_t>(width));
    for (int x = ditherer.CurrentX(); x >= 0 && x < width; x = ditherer.CurrentX()) {
      const uint8_t index = pixels[x];
      if (build.MaskWanted() && index == build.TransparentIndex()) {
        build.Mask().Set(x, y);
        // The base engine only maps and moves on: the transparent pixel keeps the fill index and
        // hands no error to its neighbours.
        ditherer.TDitherEngine::DitherPixel(0, 0, 0, r, g, b);
        continue;
      }
      const TGIFColor& c = colors[index];
      row[x] = ditherer.DitherPixel(c.Red, c.Green, c.Blue, r, g, b);
    }
    ditherer.EndRow();
  }
  return build.Finish();
}

}  // namespace velto
