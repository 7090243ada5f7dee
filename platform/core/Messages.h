#pragma once
// The platform's own texts, word for word as the program shows them.

namespace velto::msg {

inline constexpr const char* kFOpenError = "无法打开文件 %s";
inline constexpr const char* kFCreateError = "无法创建文件 %s";
inline constexpr const char* kReadError = "流读取错误";
inline constexpr const char* kWriteError = "流写入错误";
inline constexpr const char* kScanLineRange = "扫描行索引越界";
inline constexpr const char* kInvalidBitmap = "位图图像无效";
inline constexpr const char* kUnknownExtension = "未知图像文件扩展名 (.%s)";
inline constexpr const char* kJpegError = "JPEG 错误 #%d";
// libpng's own text of what is wrong with a file, or of what failed while writing one.
inline constexpr const char* kPngError = "PNG 错误：%s";
inline constexpr const char* kPngTruncated = "PNG 文件不完整";
inline constexpr const char* kNotPng = "不是 PNG 文件";
// What is wrong with a WebP file by libwebp's status, or of what failed while writing one.
inline constexpr const char* kWebpNotWebp = "不是 WebP 文件";
inline constexpr const char* kWebpTruncated = "WebP 文件不完整";
inline constexpr const char* kWebpCorrupt = "WebP 错误：数据已损坏";
inline constexpr const char* kWebpUnsupported = "WebP 错误：不支持的功能";
inline constexpr const char* kWebpEncodeFailed = "WebP 错误：无法编码 (#%d)";
inline constexpr const char* kWebpFramesDiffer = "WebP 错误：动画各帧大小不一";
inline constexpr const char* kWebpAnimationTooLarge = "WebP 动画太大，无法逐帧处理：%s 帧，每帧 %s 像素";
inline constexpr const char* kInvalidInteger = "'%s' 并非有效的整数值";
inline constexpr const char* kAssignError = "无法将 %s 赋值给 %s";
inline constexpr const char* kOutOfMemory = "内存不足，无法分配 %d 字节";
inline constexpr const char* kRegInvalidDataType = "'%s'的数据类型无效";
inline constexpr const char* kRegSetDataFailed = "为 '%s' 设置数据失败";
inline constexpr const char* kOutOfResources = "系统资源不足";
// The desktop's own answer when a file cannot go to the wastebasket.
inline constexpr const char* kTrashError = "无法将 %s 移到回收站";
// A file that cannot come back from the wastebasket to where it was.
inline constexpr const char* kTrashRestoreError = "无法从回收站恢复 %s";
// libtiff's own text of what is wrong with a file, or of what failed while writing one.
inline constexpr const char* kTiffError = "TIFF 错误：%s";
inline constexpr const char* kNotTiff = "不是 TIFF 文件";
inline constexpr const char* kTiffUnsupported = "TIFF 错误：不支持的像素格式";
// What is wrong with a JPEG XL file by libjxl's status, or of what failed while writing one.
inline constexpr const char* kNotJxl = "不是 JPEG XL 文件";
inline constexpr const char* kJxlTruncated = "JPEG XL 文件不完整";
inline constexpr const char* kJxlCorrupt = "JPEG XL 错误：数据已损坏";
inline constexpr const char* kJxlEncodeFailed = "JPEG XL 错误：无法编码";

}  // namespace velto::msg
