#include "app/workers/koda_transforms.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "gif/render/FrameComposer.h"
#include "platform/core/Memory.h"
#include "platform/graphics/StretchBlt.h"
#include "resample/Contributors.h"
#include "resample/ReferenceByte.h"
#include "resample/resample.h"

namespace velto::koda {

CoveredPicture PictureTransform::Apply(TFrameComposer& composer, const TRect& area) {
  CoveredPicture picture{&Colours(composer.Picture(), area), nullptr};
  if (!composer.FullyCovered()) picture.coverage = &Coverage(composer.Coverage(), area);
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

// The source indices that output indices from..to-1 are made from, as [first, last + 1).
std::pair<int, int> Sources(const AxisSpans& spans, int from, int to) {
  int first = 0, last = -1;
  for (int i = from; i < to; ++i) {
    const auto [low, high] = spans[static_cast<size_t>(i)];
    if (low > high) continue;
    first = last < 0 ? low : std::min(first, low);
    last = std::max(last, high);
  }
  return {first, last + 1};
}

uint64_t Pixels(const TRect& area) {
  return area.IsEmpty() ? 0 : static_cast<uint64_t>(area.Width()) * static_cast<uint64_t>(area.Height());
}

uint64_t Pixels(ScaledDimensions size) {
  return static_cast<uint64_t>(size.width) * static_cast<uint64_t>(size.height);
}

// A 24-bit bitmap of the given size, whose pixels are written straight into its image.
std::unique_ptr<TBitmap> PictureBitmap(ScaledDimensions size) {
  std::unique_ptr<TBitmap> bitmap = NewBitmap(size);
  bitmap->SetPixelFormat(pf24bit);
  return bitmap;
}

// ---- Quality grade

ContributorLists Lanczos3Lists(int target, int source) {
  const FilterEntry& filter = FilterTable[kLanczos3FilterIndex];
  return ContributorLists(AxisScale(target, source), target, source, filter.Kernel, filter.Support);
}

// The source indices each output index takes, from the resampler's own contributor lists.
AxisSpans ResamplerSpans(const ContributorLists& lists) {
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

// A small area is filtered on its own, by the resampler's reference passes restricted to it:
// the same bytes as Stretch, each channel of each pixel added up in the same order. Those
// passes take many times longer per pixel than Stretch's vector passes over all cores, so an
// area whose work comes within this factor of the whole picture's is resized whole instead.
constexpr uint64_t kAreaPassSlowdown = 16;

class QualityResize final : public PictureTransform {
 public:
  QualityResize(ScaledDimensions source, ScaledDimensions target)
      : PictureTransform(target),
        source_(source),
        columnLists_(Lanczos3Lists(target.width, source.width)),
        rowLists_(Lanczos3Lists(target.height, source.height)),
        columns_(ResamplerSpans(columnLists_)),
        rows_(ResamplerSpans(rowLists_)),
        colours_(PictureBitmap(target)),
        work_(NewBitmap(target)),
        coverage_(CoverageRaster(target.width, target.height)) {}

  TRect Footprint(const TRect& area) const override { return ReachOf(columns_, rows_, area); }
  uint64_t Work(const TRect& area) const override {
    if (area.IsEmpty()) return 0;
    const auto [left, right] = Sources(columns_, area.left, area.right);
    const auto [top, bottom] = Sources(rows_, area.top, area.bottom);
    return Pixels(area) + Pixels(Rect(left, top, right, bottom));
  }

 protected:
  const TBitmap& Colours(TBitmap& source, const TRect& area) override {
    if (Whole(area)) StretchWithFilter(source, *colours_, kLanczos3FilterIndex);
    else FilterArea(source.Image(), colours_->Image(), area, 3);
    return *colours_;
  }
  const Dib& Coverage(const Dib& source, const TRect& area) override {
    if (!Whole(area)) {
      FilterArea(source, coverage_, area, 1);
      return coverage_;
    }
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
  bool Whole(const TRect& area) const {
    return kAreaPassSlowdown * Work(area) >= Pixels(source_) + Pixels(OutputSize());
  }

  // The output pixels of area, channels bytes each: the horizontal pass over the source rows
  // they take, into a raster of the output's width and the source's height, then the vertical
  // pass. Contributors name source rows and columns, so both rasters are indexed as a whole.
  void FilterArea(const Dib& source, Dib& target, const TRect& area, int channels) {
    const size_t stride = static_cast<size_t>(OutputSize().width) * static_cast<size_t>(channels);
    const size_t size = CheckedAllocationSize(stride, static_cast<uint64_t>(source_.height));
    if (passed_.size() < size) passed_.resize(size);
    const auto [top, bottom] = Sources(rows_, area.top, area.bottom);
    for (int y = top; y < bottom; ++y) {
      const uint8_t* in = source.Row(y);
      uint8_t* out = passed_.data() + static_cast<size_t>(y) * stride;
      for (int x = area.left; x < area.right; ++x) {
        const ContributorList list = columnLists_.List(x);
        for (int c = 0; c < channels; ++c)
          out[x * channels + c] = ReferenceByte(list.data(), list.data() + list.size(), in + c, channels);
      }
    }
    for (int y = area.top; y < area.bottom; ++y) {
      const ContributorList list = rowLists_.List(y);
      uint8_t* out = target.Row(y);
      for (int x = area.left; x < area.right; ++x)
        for (int c = 0; c < channels; ++c)
          out[x * channels + c] = ReferenceByte(list.data(), list.data() + list.size(),
                                                passed_.data() + x * channels + c, static_cast<ptrdiff_t>(stride));
    }
  }

  ScaledDimensions source_;
  ContributorLists columnLists_, rowLists_;
  AxisSpans columns_, rows_;
  std::unique_ptr<TBitmap> colours_;
  std::unique_ptr<TBitmap> work_;  // the coverage resampled whole, in three equal channels
  std::vector<uint8_t> passed_;    // the horizontal pass of an area's source rows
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
        colours_(PictureBitmap(target)),
        coverage_(CoverageRaster(target.width, target.height)) {}

  TRect Footprint(const TRect& area) const override { return ReachOf(columns_, rows_, area); }
  uint64_t Work(const TRect& area) const override { return 2 * Pixels(area); }

 protected:
  const TBitmap& Colours(TBitmap& source, const TRect& area) override {
    SampleArea(source.Image(), colours_->Image(), area, 3);
    return *colours_;
  }
  const Dib& Coverage(const Dib& source, const TRect& area) override {
    SampleArea(source, coverage_, area, 1);
    return coverage_;
  }

 private:
  // Each output pixel of area is the source pixel the stretch takes for it.
  void SampleArea(const Dib& source, Dib& target, const TRect& area, size_t pixelBytes) const {
    for (int y = area.top; y < area.bottom; ++y) {
      const uint8_t* from = source.Row(rows_[static_cast<size_t>(y)].first);
      uint8_t* to = target.Row(y);
      for (int x = area.left; x < area.right; ++x)
        std::memcpy(to + pixelBytes * x, from + pixelBytes * columns_[static_cast<size_t>(x)].first, pixelBytes);
    }
  }

  AxisSpans columns_, rows_;
  std::unique_ptr<TBitmap> colours_;
  Dib coverage_;
};

// ---- Quarter turns

// Where pixel (x, y) of a picture of the given size goes when it is turned by angle.
// Counter-clockwise by 90, the top row becomes the left column read upwards; by 270, the right
// column read downwards.
TPoint Turned(int angle, ScaledDimensions size, int x, int y) {
  const int w = size.width, h = size.height;
  switch (angle) {
    case 90: return {y, w - 1 - x};
    case 180: return {w - 1 - x, h - 1 - y};
    case 270: return {h - 1 - y, x};
    default: return {x, y};
  }
}

class QuarterTurn final : public PictureTransform {
 public:
  QuarterTurn(ScaledDimensions source, int angle)
      : PictureTransform(angle % 180 ? ScaledDimensions{source.height, source.width} : source),
        source_(source),
        angle_(angle),
        colours_(PictureBitmap(OutputSize())),
        coverage_(CoverageRaster(OutputSize().width, OutputSize().height)) {}

  TRect Footprint(const TRect& area) const override {
    if (area.IsEmpty()) return TRect{};
    const TPoint a = Turned(angle_, source_, area.left, area.top);
    const TPoint b = Turned(angle_, source_, area.right - 1, area.bottom - 1);
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1);
  }
  uint64_t Work(const TRect& area) const override { return 2 * Pixels(area); }

 protected:
  const TBitmap& Colours(TBitmap& source, const TRect& area) override {
    TurnArea(source.Image(), colours_->Image(), area, 3);
    return *colours_;
  }
  const Dib& Coverage(const Dib& source, const TRect& area) override {
    TurnArea(source, coverage_, area, 1);
    return coverage_;
  }

 private:
  // Each output pixel of area from the source pixel that the turn takes there: the output turned
  // back by the rest of a full turn.
  void TurnArea(const Dib& source, Dib& target, const TRect& area, size_t pixelBytes) const {
    const int back = (360 - angle_) % 360;
    for (int y = area.top; y < area.bottom; ++y) {
      uint8_t* to = target.Row(y);
      for (int x = area.left; x < area.right; ++x) {
        const TPoint p = Turned(back, OutputSize(), x, y);
        std::memcpy(to + pixelBytes * x, source.Row(p.y) + pixelBytes * p.x, pixelBytes);
      }
    }
  }

  ScaledDimensions source_;
  int angle_;  // 0, 90, 180 or 270
  std::unique_ptr<TBitmap> colours_;
  Dib coverage_;
};

}  // namespace

// ---- The part a size that fills and crops keeps

class OutputPartOf final : public PictureTransform {
 public:
  OutputPartOf(std::unique_ptr<PictureTransform> whole, const SizeGeometry& geometry)
      : PictureTransform(geometry.output),
        whole_(std::move(whole)),
        geometry_(geometry),
        colours_(PictureBitmap(geometry.output)),
        coverage_(CoverageRaster(geometry.output.width, geometry.output.height)) {}

  TRect Footprint(const TRect& area) const override {
    const TRect inWhole = whole_->Footprint(area);
    return IntersectRect(Rect(inWhole.left - geometry_.left, inWhole.top - geometry_.top,
                              inWhole.right - geometry_.left, inWhole.bottom - geometry_.top),
                         Rect(0, 0, OutputSize().width, OutputSize().height));
  }
  uint64_t Work(const TRect& area) const override { return whole_->Work(InWhole(area)); }

 protected:
  const TBitmap& Colours(TBitmap& source, const TRect& area) override {
    CopyOutputPart(whole_->Colours(source, InWhole(area)).Image(), geometry_, colours_->Image(), area);
    return *colours_;
  }
  const Dib& Coverage(const Dib& source, const TRect& area) override {
    CopyOutputPart(whole_->Coverage(source, InWhole(area)), geometry_, coverage_, area);
    return coverage_;
  }

 private:
  TRect InWhole(const TRect& area) const {
    return Rect(area.left + geometry_.left, area.top + geometry_.top, area.right + geometry_.left,
                area.bottom + geometry_.top);
  }

  std::unique_ptr<PictureTransform> whole_;
  SizeGeometry geometry_;
  std::unique_ptr<TBitmap> colours_;
  Dib coverage_;
};

std::unique_ptr<PictureTransform> OutputPartTransform(std::unique_ptr<PictureTransform> whole,
                                                      const SizeGeometry& geometry) {
  if (!geometry.Crops()) return whole;
  return std::make_unique<OutputPartOf>(std::move(whole), geometry);
}

std::unique_ptr<PictureTransform> ResizeTransform(ScaledDimensions source, ScaledDimensions target, Grade grade) {
  if (grade == Grade::Quality) return std::make_unique<QualityResize>(source, target);
  return std::make_unique<FastResize>(source, target);
}

std::unique_ptr<PictureTransform> TurnTransform(ScaledDimensions source, int angle) {
  return std::make_unique<QuarterTurn>(source, ((angle % 360) + 360) % 360);
}

}  // namespace velto::koda
