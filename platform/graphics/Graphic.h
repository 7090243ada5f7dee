#pragma once
// TPersistent, the root of everything that can be assigned, and TGraphic, the abstract picture
// that bitmaps, JPEG and GIF images derive from.

#include <functional>
#include <string>

#include "platform/core/Streams.h"
#include "platform/graphics/Palette.h"
#include "platform/graphics/Types.h"

namespace velto {

class TCanvas;

class TPersistent {
 public:
  virtual ~TPersistent() = default;
  virtual std::string ClassName() const = 0;

  // Copies source into this object. The default asks the source to assign itself; a pair that
  // does not fit raises EConvertError "无法将 %s 赋值给 %s". A null source is such a pair too,
  // unless the class gives null a meaning.
  virtual void Assign(const TPersistent* source);
  // Copies this object into dest; the default raises the conversion error.
  virtual void AssignTo(TPersistent& dest) const;

 protected:
  [[noreturn]] void AssignError(const TPersistent* source) const;
};

enum class TProgressStage { psStarting, psRunning, psEnding };

using TNotifyEvent = std::function<void(TPersistent* sender)>;
using TProgressEvent = std::function<void(TPersistent* sender, TProgressStage stage, uint8_t percentDone,
                                          bool redrawNow, const TRect& rect, const std::string& message)>;

class TGraphic : public TPersistent {
 public:
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual void SetWidth(int width) = 0;
  virtual void SetHeight(int height) = 0;
  virtual bool Empty() const = 0;

  // Paints the picture scaled into rect of the canvas.
  virtual void Draw(TCanvas& canvas, const TRect& rect) = 0;

  virtual HPALETTE Palette() const { return nullptr; }
  virtual void SetPalette(HPALETTE) {}
  virtual bool Transparent() const { return transparent_; }
  virtual void SetTransparent(bool value);

  virtual void LoadFromStream(TStream& stream) = 0;
  virtual void SaveToStream(TStream& stream) = 0;
  // Reads the file through LoadFromStream; a graphic whose reader wants the file's name
  // overrides it.
  virtual void LoadFromFile(const std::string& fileName);
  // Writes through a temporary file that replaces fileName only when complete.
  void SaveToFile(const std::string& fileName);

  bool Modified() const { return modified_; }
  void SetModified(bool value) { modified_ = value; }
  bool PaletteModified() const { return paletteModified_; }
  void SetPaletteModified(bool value) { paletteModified_ = value; }

  TNotifyEvent OnChange;
  TProgressEvent OnProgress;

  // Marks the picture modified and tells the owner.
  virtual void Changed();
  void Progress(TPersistent* sender, TProgressStage stage, uint8_t percentDone, bool redrawNow, const TRect& rect,
                const std::string& message);

 private:
  bool transparent_ = false;
  bool modified_ = false;
  bool paletteModified_ = false;
};

}  // namespace velto
