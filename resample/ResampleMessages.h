#pragma once
// The resampler's texts, word for word as the error box shows them.

#include "platform/core/Messages.h"

namespace velto::msg {

inline constexpr Message kSourceTooSmall{623, "源位图太小！"};
// A target without pixels has nothing to fill; refused like an empty source.
inline constexpr Message kTargetTooSmall{624, "目标位图太小！"};

}  // namespace velto::msg
