#pragma once
// The blocks around the frames: the header (signature, logical screen, global colour table) and
// the trailer.

#include "gif/GIFColorMap.h"
#include "gif/GIFItems.h"
#include "gif/GIFRecords.h"

namespace velto {

class TGIFHeader : public TGIFItem {
 public:
  explicit TGIFHeader(TGIFImage* image);
  std::string ClassName() const override { return "TGIFHeader"; }

  // From a header: its table and screen record; from a colour table: an empty header with it.
  void Assign(const TPersistent* source) override;
  // Signature and version of the image's RequiredVersion, screen record, global table.
  void SaveToStream(TStream& stream) override;
  // Signature (at the start or four bytes on, in any letter case), screen record, global table.
  void LoadFromStream(TStream& stream) override;

  // Empties the global table and zeroes the screen record.
  void Reset();
  // Derives the screen flags from the global table and the image's other tables.
  void PackFlags();

  TGIFScreenRecord ScreenRecord;
  TGIFGlobalColorMap& GlobalColors() { return globalColors_; }
  const TGIFGlobalColorMap& GlobalColors() const { return globalColors_; }

 private:
  TGIFGlobalColorMap globalColors_;
};

class TGIFTrailer : public TGIFItem {
 public:
  explicit TGIFTrailer(TGIFImage* image) : TGIFItem(image) {}
  std::string ClassName() const override { return "TGIFTrailer"; }

  void SaveToStream(TStream& stream) override;
  // Reads the trailer byte; any other byte is reported, the end of the stream is accepted.
  void LoadFromStream(TStream& stream) override;
};

}  // namespace velto
