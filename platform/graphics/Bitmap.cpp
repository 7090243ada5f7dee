/*
 * Keeps a picture's pixels in one Dib and reaches them only through the platform's pixel, blit and
 * conversion helpers. Resizing, format changes, palette and colour-table edits, assignment and
 * loading all replace or rewrite dib_ and then call Changed, so the owner hears of every edit. The
 * palette handle and the transparency mask are built lazily from the pixels and colour table, and
 * dropped when those change. A canvas, created on first use, draws back into the same Dib.
 */
#include "platform/graphics/Bitmap.h"

#include <algorithm>
#include <cstring>

#include "platform/bmp/BmpFile.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Memory.h"
#include "platform/core/Messages.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/PixelConvert.h"
#include "platform/graphics/StretchBlt.h"

namespace velto {

namespace {

// pfDevice, pf24bit and pfCustom all fall to Bgr24, so switching among them converts no pixels.
DibFormat StorageOf(TPixelFormat format) {
  switch (format) {
    case pf1bit: return DibFormat::Bits1;
    case pf4bit: return DibFormat::Bits4;
    case pf8bit: return DibFormat::Bits8;
    case pf15bit: return DibFormat::Rgb555;
    case pf16bit: return DibFormat::Rgb565;
    case pf32bit: return DibFormat::Bgra32;
    default: return DibFormat::Bgr24;
  }
}

// Bgr24 maps back to pf24bit, never pfDevice, so a loaded 24-bit file reports an explicit format.
TPixelFormat PixelFormatOf(DibFormat format) {
  switch (format) {
    case DibFormat::Bits1: return pf1bit;
    case DibFormat::Bits4: return pf4bit;
    case DibFormat::Bits8: return pf8bit;
    case DibFormat::Rgb555: return pf15bit;
    case DibFormat::Rgb565: return pf16bit;
    case DibFormat::Bgra32: return pf32bit;
    case DibFormat::Bgr24: break;
  }
  return pf24bit;
}

// Whitens everything outside the top-left fromX by fromY block. For a 4x3 bitmap grown to 6x5,
// rows 0..2 are whitened from x 4 and rows 3..4 entirely.
void FillWhite(Dib& dib, int32_t fromX, int32_t fromY) {
  if (dib.Empty()) return;
  const uint8_t white[3] = {255, 255, 255};
  PixelWriter writer(dib);
  for (int32_t y = 0; y < dib.height; ++y) {
    uint8_t* row = dib.Row(y);
    const int32_t startX = y >= fromY ? 0 : fromX;
    // 24-bit rows are white bytes throughout, so one memset replaces the per-pixel writer.
    if (dib.format == DibFormat::Bgr24) {
      std::memset(row + 3 * static_cast<size_t>(startX), 0xFF, 3 * static_cast<size_t>(dib.width - startX));
      continue;
    }
    for (int32_t x = startX; x < dib.width; ++x) writer.Put(row, x, white);
  }
}

}  // namespace

TBitmap::TBitmap() = default;
TBitmap::~TBitmap() = default;

void TBitmap::SetSize(int width, int height) {
  // Negative sizes clamp to 0, giving an empty bitmap.
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == dib_.width && height == dib_.height) return;
  Dib resized;
  resized.Allocate(width, height, dib_.format);
  // The colour table carries over so an indexed bitmap keeps its colours.
  resized.colorTable = dib_.colorTable;
  const int32_t keepWidth = std::min(width, dib_.width), keepHeight = std::min(height, dib_.height);
  FillWhite(resized, keepWidth, keepHeight);
  // The kept block is copied 1:1, source and destination rectangles being equal.
  if (keepWidth > 0 && keepHeight > 0)
    StretchBlt(resized, Rect(0, 0, keepWidth, keepHeight), dib_, Rect(0, 0, keepWidth, keepHeight));
  dib_ = std::move(resized);
  Changed();
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
  if (format == pixelFormat_) return;
  // Formats sharing a storage, such as pfDevice and pf24bit, change only pixelFormat_.
  const DibFormat storage = StorageOf(format);
  if (storage != dib_.format) {
    // An empty bitmap has no pixels to convert, so only its storage and default table change.
    if (dib_.Empty()) {
      dib_.format = storage;
      dib_.colorTable = DefaultColorTable(storage);
      dib_.pixels.clear();
    } else {
      dib_ = ConvertDib(dib_, storage);
    }
    // An indexed palette would mirror the old table, so it is dropped and Palette() rebuilds it.
    if (IsIndexed(storage)) palette_.reset();
  }
  pixelFormat_ = format;
  Changed();
}

