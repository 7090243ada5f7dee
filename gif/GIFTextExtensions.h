#pragma once
// The extensions that carry text: plain text and comments, and the data sub-block form of their
// lines.

#include <string>
#include <vector>

#include "gif/GIFExtension.h"
#include "gif/GIFRecords.h"

namespace velto {

using TStringList = std::vector<std::string>;

// Each line cut into sub-blocks of at most 255 bytes (an empty line gives none), then a 0 byte.
void WriteTextBlocks(TStream& stream, const TStringList& lines);
// One line per sub-block, ending at a 0 byte inside the block, until the terminator.
void ReadTextBlocks(TStream& stream, TStringList& lines);

class TGIFTextExtension : public TGIFExtension {
 public:
  static const TGIFExtensionClass Class;

  explicit TGIFTextExtension(TGIFSubImage& frame) : TGIFExtension(frame) {}
  uint8_t BlockLabel() const override { return kPlainTextLabel; }
  const TGIFExtensionClass& ClassType() const override { return Class; }
  void SaveToStream(TStream& stream) override;
  void LoadFromStream(TStream& stream) override;

  TGIFTextRecord TextRecord;
  TStringList Lines;
};

class TGIFCommentExtension : public TGIFExtension {
 public:
  static const TGIFExtensionClass Class;

  explicit TGIFCommentExtension(TGIFSubImage& frame) : TGIFExtension(frame) {}
  uint8_t BlockLabel() const override { return kCommentLabel; }
  const TGIFExtensionClass& ClassType() const override { return Class; }
  void SaveToStream(TStream& stream) override;
  void LoadFromStream(TStream& stream) override;

  TStringList Lines;
};

}  // namespace velto
