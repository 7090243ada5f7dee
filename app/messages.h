#pragma once
// Texts of the batch commands that the system adds to the platform's and the codecs' own.

namespace velto::appmsg {

inline constexpr const char* kSizeNotPositive = "'%s' 不是有效的像素数量：请输入大于 0 的整数";
inline constexpr const char* kSourceTooSmall = "源位图太小！";
inline constexpr const char* kNoSuchFilter = "没有编号为 %d 的滤镜";
inline constexpr const char* kAnimationTooLarge = "GIF 动画太大，无法逐帧处理：%s 帧，每帧 %s 像素";
inline constexpr const char* kOverwriteQuestion = "All the original files will be overwritten!! Are you sure you want to do this?";

}  // namespace velto::appmsg
