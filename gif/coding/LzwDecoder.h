#pragma once
// Decoding of a frame's image data: the minimum code size byte, the LZW-coded sub-blocks and the
// terminator, into the frame's index buffer.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/Streams.h"

namespace velto {

using TGIFWarningSink = std::function<void(const std::string& message)>;

// pixels holds width x height bytes already filled with the fill value (null when the area is 0);
// pixels the data does not reach keep it. Damaged data is reported to warn where decoding can
// carry on, and raises GIFException where it cannot.
void DecodeImageData(TStream& stream, uint8_t* pixels, int32_t width, int32_t height, bool interlaced,
                     const TGIFWarningSink& warn);

}  // namespace velto
