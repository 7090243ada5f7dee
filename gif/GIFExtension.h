#pragma once
// The base of the extension blocks a frame carries in front of its image, and the class objects
// through which the registries create them.

#include <memory>
#include <string>

#include "gif/GIFItems.h"

namespace velto {

class TGIFExtension;
class TGIFSubImage;

// What the registries hold for an extension class: its name, how to create one for a frame, and
// the class-level ResolveClass.
struct TGIFExtensionClass {
  const char* Name;
  std::unique_ptr<TGIFExtension> (*Create)(TGIFSubImage& frame);
  // May answer a more specific class after peeking at the stream, which stands just behind the
  // label; a class that keeps the block answers itself, no class at all means the block is unusable.
  const TGIFExtensionClass* (*ResolveClass)(const TGIFExtensionClass& self, TStream& stream);
};

template <class Extension>
std::unique_ptr<TGIFExtension> CreateExtension(TGIFSubImage& frame) {
  return std::make_unique<Extension>(frame);
}

inline const TGIFExtensionClass* ResolveToSelf(const TGIFExtensionClass& self, TStream&) { return &self; }

class TGIFExtension : public TGIFItem {
 public:
  explicit TGIFExtension(TGIFSubImage& frame);
  // Leaves the frame's extension list first.
  ~TGIFExtension() override;

  TGIFSubImage& OwnerFrame() const { return ownerFrame_; }
  // Always the owning frame's image, also after the frame has joined another image.
  TGIFImage* ParentImage() const override;
  virtual uint8_t BlockLabel() const = 0;
  virtual const TGIFExtensionClass& ClassType() const = 0;
  std::string ClassName() const override { return ClassType().Name; }

  int RequiredVersion() const override { return 2; }
  // The introducer and the label; subclasses go on with their body.
  void SaveToStream(TStream& stream) override;
  void LoadFromStream(TStream& stream) override;

 private:
  TGIFSubImage& ownerFrame_;
};

}  // namespace velto
