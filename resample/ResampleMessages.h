#pragma once
// The resampler's texts, word for word as the error box shows them.

namespace velto::msg {

inline constexpr const char* kSourceTooSmall = "源位图太小！";
// A target without pixels has nothing to fill; refused like an empty source.
inline constexpr const char* kTargetTooSmall = "目标位图太小！";

}  // namespace velto::msg
