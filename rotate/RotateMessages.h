#pragma once
// The rotation library's texts, word for word as the error box shows them.

namespace velto::msg {

inline constexpr const char* kRotateNeeds24Bit = "仅24-bit 位图能旋转90°";
inline constexpr const char* kRotateNotQuarterTurn = "旋转90°:不能再次旋转90°";

}  // namespace velto::msg
