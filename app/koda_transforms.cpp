#include "app/koda_transforms.h"

#include <algorithm>
#include <utility>

#include "gif/render/FrameComposer.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/StretchBlt.h"
#include "resample/Contributors.h"
#include "resample/resample.h"
#include "rotate/FlipReverseRotateLibrary.h"

namespace velto::koda {

CoveredPicture PictureTransform::Apply(TFrameComposer& composer) {
  CoveredPicture picture{&Colours(composer.Picture()), nullptr};
  if (!composer.FullyCovered()) picture.coverage = &Coverage(composer.Coverage());
  return picture;
}

namespace {

// For each output index along one axis, the first and last source index it is made from;
// {1, 0} for an index made from none.
using AxisSpans = std::vector<std::pair<int, int>>;

// The output indices whose span meets source indices from..to-1, as [first, last + 1); empty
// when there are none. Near the edges a resampler reflects, so the spans are not in order.
std::pair<int, int> Reach(const AxisSpans& spans, int from, int to) {
  int first = static_cast<int>(spans.size()), last = -1;
  for (int i = 0; i < static_cast<int>(spans.size()); ++i) {
    const auto [low, high] = spans[static_cast<size_t>(i)];
    if (low <= high && low < to && high >= from) {
      first = std::min(first, i);
      last = i;
    }
  }
  return last < 0 ? std::pair{0, 0} : std::pair{first, last + 1};
}

TRect ReachOf(const AxisSpans& columns, const AxisSpans& rows, const TRect& area) {
  const auto [left, right] = Reach(columns, area.left, area.right);
  const auto [top, bottom] = Reach(rows, area.top, area.bottom);
  return right <= left || bottom <= top ? TRect{} : Rect(left, top, right, bottom);
}

// ---- Quality grade

// The source indices each output index takes, from the resampler's own contributor lists.
AxisSpans ResamplerSpans(int target, int source) {
  const FilterEntry& filter = FilterTable[kLanczos3FilterIndex];
  const ContributorLists lists(AxisScale(target, source), target, source, filter.Kernel, filter.Support);
  AxisSpans spans;
  for (int i = 0; i < lists.Count(); ++i) {
    std::pair<int, int> span{1, 0};
    for (const Contributor& c : lists.List(i))
      span = span.first > span.second ? std::pair{c.Pixel, c.Pixel}
                                       : std::pair{std::min(span.first, c.Pixel), std::max(span.second, c.Pixel)};
    spans.push_back(span);
  }
  return spans;
}

// The coverage as the resampler reads a picture, a strip at a time: the value in every channel.
class CoverageRows final : public RowSource {
 public:
  explicit CoverageRows(const Dib& coverage) : coverage_(coverage) {}
  int Width() const override { return coverage_.width; }
  int Height() const override { return coverage_.height; }
  void ReadRows(uint8_t* rows, ptrdiff_t stride, int count) override {
    for (int i = 0; i < count; ++i, rows += stride) {
      const uint8_t* values = coverage_.Row(next_++);
      for (int x = 0; x < coverage_.width; ++x) rows[3 * x] = rows[3 * x + 1] = rows[3 * x + 2] = values[x];
    }
  }

 private:
  const Dib& coverage_;
  int next_ = 0;
};

class QualityResize final : public PictureTransform {
 public:
  QualityResize(ScaledDimensions source, ScaledDimensions target)
      : PictureTransform(target),
        columns_(ResamplerSpans(target.width, source.width)),
        rows_(ResamplerSpans(target.height, source.height)),
        colours_(NewBitmap(target)),
        work_(NewBitmap(target)),
        coverage_(CoverageRaster(target.width, target.height)) {}

  TRect Footprint(const TRect& area) const override { return ReachOf(columns_, rows_, area); }

 protected:
  const TBitmap& Colours(TBitmap& source) override {
    StretchWithFilter(source, *colours_, kLanczos3FilterIndex);
    return *colours_;
  }
  const Dib& Coverage(const Dib& source) override {
    CoverageRows rows(source);
    StretchWithFilter(rows, *work_, kLanczos3FilterIndex);
    for (int y = 0; y < coverage_.height; ++y) {
      const uint8_t* bgr = work_->ScanLine(y);
      uint8_t* values = coverage_.Row(y);
      for (int x = 0; x < coverage_.width; ++x) values[x] = bgr[3 * x];
    }
    return coverage_;
  }

