/*
 * Reads and prints byte ceilings, and writes an output file through SaveFileAtomically. The bytes
 * come straight from encode or, under a ceiling, from the candidate EncodeWithin settles on after
 * encoding into memory. Warnings go to choices.warn only when it is set.
 */
#include "app/workers/OutputWriting.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <utility>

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
  // The largest whole unit wins: 2097152 prints 2M and 3072 prints 3K, but 1536 prints 1536
  // because it is no whole K.
  if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0)
    std::snprintf(text, sizeof text, "%lluM", static_cast<unsigned long long>(bytes / (1024 * 1024)));
  else if (bytes >= 1024 && bytes % 1024 == 0)
    std::snprintf(text, sizeof text, "%lluK", static_cast<unsigned long long>(bytes / 1024));
  else
    std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(bytes));
  return text;
}

std::optional<uint64_t> ParseByteSize(std::string_view text) {
  static constexpr std::pair<char, double> kUnits[] = {{'K', 1024.0}, {'M', 1024.0 * 1024.0}};
  std::string digits(text);
  double unit = 1;
  // Only the last character is checked, once per unit. "2KM" loses the M, keeps the K and then
  // fails the digit check.
  for (const auto& [suffix, bytes] : kUnits)
    if (!digits.empty() && std::toupper(static_cast<unsigned char>(digits.back())) == suffix) {
      digits.pop_back();
      unit = bytes;
    }
  const size_t dot = digits.find('.');
  // At most one dot, and neither first nor last: "1.5" passes, while ".5", "5." and "1.2.3" fail.
  const bool wellFormed = !digits.empty() && digits.find_first_not_of("0123456789.") == std::string::npos &&
                          dot == digits.rfind('.') && dot != 0 && dot != digits.size() - 1;
  if (!wellFormed) return std::nullopt;
  // Rounded down, so "1.5K" gives 1536 and "0.5" gives 0, which the next line rejects.
  const double bytes = std::floor(std::stod(digits) * unit);
  if (bytes < 1 || bytes > 1e15) return std::nullopt;
  return static_cast<uint64_t>(bytes);
}

void SaveOutput(const std::string& path, int quality, bool lossy, const OutputChoices& choices,
                const std::function<void(int quality, TStream& out)>& encode) {
  // With no ceiling, or a format without loss, the file is encoded once at the asked quality,
  // straight to disk.
  if (choices.maxBytes == 0 || !lossy) {
    if (choices.maxBytes != 0) Warn(choices, Format(appmsg::kCeilingNotApplied, ByteSizeText(choices.maxBytes)));
    SaveFileAtomically(path, [&](TStream& out) { encode(quality, out); });
    return;
  }
  // Each candidate quality is encoded into memory so its size is known before anything reaches the
  // file.
  const FittedEncoding fitted = EncodeWithin(choices.maxBytes, quality, [&](int candidate) {
    TMemoryStream memory;
    encode(candidate, memory);
    return std::vector<uint8_t>(memory.Memory(), memory.Memory() + memory.Size());
  });
  if (!fitted.fits) Warn(choices, Format(appmsg::kCeilingNotMet, ByteSizeText(choices.maxBytes)));
  // The chosen bytes are written even when they miss the ceiling, after the warning above.
  SaveFileAtomically(path, [&](TStream& out) { out.WriteBuffer(fitted.bytes.data(), static_cast<int64_t>(fitted.bytes.size())); });
}

}  // namespace velto
