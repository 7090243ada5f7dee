/*
 * Serializes the plain-text and comment extensions. Each Save or Load first handles the shared
 * extension part through TGIFExtension. The plain-text one then handles its TGIFTextRecord, and
 * both then handle their lines as data sub-blocks closed by a 0 byte. A line longer than 255 bytes
 * is written as several sub-blocks and read back as that many lines.
 */
#include "gif/GIFTextExtensions.h"

#include <algorithm>
#include <cstring>

#include "gif/coding/GIFErrors.h"

namespace velto {

namespace {

constexpr size_t kMaxSubBlock = 255;  // bytes of data behind one length byte

}  // namespace

const TGIFExtensionClass TGIFTextExtension::Class = {"TGIFTextExtension", &CreateExtension<TGIFTextExtension>,
                                                     &ResolveToSelf};
const TGIFExtensionClass TGIFCommentExtension::Class = {"TGIFCommentExtension",
                                                        &CreateExtension<TGIFCommentExtension>, &ResolveToSelf};

void WriteTextBlocks(TStream& stream, const TStringList& lines) {
  for (const std::string& line : lines) {
    // A 600-byte line gives sub-blocks of 255, 255 and 90 bytes.
    for (size_t start = 0; start < line.size(); start += kMaxSubBlock) {
      const size_t length = std::min(kMaxSubBlock, line.size() - start);
      WriteByte(stream, static_cast<uint8_t>(length));
      stream.WriteBuffer(line.data() + start, length);
    }
  }
  // With no lines, or only empty ones, this lone 0 byte is all that is written.
  WriteByte(stream, 0);
}

void ReadTextBlocks(TStream& stream, TStringList& lines) {
  // Cleared first, so a load replaces earlier lines instead of appending to them.
  lines.clear();
  uint8_t length;
  // Sized to the largest value a length byte can hold, so no sub-block overruns it.
  char block[kMaxSubBlock];
  while (ReadByte(stream, length) && length != 0) {
    ReadExact(stream, block, length);
    lines.emplace_back(block, strnlen(block, length));
  }
}

void TGIFTextExtension::SaveToStream(TStream& stream) {
  TGIFExtension::SaveToStream(stream);
  // The record sits between the extension header and the text sub-blocks, and LoadFromStream reads
  // them in that same order.
  WriteRecord(stream, TextRecord);
  WriteTextBlocks(stream, Lines);
}

void TGIFTextExtension::LoadFromStream(TStream& stream) {
  TGIFExtension::LoadFromStream(stream);
  ReadRecord(stream, TextRecord);
  ReadTextBlocks(stream, Lines);
}

void TGIFCommentExtension::SaveToStream(TStream& stream) {
  TGIFExtension::SaveToStream(stream);
  WriteTextBlocks(stream, Lines);
}

void TGIFCommentExtension::LoadFromStream(TStream& stream) {
  TGIFExtension::LoadFromStream(stream);
  ReadTextBlocks(stream, Lines);
}

}  // namespace velto