uint8_t* TBitmap::ScanLine(int y) {
  if (y < 0 || y >= dib_.height) throw EInvalidGraphicOperation(msg::kScanLineRange);
  return dib_.Row(y);
}

const uint8_t* TBitmap::ScanLine(int y) const {
  if (y < 0 || y >= dib_.height) throw EInvalidGraphicOperation(msg::kScanLineRange);
  return dib_.Row(y);
}

HPALETTE TBitmap::Palette() const {
  // Built on first call from the colour table and cached in the mutable palette_; SetColorTable,
  // LoadFromDib and a format change to an indexed storage reset it.
  if (IsIndexed(dib_.format) && !palette_ && !dib_.colorTable.empty()) {
    std::vector<TPaletteEntry> entries;
    // The table holds blue, green, red; palette entries hold red, green, blue.
    for (const RGBQuad& q : dib_.colorTable) entries.push_back({q.rgbRed, q.rgbGreen, q.rgbBlue, 0});
    palette_ = CreatePalette(std::move(entries));
  }
  return palette_;
}

void TBitmap::SetPalette(HPALETTE palette) {
  // Handles compare by identity, so the same palette object is a no-op.
  if (palette == palette_) return;
  if (IsIndexed(dib_.format) && palette) {
    std::vector<RGBQuad> table;
    for (const TPaletteEntry& e : palette->palPalEntry) table.push_back({e.peBlue, e.peGreen, e.peRed, 0});
    // Entries beyond what the storage can index are cut off.
    table.resize(std::min<size_t>(table.size(), MaxColors(dib_.format)));
    dib_.colorTable = std::move(table);
  }
  // A deep bitmap or a null palette only stores the handle; the colour table stays as it was.
  palette_ = std::move(palette);
  SetPaletteModified(true);
  Changed();
}

void TBitmap::SetColorTable(std::vector<RGBQuad> table) {
  if (!IsIndexed(dib_.format)) return;
  // Surplus entries are cut to the storage's colour count.
  table.resize(std::min<size_t>(table.size(), MaxColors(dib_.format)));
  dib_.colorTable = std::move(table);
  palette_.reset();
  Changed();
}

TColor TBitmap::TransparentColor() const {
  if (transparentColor_ != clDefault || Empty()) return transparentColor_;
  // Rows are top-down, so Height() - 1 is the bottom row; an empty bitmap returns clDefault
  // itself.
  return Pixel(0, Height() - 1);
}

