#pragma once
// Writing a resize's output as the output choices say: within the file-size ceiling where the
// format codes with loss at a quality.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/workers/koda.h"
#include "platform/core/Streams.h"

namespace velto {

// Writes the output at path, atomically; encode(quality, out) makes its file. Without a ceiling,
// at quality. With one, a format coded with loss (lossy) gets the highest quality up to quality
// that fits, or the lowest with a warning; any other format is written at quality with a warning
// that the ceiling does not apply to it.
void SaveOutput(const std::string& path, int quality, bool lossy, const OutputChoices& choices,
                const std::function<void(int quality, TStream& out)>& encode);

// The ceiling as the warnings show it: "2M", "200K", or the bytes, as ParseByteSize reads it.
std::string ByteSizeText(uint64_t bytes);

// A file size as people write it: a number, a fraction allowed, then nothing (bytes), K (1024
// bytes) or M (1024 K), in either case: "50000", "200K", "1.5M". Nothing for other text, and for
// sizes below one byte or beyond a petabyte.
std::optional<uint64_t> ParseByteSize(std::string_view text);

}  // namespace velto
