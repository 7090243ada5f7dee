#pragma once
// Unit slika: TSlikca, the viewer that shows a picture at its own size, with scroll bars when the
// picture is larger than the window.

#include <QSize>
#include <QWidget>

class QLabel;
class QScrollArea;

namespace velto {

// The viewer's size for a picture on a screen: 9 pixels wider and 28 higher than the picture,
// but on an axis where the picture does not fit the screen, the screen less those margins.
QSize ViewerSize(QSize picture, QSize screen);

class TSlikca : public QWidget {
 public:
  explicit TSlikca(QWidget* owner);

  // Sizes itself to its picture and centres it; a click hides the viewer.
  QLabel* Image1;
  QScrollArea* ScrollBox;

  // Loads a file into Image1's picture. A failure raises and leaves the viewer as it was.
  void LoadPicture(const QString& fileName);
  QSize PictureSize() const;

  void Image1Click();
};

}  // namespace velto
