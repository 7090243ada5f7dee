#pragma once
// What the preview and the viewer show: a file loaded through TPicture, which picks the graphic by
// the file's extension, painted at its own size into an image Qt can draw.

#include <QImage>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

namespace velto {

class TGraphic;
class TPicture;

// The graphic painted at its own size; a null image for an empty one.
QImage RenderGraphic(TGraphic& graphic);

// Raises the loader's exception when the extension is unknown or the file cannot be read or
// decoded.
QImage LoadPictureImage(const QString& fileName);

// A picture that stays loaded so that it can go on changing: an animated GIF plays, and every new
// look is handed to onChange, at most once per pass of the event loop.
class TLivePicture {
 public:
  explicit TLivePicture(std::function<void(const QImage&)> onChange);
  ~TLivePicture();
  TLivePicture(const TLivePicture&) = delete;
  TLivePicture& operator=(const TLivePicture&) = delete;

  // Loads and returns the first look. A failure raises and keeps the picture loaded before.
  QImage Load(const QString& fileName);
  // Lets the picture go, which stops its animation.
  void Clear();
  // True while a painter plays the picture.
  bool Animating();

 private:
  std::unique_ptr<TPicture> picture_;
  std::function<void(const QImage&)> onChange_;
  QTimer repaint_;
};

}  // namespace velto
