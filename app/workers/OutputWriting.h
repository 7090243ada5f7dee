#pragma once
// Writing a resize's output as the output choices say: within the file-size ceiling where the
// format codes with loss at a quality.

#include <functional>
#include <string>

#include "app/workers/koda.h"
#include "platform/core/Streams.h"

namespace velto {

// Writes the output at path, atomically; encode(quality, out) makes its file. Without a ceiling,
// at quality. With one, a format coded with loss (lossy) gets the highest quality up to quality
// that fits, or the lowest with a warning; any other format is written at quality with a warning
// that the ceiling does not apply to it.
void SaveOutput(const std::string& path, int quality, bool lossy, const OutputChoices& choices,
                const std::function<void(int quality, TStream& out)>& encode);

// The ceiling as the warnings show it: "200K", "1.5M", or the bytes.
std::string ByteSizeText(uint64_t bytes);

}  // namespace velto
