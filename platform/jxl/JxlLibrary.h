#pragma once
// What the JPEG XL codec's files share over libjxl: owners of the library's objects, the thread
// pool on every core, and the header's facts. Private to platform/jxl.

#include <jxl/decode.h>
#include <jxl/encode.h>
#include <jxl/thread_parallel_runner.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/core/Streams.h"
#include "platform/graphics/PictureCodec.h"

namespace velto::jxl {

struct DecoderDeleter {
  void operator()(JxlDecoder* decoder) const { JxlDecoderDestroy(decoder); }
};
struct EncoderDeleter {
  void operator()(JxlEncoder* encoder) const { JxlEncoderDestroy(encoder); }
};
struct RunnerDeleter {
  void operator()(void* runner) const { JxlThreadParallelRunnerDestroy(runner); }
};
using Decoder = std::unique_ptr<JxlDecoder, DecoderDeleter>;
using Encoder = std::unique_ptr<JxlEncoder, EncoderDeleter>;
using Runner = std::unique_ptr<void, RunnerDeleter>;

// A thread pool of one worker per core, at least 2.
Runner MakeRunner();

// What the header tells: the picture's facts (upright size, orientation 1) and the stored
// orientation the decoder applies.
struct Header {
  PictureInfo info;
  bool alpha = false;
  bool grey = false;
};

// Reads the stream from its position until the codestream's basic information, a piece at a time;
// the position afterwards is unspecified. Nothing when it is no JPEG XL file or its header is
// broken or cut short.
std::optional<Header> ReadHeader(TStream& stream);

}  // namespace velto::jxl
