#pragma once
// An animated WebP file made into another, a frame at a time: each frame is composed on the
// canvas, handed to a function that resizes or turns it, and encoded again with its duration;
// the loop count and the background colour are kept.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/PictureCodec.h"

namespace velto {

// What becomes of each frame: the whole canvas after it (Bgra32, straight alpha) in, the output
// frame out (Bgra32 or Bgr24), every frame of one size.
using WebpFrameTransform = std::function<Dib(const Dib& canvas)>;

// Reads the file at path (or what is left of in), hands its frames to frame in order and writes
// the new animation to out: lossless or lossy as options say, with options.metadata. A still
// picture becomes an animation of one frame. Raises as WebpReader does for a file that is not
// WebP, cut short or corrupt, and with "WebP 动画太大…" for an animation whose frames together
// cost more than its file can justify, before any frame is decoded.
void TransformWebpAnimation(const std::string& path, const WebpFrameTransform& frame,
                            const PictureWriteOptions& options, TStream& out);
void TransformWebpAnimation(TStream& in, const WebpFrameTransform& frame, const PictureWriteOptions& options,
                            TStream& out);

// What an animation says of itself beside its frames.
struct WebpAnimationFacts {
  int frames = 0;
  int loopCount = 0;        // 0: for ever
  uint32_t background = 0;  // ARGB
};

// Reads the animated (or still) WebP file at path as TransformWebpAnimation does, telling starting
// what the file says of itself before the first frame, and hands what frame makes of each frame
// to take with the time in ms at which that frame ends.
void ReadWebpFrames(const std::string& path, const std::function<void(const WebpAnimationFacts& facts)>& starting,
                    const WebpFrameTransform& frame, const std::function<void(const Dib& made, int endMs)>& take);

// Writes an animated WebP a frame at a time: every frame of one size, lossless or lossy as
// options say, with options.metadata.
class WebpAnimationWriter {
 public:
  WebpAnimationWriter(const PictureWriteOptions& options, int loopCount, uint32_t background);
  ~WebpAnimationWriter();
  WebpAnimationWriter(const WebpAnimationWriter&) = delete;
  WebpAnimationWriter& operator=(const WebpAnimationWriter&) = delete;
  // frame (Bgr24 or Bgra32) is shown from startMs; a frame of another size than the first raises.
  void Add(const Dib& frame, int startMs);
  // The last frame ends at endMs; the file goes to out. There must have been a frame.
  void Finish(int endMs, TStream& out);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace velto
