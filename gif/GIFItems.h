#pragma once
// The base of every GIF block (header, frame, extension, trailer) and the owning list of them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Streams.h"
#include "platform/graphics/Graphic.h"

namespace velto {

class TGIFImage;

class TGIFItem : public TPersistent {
 public:
  explicit TGIFItem(TGIFImage* image) : parentImage_(image) {}
  TGIFItem(const TGIFItem&) = delete;
  TGIFItem& operator=(const TGIFItem&) = delete;

  virtual TGIFImage* ParentImage() const { return parentImage_; }

  // The GIF version (1 for 87a, 2 for 89a) the block needs.
  virtual int RequiredVersion() const { return 1; }
  // Passes a warning to the owning image, naming this item as its sender.
  virtual void ReportWarning(uint8_t severity, const std::string& message);
  virtual void SaveToStream(TStream& stream) = 0;
  virtual void LoadFromStream(TStream& stream) = 0;
  void SaveToFile(const std::string& fileName);
  void LoadFromFile(const std::string& fileName);

 protected:
  TGIFImage* parentImage_;
};

// Owns its items. An item destroyed by anyone else takes itself out first (through Detach), so
// the list never holds a dangling entry.
class TGIFList : public TPersistent {
 public:
  explicit TGIFList(TGIFImage* image) : parentImage_(image) {}
  ~TGIFList() override { RemoveAll(); }
  TGIFList(const TGIFList&) = delete;
  TGIFList& operator=(const TGIFList&) = delete;

  TGIFImage* ParentImage() const { return parentImage_; }
  void SetParentImage(TGIFImage* image) { parentImage_ = image; }

  virtual void ReportWarning(uint8_t severity, const std::string& message);
  // Every item in list order.
  virtual void SaveToStream(TStream& stream);
  virtual void LoadFromStream(TStream& stream, TGIFItem* parent) = 0;

  int ItemCount() const { return static_cast<int>(itemList_.size()); }
  TGIFItem* ItemAt(int index) const { return itemList_.at(index).get(); }
  // Removes the item and frees it.
  void DeleteAt(int index);
  // Removes the item without freeing it and hands it over; null when it is not in the list.
  std::unique_ptr<TGIFItem> Detach(const TGIFItem* item);
  void RemoveAll();

 protected:
  // Returns the item's index.
  int AppendItem(std::unique_ptr<TGIFItem> item);

 private:
  TGIFImage* parentImage_;
  std::vector<std::unique_ptr<TGIFItem>> itemList_;
};

// Forgets an item that is being destroyed from the list that holds it, without freeing it again.
inline void LeaveList(TGIFList& list, const TGIFItem* item) { list.Detach(item).release(); }

}  // namespace velto
