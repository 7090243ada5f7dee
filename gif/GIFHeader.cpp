/*
 * Reads and writes the file's header and trailer. Saving takes the version from the image and
 * packs the screen flags from the tables. It then writes the signature, the screen record, and the
 * global table when its flag is set. Loading accepts the signature at the start or four bytes
 * later, then reads the screen record and the table its flags describe. The trailer is one byte.
 */
#include "gif/GIFHeader.h"


#include "gif/GIFImage.h"
#include "gif/coding/GIFErrors.h"
#include "platform/core/StringUtils.h"

namespace velto {

namespace {

constexpr int kSignatureSize = 6;  // "GIF" and three version bytes
constexpr int kSignatureRetryOffset = 4;
constexpr char kSignature[] = "GIF";
constexpr char kVersion87a[] = "87a";
constexpr char kVersion89a[] = "89a";

// Only the first three bytes are compared, upper-cased, so the version bytes are never checked on
// load.
bool StartsWithSignature(const char* bytes) { return UpperCaseAscii(std::string_view(bytes, 3)) == kSignature; }

}  // namespace

TGIFHeader::TGIFHeader(TGIFImage* image) : TGIFItem(image), globalColors_(*this) { Reset(); }

void TGIFHeader::Assign(const TPersistent* source) {
  if (const auto* header = dynamic_cast<const TGIFHeader*>(source)) {
    if (header == this) return;
    globalColors_.Assign(&header->GlobalColors());
    ScreenRecord = header->ScreenRecord;
  } else if (const auto* colors = dynamic_cast<const TGIFColorMap*>(source)) {
    // Resetting first means a colour-table source leaves a zeroed screen record beside the copied
    // table.
    Reset();
    globalColors_.Assign(colors);
  } else {
    TGIFItem::Assign(source);
  }
}

void TGIFHeader::Reset() {
  globalColors_.Reset();
  ScreenRecord = {};
}

void TGIFHeader::SaveToStream(TStream& stream) {
  // Without an image the header is written as version 1, that is 87a.
  const int version = parentImage_ ? parentImage_->RequiredVersion() : 1;
  // RequiredVersion answers 0 for an image without frames, which cannot be saved.
  if (version == 0) RaiseGIFError(gifmsg::kUnsupportedVersion);
  stream.WriteBuffer(kSignature, 3);
  stream.WriteBuffer(version == 1 ? kVersion87a : kVersion89a, 3);
  // Packing first makes the colour-table flag match the global table, and the table write below
  // depends on that flag.
  PackFlags();
  WriteRecord(stream, ScreenRecord);
  if (ScreenRecord.ScreenFlags & kColorTablePresent) globalColors_.SaveEntries(stream);
}

void TGIFHeader::LoadFromStream(TStream& stream) {
  const int64_t start = stream.Position();
  char signature[kSignatureSize];
  ReadExact(stream, signature, kSignatureSize);
  if (!StartsWithSignature(signature)) {
    // Some files carry a four-byte prefix in front of the signature.
    stream.SetPosition(start + kSignatureRetryOffset);
    ReadExact(stream, signature, kSignatureSize);
    if (!StartsWithSignature(signature)) RaiseGIFError(gifmsg::kInvalidSignature);
  }
  ReadRecord(stream, ScreenRecord);
  if (ScreenRecord.ScreenFlags & kColorTablePresent)
    globalColors_.LoadEntries(stream, ColorTableEntries(ScreenRecord.ScreenFlags));
  else
    globalColors_.Reset();
}

void TGIFTrailer::SaveToStream(TStream& stream) { WriteByte(stream, kTrailerByte); }

void TGIFTrailer::LoadFromStream(TStream& stream) {
  uint8_t byte;
  if (ReadByte(stream, byte) && byte != kTrailerByte) ReportWarning(kGIFWarningSeverity, gifmsg::kInvalidTrailer);
}

}  // namespace velto