const TBitmap* TBitmap::MaskHandle() const {
  if (Empty()) return nullptr;
  // A fresh mask is built on every call, and storing it in mask_ frees the previous one.
  auto mask = std::make_unique<TBitmap>();
  mask->SetPixelFormat(pf1bit);
  mask->dib_.Allocate(dib_.width, dib_.height, DibFormat::Bits1);
  const TColor key = ColorToRGB(TransparentColor());
  const uint8_t keyBgr[3] = {GetBValue(key), GetGValue(key), GetRValue(key)};
  std::vector<uint8_t> bgr(3 * static_cast<size_t>(dib_.width));
  for (int32_t y = 0; y < dib_.height; ++y) {
    ReadPixelsBgr(dib_, y, 0, dib_.width, bgr.data());
    uint8_t* out = mask->dib_.Row(y);
    // Bits run most significant first: x 10 sets 0x20 in byte 1.
    for (int32_t x = 0; x < dib_.width; ++x)
      if (std::memcmp(&bgr[3 * static_cast<size_t>(x)], keyBgr, 3) == 0) out[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
  }
  mask_ = std::move(mask);
  return mask_.get();
}

TCanvas& TBitmap::Canvas() {
  // Created once and owned here; it refers back to this bitmap.
  if (!canvas_) canvas_ = std::make_unique<TCanvas>(*this);
  return *canvas_;
}

void TBitmap::Assign(const TPersistent* source) {
  if (source == this) return;
  if (!source) {
    // Null empties the bitmap but keeps its storage and pixel format.
    Dib empty;
    empty.format = dib_.format;
    ReplaceDib(std::move(empty), pixelFormat_);
    return;
  }
  if (const auto* bitmap = dynamic_cast<const TBitmap*>(source)) {
    // Palettes are immutable shared objects, so sharing the handle is enough.
    palette_ = bitmap->palette_;
    transparentColor_ = bitmap->transparentColor_;
    SetTransparent(bitmap->Transparent());
    // ReplaceDib takes its Dib by value, so the source's pixels are copied.
    ReplaceDib(bitmap->dib_, bitmap->pixelFormat_);
    return;
  }
  TGraphic::Assign(source);
}

void TBitmap::Draw(TCanvas& canvas, const TRect& rect) {
  if (Empty()) return;
  // MaskHandle is not null here because the bitmap is not empty.
  const Dib* mask = Transparent() ? &MaskHandle()->Image() : nullptr;
  if (&canvas.Bitmap() == this) {
    // Drawing onto its own canvas would read pixels already overwritten, so the source is copied
    // first.
    const Dib copy = dib_;
    StretchBlt(dib_, rect, copy, Rect(0, 0, copy.width, copy.height), mask);
  } else {
    StretchBlt(canvas.Bitmap().Image(), rect, dib_, Rect(0, 0, dib_.width, dib_.height), mask);
  }
  canvas.Changed();
}

void TBitmap::LoadFromStream(TStream& stream) {
  // The file is read whole into memory that the read itself fills: no zero-fill of a block as
  // large as the picture before it is overwritten.
  const int64_t here = stream.Position();
  const int64_t size = stream.Size();
  // A stream that cannot give a usable position and size is read to its end instead.
  if (here < 0 || size < here) {
    const std::vector<uint8_t> bytes = ReadRemaining(stream);
    LoadFromDib(ReadBmp(bytes.data(), bytes.size()));
    return;
  }
  const auto bytes = AllocateUninitialized(static_cast<uint64_t>(size - here));
  const int64_t read = stream.Read(bytes.get(), size - here);
  // Only the bytes actually read are parsed, so a short read never exposes the unfilled tail.
  LoadFromDib(ReadBmp(bytes.get(), static_cast<size_t>(read)));
}

void TBitmap::SaveToStream(TStream& stream) { WriteBmp(dib_, stream); }

TColor TBitmap::Pixel(int x, int y) const {
  // -1 marks a point outside the bitmap.
  if (x < 0 || y < 0 || x >= dib_.width || y >= dib_.height) return -1;
  uint8_t bgr[3];
  ReadPixelsBgr(dib_, y, x, 1, bgr);
  return RGB(bgr[2], bgr[1], bgr[0]);
}

void TBitmap::SetPixel(int x, int y, TColor color) {
  // Points outside the bitmap are ignored without raising.
  if (x < 0 || y < 0 || x >= dib_.width || y >= dib_.height) return;
  const uint8_t bgr[3] = {GetBValue(color), GetGValue(color), GetRValue(color)};
  PixelWriter(dib_).Put(dib_.Row(y), x, bgr);
  Changed();
}

void TBitmap::LoadFromDib(Dib dib) {
  // The old palette belongs to the old table; Palette() rebuilds from the new one.
  palette_.reset();
  const TPixelFormat format = PixelFormatOf(dib.format);
  ReplaceDib(std::move(dib), format);
}

void TBitmap::ReplaceDib(Dib dib, TPixelFormat format) {
  dib_ = std::move(dib);
  pixelFormat_ = format;
  // An indexed Dib arriving without a table receives the storage's default, so indices always have
  // colours.
  if (IsIndexed(dib_.format) && dib_.colorTable.empty()) dib_.colorTable = DefaultColorTable(dib_.format);
  Changed();
}

}  // namespace velto
