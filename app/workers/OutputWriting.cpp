#include "app/workers/OutputWriting.h"

#include <cstdio>

#include "app/messages.h"
#include "app/workers/QualityCeiling.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/StringUtils.h"

namespace velto {

namespace {

void Warn(const OutputChoices& choices, const std::string& warning) {
  if (choices.warn) choices.warn(warning);
}

}  // namespace

std::string ByteSizeText(uint64_t bytes) {
  char text[32];
  if (bytes >= 1024 * 1024 && bytes % (1024 * 1024 / 10) == 0)
    std::snprintf(text, sizeof text, "%gM", static_cast<double>(bytes) / (1024 * 1024));
  else if (bytes >= 1024 && bytes % 1024 == 0)
    std::snprintf(text, sizeof text, "%lluK", static_cast<unsigned long long>(bytes / 1024));
  else
    std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(bytes));
  return text;
}

void SaveOutput(const std::string& path, int quality, bool lossy, const OutputChoices& choices,
                const std::function<void(int quality, TStream& out)>& encode) {
  if (choices.maxBytes == 0 || !lossy) {
    if (choices.maxBytes != 0) Warn(choices, Format(appmsg::kCeilingNotApplied, path, ByteSizeText(choices.maxBytes)));
    SaveFileAtomically(path, [&](TStream& out) { encode(quality, out); });
    return;
  }
  const FittedEncoding fitted = EncodeWithin(choices.maxBytes, quality, [&](int candidate) {
    TMemoryStream memory;
    encode(candidate, memory);
    return std::vector<uint8_t>(memory.Memory(), memory.Memory() + memory.Size());
  });
  if (!fitted.fits) Warn(choices, Format(appmsg::kCeilingNotMet, path, ByteSizeText(choices.maxBytes)));
  SaveFileAtomically(path, [&](TStream& out) { out.WriteBuffer(fitted.bytes.data(), static_cast<int64_t>(fitted.bytes.size())); });
}

}  // namespace velto
