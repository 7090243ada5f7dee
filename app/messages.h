#pragma once
// Texts of the batch commands that the system adds to the platform's and the codecs' own.

#include "platform/core/Messages.h"

namespace velto::appmsg {

inline constexpr Message kSourceTooSmall{702, "源位图太小！"};
inline constexpr Message kNoSuchFilter{703, "没有编号为 %d 的滤镜"};
inline constexpr Message kAnimationTooLarge{704, "GIF 动画太大，无法逐帧处理：%s 帧，每帧 %s 像素"};
// Names handed to the programs: a name that does not exist, one that is neither file nor folder
// (a device, a pipe), a folder that cannot be read, a folder without pictures.
inline constexpr Message kNameNotFound{705, "找不到 %s"};
inline constexpr Message kNeitherFileNorFolder{706, "%s 既不是文件也不是文件夹"};
inline constexpr Message kNotReadable{707, "无法读取 %s"};
inline constexpr Message kNoPictures{708, "%s 中没有可以调整的图片"};
inline constexpr Message kOverwriteQuestion{
    710, "All the original files will be overwritten!! Are you sure you want to do this?"};
// velto-resize in overwrite mode with no terminal to ask the question on and no --yes.
// A size whose output would pass the pixels a picture may have, refused before any file is touched.
inline constexpr Message kSizeTooLarge{712, "像素数量 %s 太大：%s 的输出会超过一张图片可有的像素"};
inline constexpr Message kOverwriteNotConfirmed{711, "没有终端可以确认覆盖原文件，什么也没有做：请用 -y 确认"};

// Undoing the last batch: an output that cannot be removed.
inline constexpr Message kCannotRemove{713, "无法删除 %s"};
// A format's module (app/formats/CodecModule.h) is missing or broken: the installation is.
inline constexpr Message kCodecModuleMissing{714, "无法载入图片格式模块 %s：%s"};

// Sizes (app/SizeRequest.h): a text that is no size, with the forms a size may take; several
// sizes in overwrite mode, where every size's output would take the original's one name.
inline constexpr Message kSizeForms{
    720, "'%s' 不是可用的尺寸。尺寸的写法：640（长边）、1920x1080（放入框内）、800x（宽度）、x600（高度）、"
         "50%（百分比）、300^（短边）、1200x1200^（填满并裁去四周）、300x100!（精确尺寸，不保持比例），"
         "末尾加 > 只缩小不放大，多个尺寸用逗号隔开：1920,1280,640"};
inline constexpr Message kSeveralSizesOverwrite{
    721, "覆写原文件时只能用一个尺寸：'%s' 有多个尺寸，它们的输出会争用同一个文件名"};

// Output format, file-size ceiling (velto-resize --format, --max-bytes and the options menu).
inline constexpr Message kCeilingNotMet{730, "即使以最低质量写入，文件仍大于上限 %s"};
inline constexpr Message kCeilingNotApplied{731, "无损格式不受文件大小上限 %s 的限制"};
inline constexpr Message kNoSuchOutputFormat{732, "没有输出格式 '%s'"};
inline constexpr Message kBadByteSize{733, "'%s' 不是有效的文件大小：请输入如 200K、1.5M 或 50000 这样的字节数"};

}  // namespace velto::appmsg
