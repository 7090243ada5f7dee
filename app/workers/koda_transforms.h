#pragma once
// What a command does to each composed picture of an animation that it writes again: the grade's
// resampler, or a quarter turn. Colours and coverage go through the same steps, so that an output
// pixel's coverage says how much of it the source's frames cover.

#include <cstdint>
#include <memory>
#include <vector>

#include "app/workers/koda.h"
#include "app/workers/koda_support.h"
#include "platform/bmp/Dib.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Types.h"

namespace velto {

class TFrameComposer;

namespace koda {

// A picture of the output's size: colours already multiplied by coverage (24 bits), and the
// coverage (8 bits, 255 all covered), or none when every pixel is covered.
struct CoveredPicture {
  const TBitmap* colours = nullptr;
  const Dib* coverage = nullptr;
};

class PictureTransform {
 public:
  virtual ~PictureTransform() = default;

  ScaledDimensions OutputSize() const { return output_; }
  // The composer's present picture, transformed: exact inside area, a rectangle of the output,
  // and elsewhere as earlier calls left it, so that a frame costs in proportion to what it
  // changes. Valid until the next call.
  CoveredPicture Apply(TFrameComposer& composer, const TRect& area);
  // The smallest rectangle holding every output pixel that depends on a pixel of area, a
  // rectangle of the source screen: what may change when that area changes.
  virtual TRect Footprint(const TRect& area) const = 0;
  // What making area of the output costs: its pixels and the source pixels read for them.
  virtual uint64_t Work(const TRect& area) const = 0;

 protected:
  explicit PictureTransform(ScaledDimensions output) : output_(output) {}
  virtual const TBitmap& Colours(TBitmap& source, const TRect& area) = 0;
  virtual const Dib& Coverage(const Dib& source, const TRect& area) = 0;
  // Cuts another transform's pictures.
  friend class OutputPartOf;

 private:
  ScaledDimensions output_;
};

// source resized to target by the grade's resampler: Stretch with Lanczos3 for the quality grade,
// the canvas's stretch (nearest neighbour) for the fast one.
std::unique_ptr<PictureTransform> ResizeTransform(ScaledDimensions source, ScaledDimensions target, Grade grade);
// What whole makes, cut to the part of it a size that fills and crops keeps (geometry.output, at
// geometry.left and geometry.top of whole's output).
std::unique_ptr<PictureTransform> OutputPartTransform(std::unique_ptr<PictureTransform> whole,
                                                      const SizeGeometry& geometry);
// source turned by angle degrees (a multiple of 90), counter-clockwise, as RotateBitmap turns it.
std::unique_ptr<PictureTransform> TurnTransform(ScaledDimensions source, int angle);

}  // namespace koda
}  // namespace velto