 private:
  AxisSpans columns_, rows_;
  std::unique_ptr<TBitmap> colours_;
  std::unique_ptr<TBitmap> work_;  // the coverage resampled, in three equal channels
  Dib coverage_;
};

// ---- Fast grade

// The source index each output index takes, asked of the platform's stretch itself: a line of
// pixels holding their own indices, stretched as the canvas stretches the picture.
AxisSpans StretchSpans(int target, int source, bool vertical) {
  Dib line, stretched;
  line.Allocate(vertical ? 1 : source, vertical ? source : 1, DibFormat::Bgr24);
  stretched.Allocate(vertical ? 1 : target, vertical ? target : 1, DibFormat::Bgr24);
  const auto pixel = [vertical](Dib& dib, int i) { return vertical ? dib.Row(i) : dib.Row(0) + 3 * i; };
  for (int i = 0; i < source; ++i) {
    uint8_t* p = pixel(line, i);
    p[0] = static_cast<uint8_t>(i), p[1] = static_cast<uint8_t>(i >> 8), p[2] = static_cast<uint8_t>(i >> 16);
  }
  StretchBlt(stretched, Rect(0, 0, stretched.width, stretched.height), line, Rect(0, 0, line.width, line.height));
  AxisSpans spans;
  for (int i = 0; i < target; ++i) {
    const uint8_t* p = pixel(stretched, i);
    const int index = p[0] | (p[1] << 8) | (p[2] << 16);
    spans.push_back({index, index});
  }
  return spans;
}

class FastResize final : public PictureTransform {
 public:
  FastResize(ScaledDimensions source, ScaledDimensions target)
      : PictureTransform(target),
        columns_(StretchSpans(target.width, source.width, false)),
        rows_(StretchSpans(target.height, source.height, true)),
        colours_(NewBitmap(target)),
        coverage_(CoverageRaster(target.width, target.height)) {}

  TRect Footprint(const TRect& area) const override { return ReachOf(columns_, rows_, area); }

 protected:
  const TBitmap& Colours(TBitmap& source) override {
    colours_->Canvas().StretchDraw(colours_->Canvas().ClipRect(), source);
    return *colours_;
  }
  const Dib& Coverage(const Dib& source) override {
    StretchBlt(coverage_, Rect(0, 0, coverage_.width, coverage_.height), source,
               Rect(0, 0, source.width, source.height));
    return coverage_;
  }

 private:
  AxisSpans columns_, rows_;
  std::unique_ptr<TBitmap> colours_;
  Dib coverage_;
};

// ---- Quarter turns

class QuarterTurn final : public PictureTransform {
 public:
  QuarterTurn(ScaledDimensions source, int angle)
      : PictureTransform(angle % 180 ? ScaledDimensions{source.height, source.width} : source),
        source_(source),
        angle_(angle),
        coverage_(CoverageRaster(OutputSize().width, OutputSize().height)) {}

  TRect Footprint(const TRect& area) const override {
    if (area.IsEmpty()) return TRect{};
    const TPoint a = Turned(area.left, area.top), b = Turned(area.right - 1, area.bottom - 1);
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1);
  }

 protected:
  const TBitmap& Colours(TBitmap& source) override {
    turned_ = RotateBitmap(angle_, source);
    return *turned_;
  }
  const Dib& Coverage(const Dib& source) override {
    for (int y = 0; y < source.height; ++y) {
      const uint8_t* values = source.Row(y);
      for (int x = 0; x < source.width; ++x) {
        const TPoint p = Turned(x, y);
        coverage_.Row(p.y)[p.x] = values[x];
      }
    }
    return coverage_;
  }

 private:
  // Where source pixel (x, y) goes. Counter-clockwise by 90, the top row becomes the left column
  // read upwards; by 270, the right column read downwards.
  TPoint Turned(int x, int y) const {
    const int w = source_.width, h = source_.height;
    switch (angle_) {
      case 90: return {y, w - 1 - x};
      case 180: return {w - 1 - x, h - 1 - y};
      case 270: return {h - 1 - y, x};
      default: return {x, y};
    }
  }

  ScaledDimensions source_;
  int angle_;  // 0, 90, 180 or 270
  std::unique_ptr<TBitmap> turned_;
  Dib coverage_;
};

}  // namespace

std::unique_ptr<PictureTransform> ResizeTransform(ScaledDimensions source, ScaledDimensions target, Grade grade) {
  if (grade == Grade::Quality) return std::make_unique<QualityResize>(source, target);
  return std::make_unique<FastResize>(source, target);
}

std::unique_ptr<PictureTransform> TurnTransform(ScaledDimensions source, int angle) {
  return std::make_unique<QuarterTurn>(source, ((angle % 360) + 360) % 360);
}

}  // namespace velto::koda
