#pragma once
// Texts of the batch commands that the system adds to the platform's and the codecs' own.

namespace velto::appmsg {

inline constexpr const char* kSizeNotPositive = "'%s' 不是有效的像素数量：请输入大于 0 的整数";
inline constexpr const char* kSourceTooSmall = "源位图太小！";
inline constexpr const char* kNoSuchFilter = "没有编号为 %d 的滤镜";
inline constexpr const char* kAnimationTooLarge = "GIF 动画太大，无法逐帧处理：%s 帧，每帧 %s 像素";
// Names handed to the programs: a name that does not exist, one that is neither file nor folder
// (a device, a pipe), a folder that cannot be read, a folder without pictures.
inline constexpr const char* kNameNotFound = "找不到 %s";
inline constexpr const char* kNeitherFileNorFolder = "%s 既不是文件也不是文件夹";
inline constexpr const char* kNotReadable = "无法读取 %s";
inline constexpr const char* kNoPictures = "%s 中没有 JPEG、GIF 或 BMP 图片";
inline constexpr const char* kOverwriteQuestion = "All the original files will be overwritten!! Are you sure you want to do this?";
// velto-resize in overwrite mode with no terminal to ask the question on and no --yes.
inline constexpr const char* kOverwriteNotConfirmed = "没有终端可以确认覆盖原文件，什么也没有做：请用 -y 确认";

// Undoing the last batch: an output that cannot be removed.
inline constexpr const char* kCannotRemove = "无法删除 %s";

}  // namespace velto::appmsg
