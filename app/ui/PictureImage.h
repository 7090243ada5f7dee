#pragma once
// What the preview and the viewer show: a file loaded through TPicture, which picks the graphic by
// the file's extension, painted into an image Qt can draw: at its own size for the viewer, and for
// the preview a JPEG at a reduced scale where the preview is small enough.

#include <QImage>
#include <QSize>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

namespace velto {

class TGraphic;
class TPicture;

// The graphic painted at its own size; a null image for an empty one.
QImage RenderGraphic(TGraphic& graphic);

// A picture for a view that shows it shrunk: a JPEG is decoded at the largest DCT reduction that
// still gives every pixel the view shows, a fraction of the work of a full decode for a large
// photograph; a format whose reader hands out rows (BMP, PNG, WebP, ...) gives only the rows and
// columns under the shown pixels; a GIF is rendered whole. While the image is reduced the JPEG
// stays loaded, or the file is read again, so that a view grown larger can have more of its pixels.
class TShrunkPicture {
 public:
  TShrunkPicture();
  ~TShrunkPicture();
  TShrunkPicture(const TShrunkPicture&) = delete;
  TShrunkPicture& operator=(const TShrunkPicture&) = delete;

  // Loads the file and renders it for the pixels that shownPixels gives for the picture's own
  // size. Raises the loader's exception when the extension is unknown or the file cannot be read
  // or decoded, and then keeps the picture loaded before.
  void Load(const QString& fileName, const std::function<QSize(QSize)>& shownPixels);
  // Renders the picture again, larger, when the image falls short of shownPixels on either side
  // and a reduced decode was kept; true when the image changed. A failing decode keeps the image.
  bool Cover(QSize shownPixels);

  // The picture's own size, upright; 0 x 0 before a picture is loaded.
  QSize Size() const { return size_; }
  // The rendered picture: of the picture's own size, or smaller but at least as large as the
  // pixels shown on each side. A null image for an empty picture.
  const QImage& Image() const { return image_; }

 private:
  void Show(QSize size, const QImage& image, std::function<QImage(QSize)> rerender);

  std::function<QImage(QSize)> rerender_;  // the picture for more shown pixels; empty when whole
  QSize size_{0, 0};
  QImage image_;
};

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
