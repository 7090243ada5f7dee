#pragma once
// TPicture: holds one graphic and picks its class by file extension.

#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/Graphic.h"

namespace velto {

class TBitmap;

using TGraphicFactory = std::function<std::unique_ptr<TGraphic>()>;

class TPicture : public TPersistent {
 public:
  TPicture();
  ~TPicture() override;
  std::string ClassName() const override { return "TPicture"; }

  // Registers a graphic class for an extension (without the dot; any letter case matches).
  // "bmp" is always known; other classes register at start-up.
  static void RegisterFileFormat(const std::string& extension, const std::string& description,
                                 TGraphicFactory factory);
  static void UnregisterFileFormat(const std::string& extension);
  // The description registered for an extension, or empty.
  static std::string FileFormatDescription(const std::string& extension);

  // Creates the graphic registered for the file's extension and loads the file into it; an
  // unknown extension raises EInvalidGraphic "未知图像文件扩展名 (.%s)".
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName);

  TGraphic* Graphic() const { return graphic_.get(); }
  void SetGraphic(std::unique_ptr<TGraphic> graphic);
  // The graphic as a bitmap; a graphic of another kind is replaced by a new empty bitmap.
  TBitmap& Bitmap();

  int Width() const;
  int Height() const;

  TNotifyEvent OnChange;

 private:
  std::unique_ptr<TGraphic> graphic_;
};

}  // namespace velto
