// How a frame takes its picture from another frame, a bitmap or any other graphic.

#include <cstring>
#include <exception>

#include "gif/GIFExtension.h"
#include "gif/GIFImage.h"
#include "gif/GIFSubImage.h"
#include "gif/coding/GIFErrors.h"
#include "gif/convert/ImportProgress.h"
#include "gif/convert/MaskImport.h"
#include "gif/convert/ReduceToPalette.h"
#include "gif/convert/RowImport.h"
#include "gif/dib/DIBReader.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Picture.h"

namespace velto {

namespace {

// A frame's placement holds 16-bit sizes.
constexpr int kMaxFrameSide = 0xFFFF;

struct ReductionSettings {
  TReductionMethod method;
  TDiffusionKind diffusion;
  int32_t paletteBits;
};

ReductionSettings SettingsOf(const TGIFImage& image) {
  return {image.ReductionMethod, image.DiffusionKind, image.PaletteBits};
}

// A frame without an image reduces as a new image would.
ReductionSettings SettingsFor(const TGIFSubImage& frame) {
  if (const TGIFImage* image = frame.ParentImage()) return SettingsOf(*image);
  return SettingsOf(TGIFImage());
}

void ImportRows(TGIFSubImage& frame) {
  TPixelFormat format = frame.FrameBitmap()->PixelFormat();
  if (format != pf1bit && format != pf4bit && format != pf8bit) format = pf24bit;
  TDIBReader reader(*frame.FrameBitmap(), format);
  switch (format) {
    case pf1bit: return CopyIndexed1(frame, reader);
    case pf4bit: return CopyIndexed4(frame, reader);
    case pf8bit: return CopyIndexed8(frame, reader);
    default: return CollectColors24(frame, reader);
  }
}

// The source is the caller's bitmap: a true-colour one is left converted to 24 bits.
void ImportBitmap(TGIFSubImage& frame, TBitmap& source) {
  frame.Reset();
  // A palette cached from an earlier picture would drop the new frame bitmap at the first change
  // of the colour map, in the middle of reading it.
  frame.SetFramePalette(nullptr);
  if (source.Empty()) return;
  if (source.Width() > kMaxFrameSide || source.Height() > kMaxFrameSide) RaiseGIFError(gifmsg::kInvalidImageSize);
  frame.SetWidth(source.Width());
  frame.SetHeight(source.Height());

  const TPixelFormat format = source.PixelFormat();
  if (format == pf1bit || format == pf4bit || format == pf8bit) {
    frame.NewFrameBitmap();
    frame.FrameBitmap()->Assign(&source);
  } else {
    const ReductionSettings settings = SettingsFor(frame);
    frame.SetFrameBitmap(ReduceToPalette(source, settings.method, settings.diffusion, settings.paletteBits, nullptr));
  }
  frame.AllocatePixels();

  ReportImportProgress(frame, TProgressStage::psStarting, 0);
  try {
    ImportRows(frame);
    if (source.Transparent()) {
      TBitmap mask;
      mask.Assign(source.MaskHandle());
      MarkMaskedPixels(frame, mask);
    }
  } catch (...) {
    ReportImportProgress(frame, TProgressStage::psEnding, 0);
    throw;
  }
  ReportImportProgress(frame, TProgressStage::psEnding, 100);
}

void RenderViaCanvas(TBitmap& bitmap, TGraphic& graphic) {
  bitmap.SetHeight(graphic.Height());
  bitmap.SetWidth(graphic.Width());
  bitmap.SetPixelFormat(pf24bit);
  bitmap.Canvas().Draw(0, 0, graphic);
}

void ImportGraphic(TGIFSubImage& frame, TGraphic& graphic) {
  frame.Reset();
  if (graphic.Empty()) return;
  TBitmap bitmap;
  // The platform's assignment knows the graphics that can give a bitmap; the others draw
  // themselves.
  try {
    bitmap.Assign(&graphic);
  } catch (const std::exception&) {
    RenderViaCanvas(bitmap, graphic);
  }
  ImportBitmap(frame, bitmap);
}

void CopyFrame(TGIFSubImage& frame, const TGIFSubImage& source) {
  frame.Reset();
  if (source.IsEmpty()) return;
  frame.SetPlacement(source.Left(), source.Top(), source.Width(), source.Height());
  frame.Placement.PlacementFlags = source.Placement.PlacementFlags;
  frame.SetHasTransparency(source.HasTransparency());
  frame.AllocatePixels();
  std::memcpy(frame.PixelBuffer(), source.PixelBuffer(), static_cast<size_t>(source.PixelBufferSize()));
  frame.LocalColors().Assign(&source.LocalColors());

  // The extensions travel as they would in a file, so every kind is copied by its own code.
  TMemoryStream stream;
  const_cast<TGIFExtensionList&>(source.ExtensionBlocks()).SaveToStream(stream);  // saving changes nothing
  stream.SetPosition(0);
  frame.ExtensionBlocks().LoadFromStream(stream, &frame);

  if (const TBitmap* bitmap = source.FrameBitmap()) {
    frame.NewFrameBitmap();
    frame.FrameBitmap()->Assign(bitmap);
  }
}

}  // namespace

void TGIFSubImage::Assign(const TPersistent* source) {
  if (source == this) return;
  if (!source) return Reset();
  if (const auto* frame = dynamic_cast<const TGIFSubImage*>(source)) return CopyFrame(*this, *frame);
  // Importing converts a true-colour bitmap in place and lets a graphic draw itself, neither of
  // which the caller's object is const for.
  if (const auto* bitmap = dynamic_cast<const TBitmap*>(source))
    return ImportBitmap(*this, const_cast<TBitmap&>(*bitmap));
  if (const auto* graphic = dynamic_cast<const TGraphic*>(source))
    return ImportGraphic(*this, const_cast<TGraphic&>(*graphic));
  if (const auto* picture = dynamic_cast<const TPicture*>(source)) return Assign(picture->Graphic());
  TGIFItem::Assign(source);
}

}  // namespace velto
