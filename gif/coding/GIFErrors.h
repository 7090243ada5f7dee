/*
 * Holds what the codec reports on failure. GIFException is the thrown type, and each gifmsg
 * constant pairs a numeric id with its text. A single severity applies to all warnings.
 * RaiseGIFError throws a GIFException carrying a message. ReadExact keeps reading until it has
 * every requested byte, and raises the premature-end message when the stream stops giving any.
 */
#pragma once
// The GIF codec's failure and warning texts, and the routines every part of the codec shares to
// raise them.

#include <cstdint>
#include <string>

#include "platform/core/Exceptions.h"
#include "platform/core/Messages.h"
#include "platform/core/Streams.h"

namespace velto {

// Derives from EInvalidGraphic, so a handler for that type also catches codec failures.
class GIFException : public EInvalidGraphic {
 public:
  explicit GIFException(const std::string& message) : EInvalidGraphic(message) {}
};

namespace gifmsg {

// The ids rise by one, from 631 at the top to 665 at the bottom, in declaration order.
inline constexpr Message kColorMapEmpty{631, "颜色表为空"};                            // 65264
inline constexpr Message kImageEmpty{632, "图像为空"};                                 // 65265
inline constexpr Message kGifImage{633, "GIF 图像"};                                   // 65267
inline constexpr Message kLoading{634, "正在载入..."};                                 // 65268
inline constexpr Message kSaving{635, "正在保存..."};                                  // 65269
inline constexpr Message kConverting{636, "正在转换..."};                              // 65270
inline constexpr Message kPainting{637, "正在绘制..."};                                // 65271
inline constexpr Message kCopying{638, "正在复制..."};                                 // 65272
inline constexpr Message kExtensionMismatch{639, "内部错误: 扩展实例不匹配扩展标签"};  // 65280
inline constexpr Message kAppExtensionBlockSize{640, "未支持的应用程序扩展区块大小"};  // 65281
inline constexpr Message kUnknownBlockType{641, "未知的 GIF 区块类型"};                // 65282
inline constexpr Message kUnsupportedOperation{642, "对象类型不支持该操作"};           // 65283
inline constexpr Message kInvalidData{643, "无效的 GIF 数据"};                         // 65284
inline constexpr Message kHeightTooSmall{644, "对于已包含的帧，图像的高度太小"};       // 65285
inline constexpr Message kWidthTooSmall{645, "对于已包含的帧，图像宽度太小"};          // 65286
inline constexpr Message kClipboardFailed{646, "未能在剪贴板中存储 GIF"};              // 65287
inline constexpr Message kFrameOutsideScreen{647, "图像超越逻辑屏幕大许爱"};           // 65288
inline constexpr Message kNoColorTable{648, "未定义全局或本地颜色表"};                 // 65289
inline constexpr Message kInvalidPixelCoordinate{649, "无效的象素坐标"};               // 65290
inline constexpr Message kUnsupportedPixelFormat{650, "未支持的象素格式"};             // 65291
inline constexpr Message kInvalidImageSize{651, "无效的图像尺寸"};                     // 65292
inline constexpr Message kNoDib{652, "图像无 DIB"};                                    // 65293
// Thrown by TGIFStream's own Read, Write and Seek, which no adapter may use directly.
inline constexpr Message kInvalidStreamOperation{653, "无效的数据流操作"};             // 65294
// Raised by TGIFEncoder when a pixel value is at or above the frame's colorLimit.
inline constexpr Message kColorNotInMap{654, "颜色不在颜色表中"};                      // 65295
// ReadExact raises this one. The LZW decoder only warns with it when a sub-block's length byte
// claims more bytes than the stream still holds.
inline constexpr Message kPrematureEnd{655, "数据过早的结束"};                         // 65299
inline constexpr Message kColorMapOverflow{656, "颜色表溢出"};                         // 65300
inline constexpr Message kInvalidColorIndex{657, "无效的颜色索引"};                    // 65301
inline constexpr Message kUnsupportedVersion{658, "未支持的 GIF 版本"};                // 65302
inline constexpr Message kInvalidSignature{659, "无效的 GIF 签名"};                    // 65303
inline constexpr Message kUnknownExtensionType{660, "未知的扩展类型"};                 // 65306
inline constexpr Message kInvalidExtensionIntroducer{661, "扩展介绍无效"};             // 65307
inline constexpr Message kDibAllocationFailed{662, "未能为 GIF DIB 分配内存"};         // 65308
// A warning from the decoder when the terminator comes while no bits remain for the next code.
inline constexpr Message kBitBufferUnderrun{663, "解码器位缓存欠载"};                  // 65309
// Raised when a table entry's prefix is the entry itself, which would loop forever.
inline constexpr Message kCircularTableEntry{664, "循环解码器表条目"};                 // 65310
inline constexpr Message kInvalidTrailer{665, "图像尾部无效"};                         // 65311

}  // namespace gifmsg

// Every codec warning carries this severity.
inline constexpr uint8_t kGIFWarningSeverity = 1;

[[noreturn]] inline void RaiseGIFError(const std::string& message) { throw GIFException(message); }

// Reads exactly n bytes, however the stream hands them out; running out raises "数据过早的结束".
inline void ReadExact(TStream& stream, void* buffer, int64_t n) {
  auto* at = static_cast<uint8_t*>(buffer);
  while (n > 0) {
    // A read may return fewer bytes than asked. If 10 are wanted and the stream gives 4, the next
    // read asks for 6 at the advanced pointer.
    const int64_t got = stream.Read(at, n);
    // A read that returns zero or less makes no progress, so the loop raises instead of spinning.
    // Bytes already copied stay in the buffer.
    if (got <= 0) RaiseGIFError(gifmsg::kPrematureEnd);
    at += got;
    n -= got;
  }
}

}  // namespace velto
