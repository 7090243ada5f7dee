#pragma once
// An animated WebP file made into another, a frame at a time: each frame is composed on the
// canvas, handed to a function that resizes or turns it, and encoded again with its duration;
// the loop count and the background colour are kept.

#include <functional>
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

}  // namespace velto
