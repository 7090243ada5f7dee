#pragma once
// One frame of a GIF image: its extensions, image descriptor, local colour table and pixels.

#include <cstdint>
#include <memory>
#include <vector>

#include "gif/GIFColorMap.h"
#include "gif/GIFItems.h"
#include "gif/GIFLists.h"
#include "gif/GIFRecords.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Palette.h"
#include "platform/graphics/Types.h"

namespace velto {

class TGIFGraphicControlExtension;

class TGIFSubImage : public TGIFItem {
 public:
  explicit TGIFSubImage(TGIFImage* image);
  // Leaves the image's frame list first.
  ~TGIFSubImage() override;
  std::string ClassName() const override { return "TGIFSubImage"; }

  // Joins another image (AddFrame of a frame made for a different one).
  void SetParentImage(TGIFImage* image);

  int RequiredVersion() const override;
  void SaveToStream(TStream& stream) override;
  void LoadFromStream(TStream& stream) override;
  // Allocates the pixels, fills them with the transparent index (or 0) and decodes the image data
  // into them.
  void DecodePixels(TStream& stream);
  void EncodePixels(TStream& stream);
  // Derives the placement flags from the local table; a frame with a local table loses its
  // interlace bit.
  void PackFlags();

  void Reset();
  bool IsEmpty() const;

  int Left() const { return Placement.Left; }
  int Top() const { return Placement.Top; }
  int Width() const { return Placement.Width; }
  int Height() const { return Placement.Height; }
  void SetLeft(int value) { SetPlacement(value, Top(), Width(), Height()); }
  void SetTop(int value) { SetPlacement(Left(), value, Width(), Height()); }
  void SetWidth(int value) { SetPlacement(Left(), Top(), value, Height()); }
  void SetHeight(int value) { SetPlacement(Left(), Top(), Width(), value); }
  TRect PlacementRect() const { return Rect(Left(), Top(), Left() + Width(), Top() + Height()); }
  // A new size gives a new zero-filled buffer; the image's logical screen grows to hold the frame.
  void SetPlacement(int left, int top, int width, int height);

  void AllocatePixels();
  void ReleasePixels();
  // Raises "图像为空" for a frame of zero area.
  void EnsurePixels();
  uint8_t* RowPointer(int y);
  uint8_t PixelAt(int x, int y);
  uint8_t* PixelBuffer() { return pixelBuffer_.data(); }
  const uint8_t* PixelBuffer() const { return pixelBuffer_.data(); }
  int64_t PixelBufferSize() const { return static_cast<int64_t>(pixelBuffer_.size()); }

  TGIFLocalColorMap& LocalColors() { return localColors_; }
  const TGIFLocalColorMap& LocalColors() const { return localColors_; }
  // The local table if it has entries, else the global one if it has, else the empty local one.
  TGIFColorMap& ActiveColors();
  bool IsInterlaced() const { return Placement.PlacementFlags & kInterlacedFlag; }
  int IndexBits() const { return localColors_.IndexBits(); }
  int Resolution() const { return localColors_.IndexBits() - 1; }

  TGIFExtensionList& ExtensionBlocks() { return extensionBlocks_; }
  const TGIFExtensionList& ExtensionBlocks() const { return extensionBlocks_; }
  bool HasTransparency() const { return hasTransparency_; }
  void SetHasTransparency(bool value) { hasTransparency_ = value; }
  // The frame's first graphic control extension.
  TGIFGraphicControlExtension* ControlBlock() const { return controlBlock_; }
  void SetControlBlock(TGIFGraphicControlExtension* extension) { controlBlock_ = extension; }

  HPALETTE FramePaletteHandle();
  void SetFramePalette(HPALETTE palette);
  // The cached rendering of the frame, built on first use unless the frame is empty (painting,
  // gif/render/); a const frame shows only what is cached.
  TBitmap* FrameBitmap();
  const TBitmap* FrameBitmap() const { return frameBitmap_.get(); }
  void NewFrameBitmap();
  void ReleaseFrameBitmap() { frameBitmap_.reset(); }

  // Conversion (gif/convert/). Another frame is copied; a bitmap, any other graphic or a
  // picture's graphic is imported, a true-colour one reduced to a palette first; null resets
  // the frame and the frame itself changes nothing. Anything else raises EConvertError.
  void Assign(const TPersistent* source) override;
  // The picture the import made (or copied) becomes the frame's cached bitmap.
  void SetFrameBitmap(std::unique_ptr<TBitmap> bitmap) { frameBitmap_ = std::move(bitmap); }

  // ---- Painting (gif/render/)
  // The transparency mask, a monochrome bitmap of the frame's size with 1 where the pixel has the
  // transparent index; none when no pixel has it. Built with the frame bitmap.
  const TBitmap* FrameMask() const { return frameMask_.get(); }
  bool MaskPending() const { return maskPending_; }
  void ReleaseMask();
  // Rebuilds the frame bitmap first when a mask is pending; whether there is a mask.
  bool MaskAvailable();
  // Without tile, rect stands for the whole logical screen and the frame goes to MapToTarget of it.
  void PaintTo(TCanvas& canvas, const TRect& rect, bool tile, bool transparent);
  // Where the frame lies when the logical screen is drawn into rect.
  TRect MapToTarget(const TRect& rect) const;
  // A TBitmap takes a copy of the frame bitmap; anything else raises the assignment error.
  void AssignTo(TPersistent& dest) const override;

  TGIFPlacement Placement;

 private:
  std::unique_ptr<TBitmap> frameBitmap_;
  HPALETTE paletteCache_;
  std::vector<uint8_t> pixelBuffer_;  // Width x Height indices, rows top to bottom, back to back
  TGIFLocalColorMap localColors_;
  TGIFExtensionList extensionBlocks_;
  bool hasTransparency_ = false;
  TGIFGraphicControlExtension* controlBlock_ = nullptr;
  std::unique_ptr<TBitmap> frameMask_;
  bool maskPending_ = true;  // the next build makes the mask
};

}  // namespace velto
