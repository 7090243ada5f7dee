#pragma once
// The two owning lists of the image: its frames, and a frame's extensions.

#include <memory>

#include "gif/GIFItems.h"

namespace velto {

class TGIFExtension;
class TGIFSubImage;

class TGIFImageList : public TGIFList {
 public:
  using TGIFList::TGIFList;
  std::string ClassName() const override { return "TGIFImageList"; }

  TGIFSubImage* ItemAt(int index) const;
  int Append(std::unique_ptr<TGIFSubImage> frame);

  // Each frame, with progress after each.
  void SaveToStream(TStream& stream) override;
  // Frames until the trailer, the end of the stream or a byte that starts no block; parent is
  // ignored, frames belong to the list's image.
  void LoadFromStream(TStream& stream, TGIFItem* parent) override;
};

class TGIFExtensionList : public TGIFList {
 public:
  using TGIFList::TGIFList;
  std::string ClassName() const override { return "TGIFExtensionList"; }

  TGIFExtension* ItemAt(int index) const;
  int Append(std::unique_ptr<TGIFExtension> extension);

  // The extensions in front of an image descriptor, for the frame given as parent; the byte that
  // ends them is left to be read again.
  void LoadFromStream(TStream& stream, TGIFItem* parent) override;
};

}  // namespace velto
