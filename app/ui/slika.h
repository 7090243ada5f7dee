#pragma once
// Unit slika: TSlikca, the viewer that shows a picture at its own size, with scroll bars when the
// picture is larger than the window.

#include <QPoint>
#include <QSize>
#include <QWidget>

#include "app/ui/PictureImage.h"

class QLabel;
class QScrollArea;

namespace velto {

// The viewer's outer size, frame included, for a picture on a screen: 9 pixels wider and 28
// higher than the picture, but on an axis where the picture does not fit the screen, the screen
// less those allowances, so that the whole frame and its scroll bars stay on the screen.
QSize ViewerSize(QSize picture, QSize screen);

class TSlikca : public QWidget {
 public:
  explicit TSlikca(QWidget* owner);

  // Sizes itself to its picture and centres it; a click hides the viewer.
  QLabel* Image1;
  QScrollArea* ScrollBox;

  // Loads a file into Image1's picture; an animated GIF plays until the viewer hides or loads
  // another file. A failure raises and leaves the viewer as it was.
  void LoadPicture(const QString& fileName);
  QSize PictureSize() const;
  // Shows the viewer with this outer size (frame included), its frame centred on centre.
  void ShowFramed(QSize outer, QPoint centre);
  bool Animating() { return picture_.Animating(); }

  void Image1Click();

 protected:
  void hideEvent(QHideEvent* event) override;
  // Esc closes the viewer as a click does.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ShowImage(const QImage& image);
  TLivePicture picture_;
};

}  // namespace velto
