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

}  // namespace velto::msg
