/*
 * Holds a GIF colour table as RGB triplets and keeps it in step with the pixels that index it. The
 * base class stores the entries, grows their storage in steps, reads and writes the table, finds
 * and appends colours, and sorts the table by usage. The image-wide and per-frame subclasses
 * supply CountUsage and RemapPixels over the frames that use the map. Their ColorsChanged clears
 * the owner's palette; Assign, the append, delete and import methods, and a reordering SortByUsage
 * call it. isSorted_ tells FindColor which end of the table to search from.
 */
#include "gif/GIFColorMap.h"

#include <algorithm>

#include "gif/GIFControlExtension.h"
#include "gif/GIFHeader.h"
#include "gif/GIFImage.h"
#include "gif/GIFSubImage.h"
#include "gif/coding/GIFErrors.h"

namespace velto {

namespace {

TGIFColor ToTriplet(TColor color) { return {GetRValue(color), GetGValue(color), GetBValue(color)}; }

// Largest count first. The pivot is the middle record's count; the left part is sorted by
// recursion and the right part by the loop, which fixes where equal counts end up.
void QuickSortByCount(std::vector<TUsageCount>& records, int left, int right) {
  int i;
  // Counts 1, 5, 3 end as 5, 3, 1: the first pass swaps 5 to the front, the left part needs no
  // recursion, and the loop then orders the last two.
  do {
    i = left;
    int j = right;
    const int pivot = records[(left + right) / 2].Count;
    do {
      while (records[i].Count > pivot) ++i;
      while (records[j].Count < pivot) --j;
      if (i <= j) {
        std::swap(records[i], records[j]);
        ++i;
        --j;
      }
    } while (i <= j);
    if (left < j) QuickSortByCount(records, left, j);
    left = i;
  } while (i < right);
}

void StartHistogram(std::vector<TUsageCount>& histogram, int entryCount) {
  // Every count starts at zero and Index records the entry's own place, so after sorting each
  // record still names its old index.
  histogram.assign(entryCount, {});
  for (int i = 0; i < entryCount; ++i) histogram[i].Index = i;
}

}  // namespace

// Gives the smallest bit count, at least 1, whose power of two holds n colours: 2 gives 1, 5 gives
// 3, 256 gives 8, and zero or a negative n gives 0.
int BitsForColors(int n) {
  if (n <= 0) return 0;
  int bits = 1;
  while ((1 << bits) < n) ++bits;
  return bits;
}

void TGIFColorMap::Assign(const TPersistent* source) {
  const auto* other = dynamic_cast<const TGIFColorMap*>(source);
  if (!other) return TPersistent::Assign(source);
  if (other == this) return;
  entries_ = other->entries_;
  entryCount_ = other->entryCount_;
  isSorted_ = other->isSorted_;
  ColorsChanged();
}

void TGIFColorMap::Reset() {
  entries_.clear();
  entries_.shrink_to_fit();
  entryCount_ = 0;
  isSorted_ = false;
}

void TGIFColorMap::ReserveEntries(int count) {
  if (count < EntryCapacity()) return;
  // Storage grows to 16 entries, and above that to multiples of 32 capped at kMaxColorEntries: 17
  // gives 32 and 40 gives 64. Nothing grows while count is below the capacity.
  const int capacity = count <= 16 ? 16 : std::min((count + 31) / 32 * 32, kMaxColorEntries);
  entries_.resize(capacity);
}

void TGIFColorMap::LoadEntries(TStream& stream, int count) {
  Reset();
  ReserveEntries(count);
  // Entries are read as raw 3-byte triplets, count of them in a row.
  ReadExact(stream, entries_.data(), int64_t(3) * count);
  entryCount_ = count;
}

void TGIFColorMap::SaveEntries(TStream& stream) const {
  // An empty map writes nothing; any other map is padded with value-initialised entries up to 1 <<
  // IndexBits() entries.
  if (entryCount_ == 0) return;
  std::vector<TGIFColor> padded(size_t(1) << IndexBits());
  std::copy_n(entries_.begin(), entryCount_, padded.begin());
  stream.WriteBuffer(padded.data(), int64_t(3) * padded.size());
}

int TGIFColorMap::FindColor(TColor color) const {
  const TGIFColor wanted = ToTriplet(color);
  // A sorted map is searched from the front, where the most used colours are, and an unsorted one
  // from the back. With duplicates the result is the lowest index when sorted and the highest when
  // not; an absent colour gives -1.
  if (isSorted_) {
    for (int i = 0; i < entryCount_; ++i)
      if (entries_[i] == wanted) return i;
  } else {
    for (int i = entryCount_ - 1; i >= 0; --i)
      if (entries_[i] == wanted) return i;
  }
  return -1;
}

int TGIFColorMap::AppendColor(TColor color) {
  if (entryCount_ >= kMaxColorEntries) RaiseGIFError(gifmsg::kColorMapOverflow);
  ReserveEntries(entryCount_ + 1);
  entries_[entryCount_] = ToTriplet(color);
  ++entryCount_;
  isSorted_ = false;
  ColorsChanged();
  return entryCount_ - 1;
}

int TGIFColorMap::AppendColorOnce(TColor color) {
  const int found = FindColor(color);
  return found >= 0 ? found : AppendColor(color);
}

void TGIFColorMap::DeleteEntry(int index) {
  if (index < 0 || index >= entryCount_) RaiseGIFError(gifmsg::kInvalidColorIndex);
  // Later entries move down one place, so their indices drop by one.
  std::copy(entries_.begin() + index + 1, entries_.begin() + entryCount_, entries_.begin() + index);
  --entryCount_;
  isSorted_ = false;
  ColorsChanged();
}

TColor TGIFColorMap::ColorAt(int index) {
  // An out-of-range index warns and reads entry 0 instead; on an empty map the warning is followed
  // by an error.
  if (index < 0 || index >= entryCount_) {
    ReportWarning(kGIFWarningSeverity, gifmsg::kInvalidColorIndex);
    if (entryCount_ == 0) RaiseGIFError(gifmsg::kColorMapEmpty);
    index = 0;
  }
  const TGIFColor& entry = entries_[index];
  return RGB(entry.Red, entry.Green, entry.Blue);
}

void TGIFColorMap::FromPaletteHandle(const HPALETTE& palette) {
  Reset();
  TPaletteEntry read[kMaxColorEntries];
  const int count = palette ? GetPaletteEntries(palette, 0, kMaxColorEntries, read) : 0;
  if (count <= 0) return;
  ReserveEntries(count);
  for (int i = 0; i < count; ++i) entries_[i] = {read[i].peRed, read[i].peGreen, read[i].peBlue};
  entryCount_ = count;
  ColorsChanged();
}

void TGIFColorMap::FromRGBQuads(const uint8_t* quads, int count) {
  Reset();
  if (count <= 0) return;
  count = std::min(count, kMaxColorEntries);
  ReserveEntries(count);
  // Quads are stored blue, green, red, reserved, hence the offsets 2, 1 and 0; a count above
  // kMaxColorEntries is cut to it.
  for (int i = 0; i < count; ++i) entries_[i] = {quads[4 * i + 2], quads[4 * i + 1], quads[4 * i]};
  entryCount_ = count;
  ColorsChanged();
}

HPALETTE TGIFColorMap::ToPaletteHandle() const {
  if (entryCount_ == 0) return nullptr;
  TLogPalette logPalette;
  logPalette.palVersion = 0x300;
  for (int i = 0; i < entryCount_; ++i)
    logPalette.palPalEntry.push_back({entries_[i].Red, entries_[i].Green, entries_[i].Blue, PC_NOCOLLAPSE});
  return CreatePalette(logPalette);
}

bool TGIFColorMap::SortByUsage() {
  if (entryCount_ < 2) return false;
  // The flag is set before the in-order return, so a table found already in order is marked sorted
  // as well.
  isSorted_ = true;
  std::vector<TUsageCount> records;
  CountUsage(records);
  QuickSortByCount(records, 0, entryCount_ - 1);

  bool inOrder = true;
  for (int i = 0; i < entryCount_ && inOrder; ++i) inOrder = records[i].Index == i;
  // A table already in order returns true without touching any pixels, and its unused entries stay
  // counted.
  if (inOrder) return true;

  std::vector<uint8_t> oldToNew(entryCount_);
  std::vector<TGIFColor> sorted(entries_.size());
  int used = 0;
  // For example, counts 0, 7, 2 sort to indices 1, 2, 0, so oldToNew is 2, 0, 1 and used is 2. The
  // unused colour moves last and falls outside the new count.
  for (int position = 0; position < entryCount_; ++position) {
    oldToNew[records[position].Index] = static_cast<uint8_t>(position);
    sorted[position] = entries_[records[position].Index];
    if (records[position].Count > 0) ++used;
  }
  RemapPixels(oldToNew);
  entries_ = std::move(sorted);
  entryCount_ = used;
  ColorsChanged();
  return true;
}

void CountFrameUsage(const TGIFSubImage& frame, std::vector<TUsageCount>& histogram) {
  const uint8_t* pixels = frame.PixelBuffer();
  const int entries = static_cast<int>(histogram.size());
  // Pixel values beyond the table are not counted.
  for (int64_t i = 0; i < frame.PixelBufferSize(); ++i)
    if (pixels[i] < entries) ++histogram[pixels[i]].Count;
}

void RemapFramePixels(TGIFSubImage& frame, const std::vector<uint8_t>& oldToNew) {
  uint8_t* pixels = frame.PixelBuffer();
  const size_t entries = oldToNew.size();
  for (int64_t i = 0; i < frame.PixelBufferSize(); ++i)
    if (pixels[i] < entries) pixels[i] = oldToNew[pixels[i]];
  TGIFGraphicControlExtension* control = frame.ControlBlock();
  // The transparent index follows its colour, but only for a frame with transparency whose index
  // lies inside the table.
  if (frame.HasTransparency() && control && control->ControlRecord.TransparentIndex < entries)
    control->ControlRecord.TransparentIndex = oldToNew[control->ControlRecord.TransparentIndex];
  frame.ReleaseFrameBitmap();
}

void TGIFGlobalColorMap::ReportWarning(uint8_t severity, const std::string& message) {
  if (TGIFImage* image = ownerHeader_.ParentImage()) image->ReportWarning(this, severity, message);
}

void TGIFGlobalColorMap::CountUsage(std::vector<TUsageCount>& histogram) {
  StartHistogram(histogram, EntryCount());
  TGIFImage* image = ownerHeader_.ParentImage();
  // Without a parent image the histogram keeps its zero counts.
  if (!image) return;
  for (int i = 0; i < image->Frames().ItemCount(); ++i) {
    TGIFSubImage& frame = *image->Frames().ItemAt(i);
    // Frames whose active colours are another map, such as their own local table, are not counted.
    if (&frame.ActiveColors() == this) CountFrameUsage(frame, histogram);
  }
}

void TGIFGlobalColorMap::RemapPixels(const std::vector<uint8_t>& oldToNew) {
  TGIFImage* image = ownerHeader_.ParentImage();
  if (!image) return;
  for (int i = 0; i < image->Frames().ItemCount(); ++i) {
    TGIFSubImage& frame = *image->Frames().ItemAt(i);
    if (&frame.ActiveColors() == this) RemapFramePixels(frame, oldToNew);
  }
}

bool TGIFGlobalColorMap::SortByUsage() {
  TGIFImage* image = ownerHeader_.ParentImage();
  // Without a parent image or any frame there are no pixels to count, so nothing is sorted and the
  // result is false.
  if (!image || image->Frames().ItemCount() == 0) return false;
  return TGIFColorMap::SortByUsage();
}

void TGIFGlobalColorMap::ColorsChanged() {
  if (TGIFImage* image = ownerHeader_.ParentImage()) image->SetPalette(nullptr);
}

void TGIFLocalColorMap::ReportWarning(uint8_t severity, const std::string& message) {
  if (TGIFImage* image = ownerFrame_.ParentImage()) image->ReportWarning(this, severity, message);
}

void TGIFLocalColorMap::CountUsage(std::vector<TUsageCount>& histogram) {
  StartHistogram(histogram, EntryCount());
  CountFrameUsage(ownerFrame_, histogram);
}

void TGIFLocalColorMap::RemapPixels(const std::vector<uint8_t>& oldToNew) { RemapFramePixels(ownerFrame_, oldToNew); }

void TGIFLocalColorMap::ColorsChanged() { ownerFrame_.SetFramePalette(nullptr); }

}  // namespace velto
