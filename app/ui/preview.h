#pragma once
// Unit preview: TPreviewForm, the small floating window that shows the file under the cursor of
// the file list, shrunk by the main window's PreviewDivisor.

#include <QImage>
#include <QSize>
#include <QWidget>

#include "app/ui/PictureImage.h"

class QLabel;

namespace velto {

class TForm1;

// The preview's size for a picture: each side divided by the divisor and rounded to the nearest
// integer, halves to the even one; then kept between 1 x 1 and the available screen area.
QSize PreviewSize(QSize picture, long double divisor, QSize available);

class TPreviewForm : public QWidget {
 public:
  explicit TPreviewForm(TForm1& form);

  // Stretches its picture over its own size; a released mouse button zooms.
  QLabel* Image1;

  // Loads a file into the picture, decoded for the size the divisor gives it: a large JPEG at a
  // reduced scale. A failure raises and leaves the previous picture.
  void LoadPicture(const QString& fileName, long double divisor);
  // The picture's own size, upright.
  QSize PictureSize() const { return picture_.Size(); }
  // What Image1 stretches: the picture at its own size, or reduced but never smaller than shown.
  const QImage& Picture() const { return picture_.Image(); }
  // Image1 takes the picture's size divided by the divisor, and the window follows it. A reduced
  // picture too small for the new size is decoded again, larger.
  void SizeImage(long double divisor);

  void FormClose();
  void Image1MouseUp(Qt::MouseButton button);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QSize AvailableSize() const;
  // The device pixels Image1 covers at a size: more than its size on a high-density screen.
  QSize ShownPixels(QSize size) const;

  TForm1& form_;
  TShrunkPicture picture_;
};

}  // namespace velto
