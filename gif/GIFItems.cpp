/*
 * Shared behaviour of GIF blocks and of the list that owns them. Warnings go up to the parent
 * image with the sender named, and file loading and saving wrap a TFileStream around the stream
 * methods. The list saves its items in order and hands out or frees entries by index or by
 * pointer.
 */
#include "gif/GIFItems.h"

#include <algorithm>

#include "gif/GIFImage.h"

namespace velto {

void TGIFItem::ReportWarning(uint8_t severity, const std::string& message) {
  if (TGIFImage* image = ParentImage()) image->ReportWarning(this, severity, message);
}

void TGIFItem::SaveToFile(const std::string& fileName) {
  TFileStream stream(fileName, TFileMode::fmCreate);
  SaveToStream(stream);
}

void TGIFItem::LoadFromFile(const std::string& fileName) {
  TFileStream stream(fileName, TFileMode::fmOpenRead);
  LoadFromStream(stream);
}

void TGIFList::ReportWarning(uint8_t severity, const std::string& message) {
  if (parentImage_) parentImage_->ReportWarning(this, severity, message);
}

void TGIFList::SaveToStream(TStream& stream) {
  for (const auto& item : itemList_) item->SaveToStream(stream);
}

int TGIFList::AppendItem(std::unique_ptr<TGIFItem> item) {
  itemList_.push_back(std::move(item));
  // The size after the push, minus one, so the first item gets index 0.
  return ItemCount() - 1;
}

void TGIFList::DeleteAt(int index) {
  // Out of the list before its destructor runs, which then finds nothing to detach.
  std::unique_ptr<TGIFItem> item = std::move(itemList_.at(index));
  itemList_.erase(itemList_.begin() + index);
}

std::unique_ptr<TGIFItem> TGIFList::Detach(const TGIFItem* item) {
  // Matches by address, so only that exact object is found.
  auto found = std::find_if(itemList_.begin(), itemList_.end(), [item](const auto& p) { return p.get() == item; });
  if (found == itemList_.end()) return nullptr;
  std::unique_ptr<TGIFItem> detached = std::move(*found);
  itemList_.erase(found);
  return detached;
}

// Deletes through DeleteAt one item at a time instead of clearing the vector, so each item is
// already out of the list when its destructor runs.
void TGIFList::RemoveAll() {
  while (!itemList_.empty()) DeleteAt(0);
}

}  // namespace velto
