#pragma once
// The rotation library's texts, word for word as the error box shows them.

#include "platform/core/Messages.h"

namespace velto::msg {

inline constexpr Message kRotateNeeds24Bit{621, "仅24-bit 位图能旋转90°"};
inline constexpr Message kRotateNotQuarterTurn{622, "旋转90°:不能再次旋转90°"};

}  // namespace velto::msg
