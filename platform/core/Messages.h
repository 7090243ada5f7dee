#pragma once
// The platform's own texts, word for word as the program shows them in Chinese,
// and the way every layer's texts follow the interface language.

#include <string>
#include <string_view>

namespace velto {

// A text of the program: its slot in the interface-language tables and its
// Chinese text, which is language 2's and what the text says until another
// language is loaded. It converts to its text in the interface language
// wherever a text is taken, so a message is used as the text itself.
struct Message {
  int slot;
  const char *chinese;

  const char *Text() const;
  operator const char *() const { return Text(); }
  operator std::string() const { return Text(); }
  // Compared as its text, as the text itself would be (either way round).
  friend bool operator==(const Message& message, std::string_view text) { return text == message.Text(); }
};

// Where messages find their texts in the interface language: the text of a slot
// in the loaded language, or null when that language has none (the message then
// says its Chinese text). The language tables install it; the layers below them
// do not know the tables.
using MessageTextSource = const char *(*)(int slot);
void SetMessageTextSource(MessageTextSource source);
// The text of slot in the loaded language, or null: what the installed source says. A codec
// module, with its own copy of this layer, installs the program's LanguageText as its source, so
// that its texts follow the language the program loads.
const char *LanguageText(int slot);

}  // namespace velto

namespace velto::msg {

inline constexpr Message kFOpenError{601, "无法打开文件 %s"};
inline constexpr Message kFCreateError{602, "无法创建文件 %s"};
inline constexpr Message kReadError{603, "流读取错误"};
inline constexpr Message kWriteError{604, "流写入错误"};
inline constexpr Message kScanLineRange{605, "扫描行索引越界"};
inline constexpr Message kInvalidBitmap{606, "位图图像无效"};
inline constexpr Message kUnknownExtension{607, "未知图像文件扩展名 (.%s)"};
inline constexpr Message kJpegError{608, "JPEG 错误 #%d"};
inline constexpr Message kInvalidInteger{609, "'%s' 并非有效的整数值"};
inline constexpr Message kAssignError{610, "无法将 %s 赋值给 %s"};
inline constexpr Message kOutOfMemory{611, "内存不足，无法分配 %d 字节"};
inline constexpr Message kRegInvalidDataType{612, "'%s'的数据类型无效"};
inline constexpr Message kRegSetDataFailed{613, "为 '%s' 设置数据失败"};
inline constexpr Message kOutOfResources{614, "系统资源不足"};
// The desktop's own answer when a file cannot go to the wastebasket.
inline constexpr Message kTrashError{615, "无法将 %s 移到回收站"};
// The desktop's own answer when a file cannot come back from the wastebasket to where it was.
inline constexpr Message kTrashRestoreError{616, "无法从回收站恢复 %s"};
// libpng's own text of what is wrong with a file, or of what failed while writing one.
inline constexpr Message kPngError{670, "PNG 错误：%s"};
inline constexpr Message kPngTruncated{671, "PNG 文件不完整"};
inline constexpr Message kNotPng{672, "不是 PNG 文件"};
// What is wrong with a WebP file by libwebp's status, or of what failed while writing one.
inline constexpr Message kWebpNotWebp{673, "不是 WebP 文件"};
inline constexpr Message kWebpTruncated{674, "WebP 文件不完整"};
inline constexpr Message kWebpCorrupt{675, "WebP 错误：数据已损坏"};
inline constexpr Message kWebpUnsupported{676, "WebP 错误：不支持的功能"};
inline constexpr Message kWebpEncodeFailed{677, "WebP 错误：无法编码 (#%d)"};
inline constexpr Message kWebpFramesDiffer{678, "WebP 错误：动画各帧大小不一"};
inline constexpr Message kWebpAnimationTooLarge{679, "WebP 动画太大，无法逐帧处理：%s 帧，每帧 %s 像素"};
// libtiff's own text of what is wrong with a file, or of what failed while writing one.
inline constexpr Message kTiffError{680, "TIFF 错误：%s"};
inline constexpr Message kNotTiff{681, "不是 TIFF 文件"};
inline constexpr Message kTiffUnsupported{682, "TIFF 错误：不支持的像素格式"};
// What is wrong with a JPEG XL file by libjxl's status, or of what failed while writing one.
inline constexpr Message kNotJxl{683, "不是 JPEG XL 文件"};
inline constexpr Message kJxlTruncated{684, "JPEG XL 文件不完整"};
inline constexpr Message kJxlCorrupt{685, "JPEG XL 错误：数据已损坏"};
inline constexpr Message kJxlEncodeFailed{686, "JPEG XL 错误：无法编码"};
// What is wrong with a HEIF file by libheif's text, or of what failed while writing one.
inline constexpr Message kHeifNotHeif{690, "不是 HEIF 文件"};
inline constexpr Message kHeifTruncated{691, "HEIF 文件不完整"};
inline constexpr Message kHeifError{692, "HEIF 错误：%s"};
inline constexpr Message kHeifEncodeFailed{693, "HEIF 错误：无法编码：%s"};
// What is wrong with an AVIF file by libavif's result, or of what failed while writing one.
inline constexpr Message kAvifNotAvif{694, "不是 AVIF 文件"};
inline constexpr Message kAvifTruncated{695, "AVIF 文件不完整"};
inline constexpr Message kAvifError{696, "AVIF 错误：%s"};
inline constexpr Message kAvifEncodeFailed{697, "AVIF 错误：无法编码：%s"};

}  // namespace velto::msg
