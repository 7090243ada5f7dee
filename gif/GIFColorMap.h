#pragma once
// Colour tables: the header's global table and a frame's local table.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Streams.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/Palette.h"
#include "platform/graphics/Types.h"

namespace velto {

class TGIFHeader;
class TGIFSubImage;

// One entry as stored in the file.
struct TGIFColor {
  uint8_t Red = 0;
  uint8_t Green = 0;
  uint8_t Blue = 0;
  friend bool operator==(const TGIFColor&, const TGIFColor&) = default;
};
static_assert(sizeof(TGIFColor) == 3, "tables are read and written as packed triplets");

// How many pixels use an entry.
struct TUsageCount {
  int Count = 0;
  int Index = 0;
};

inline constexpr int kMaxColorEntries = 256;

// Index bits a table of n colours needs: 0 for none, else the smallest b >= 1 with 2^b >= n.
int BitsForColors(int n);

class TGIFColorMap : public TPersistent {
 public:
  TGIFColorMap() = default;
  TGIFColorMap(const TGIFColorMap&) = delete;
  TGIFColorMap& operator=(const TGIFColorMap&) = delete;

  void Assign(const TPersistent* source) override;

  virtual void ReportWarning(uint8_t severity, const std::string& message) = 0;
  // One record per entry: the entry's index and the number of pixels using it.
  virtual void CountUsage(std::vector<TUsageCount>& histogram) = 0;
  // Every pixel value p becomes oldToNew[p], and so does a transparent index.
  virtual void RemapPixels(const std::vector<uint8_t>& oldToNew) = 0;
  // Puts the entries in order of use, most used first, and drops the unused ones at the end;
  // false when it did not run.
  virtual bool SortByUsage();
  virtual void ColorsChanged() = 0;

  int EntryCount() const { return entryCount_; }
  int EntryCapacity() const { return static_cast<int>(entries_.size()); }
  bool IsSorted() const { return isSorted_; }
  void SetSorted(bool value) { isSorted_ = value; }
  const TGIFColor& Entry(int index) const { return entries_[index]; }
  int IndexBits() const { return BitsForColors(entryCount_); }

  void Reset();
  void ReserveEntries(int count);
  void LoadEntries(TStream& stream, int count);
  // The entries padded with black to a power of two; nothing for an empty table.
  void SaveEntries(TStream& stream) const;

  // An exact match, or -1. A sorted table answers its first match, an unsorted one its last.
  int FindColor(TColor color) const;
  int AppendColor(TColor color);
  int AppendColorOnce(TColor color);
  void DeleteEntry(int index);
  TColor ColorAt(int index);

  void FromPaletteHandle(const HPALETTE& palette);
  // Four-byte entries in blue, green, red, reserved order.
  void FromRGBQuads(const uint8_t* quads, int count);
  HPALETTE ToPaletteHandle() const;

 private:
  std::vector<TGIFColor> entries_;  // EntryCapacity slots, the first EntryCount in use
  int entryCount_ = 0;
  bool isSorted_ = false;
};

class TGIFGlobalColorMap : public TGIFColorMap {
 public:
  explicit TGIFGlobalColorMap(TGIFHeader& header) : ownerHeader_(header) {}
  std::string ClassName() const override { return "TGIFGlobalColorMap"; }
  TGIFHeader& OwnerHeader() const { return ownerHeader_; }

  void ReportWarning(uint8_t severity, const std::string& message) override;
  void CountUsage(std::vector<TUsageCount>& histogram) override;
  void RemapPixels(const std::vector<uint8_t>& oldToNew) override;
  bool SortByUsage() override;
  void ColorsChanged() override;

 private:
  TGIFHeader& ownerHeader_;
};

class TGIFLocalColorMap : public TGIFColorMap {
 public:
  explicit TGIFLocalColorMap(TGIFSubImage& frame) : ownerFrame_(frame) {}
  std::string ClassName() const override { return "TGIFLocalColorMap"; }
  TGIFSubImage& OwnerFrame() const { return ownerFrame_; }

  void ReportWarning(uint8_t severity, const std::string& message) override;
  void CountUsage(std::vector<TUsageCount>& histogram) override;
  void RemapPixels(const std::vector<uint8_t>& oldToNew) override;
  void ColorsChanged() override;

 private:
  TGIFSubImage& ownerFrame_;
};

// The parts of CountUsage and RemapPixels that work on one frame's pixels.
void CountFrameUsage(const TGIFSubImage& frame, std::vector<TUsageCount>& histogram);
void RemapFramePixels(TGIFSubImage& frame, const std::vector<uint8_t>& oldToNew);

}  // namespace velto
