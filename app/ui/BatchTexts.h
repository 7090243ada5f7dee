#pragma once
// The window's texts about running a batch: stopping it, a failing file, the summary, where
// outputs go, and undoing the last batch. Each is Chinese, as the window's own texts are.

namespace velto::batchtext {

// The resize button while a batch runs.
inline constexpr const char* kStop = "停止";

// A file failed: "<folder>/<name>: <reason>", and the three answers.
inline constexpr const char* kFailure = "%1: %2";
inline constexpr const char* kSkip = "跳过";
inline constexpr const char* kSkipAll = "全部跳过";
// kStop is the third, the default.

// The status bar after a batch.
inline constexpr const char* kSummary = "写入 %1 个，跳过 %2 个，失败 %3 个";
// The status bar's button after a batch with failures, and the list it shows.
inline constexpr const char* kFailedFiles = "失败的文件…";
inline constexpr const char* kFailedFilesTitle = "失败的文件";
inline constexpr const char* kClose = "关闭";

// 选项 → 输出位置, and its three choices.
inline constexpr const char* kOutputPlace = "输出位置";
inline constexpr const char* kOutputSubfolder = "resized 子文件夹";
inline constexpr const char* kOutputPrefix = "文件名加前缀 mini-";
inline constexpr const char* kOutputReplace = "替换原图";

// 文件 → 撤销上次调整, and what it did.
inline constexpr const char* kUndo = "撤销上次调整";
inline constexpr const char* kUndone = "已撤销上次调整：删除 %1 个，恢复 %2 个";
inline constexpr const char* kUndoLeft = "这些文件写入后又被修改过，已保留：";
inline constexpr const char* kUndoFailed = "无法撤销：";

}  // namespace velto::batchtext
