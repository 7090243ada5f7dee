#include "app/ui/slika.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWindow>

#include "app/ui/MouseHooks.h"
#include "app/ui/PictureImage.h"

namespace velto {

QSize ViewerSize(QSize picture, QSize screen) {
  constexpr int kFrameWidth = 9;    // room for the frame and a scroll bar's edge across
  constexpr int kFrameHeight = 28;  // room for the frame and the caption
  return QSize(picture.width() < screen.width() ? picture.width() + kFrameWidth : screen.width() - kFrameWidth,
               picture.height() < screen.height() ? picture.height() + kFrameHeight : screen.height() - kFrameHeight);
}

TSlikca::TSlikca(QWidget* owner)
    : QWidget(owner, Qt::Window), picture_([this](const QImage& image) { ShowImage(image); }) {
  setObjectName("Slikca");
  setWindowTitle("查看图像");
  resize(182, 143);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->geometry().center());
    move(frame.topLeft());
  }

  ScrollBox = new QScrollArea(this);
  ScrollBox->setWidgetResizable(true);
  ScrollBox->setAlignment(Qt::AlignCenter);
  ScrollBox->setFrameShape(QFrame::NoFrame);
  Image1 = new QLabel;
  Image1->setObjectName("Image1");
  Image1->setAlignment(Qt::AlignCenter);
  ScrollBox->setWidget(Image1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(ScrollBox);

  HookMouse(Image1, {.click = [this] { Image1Click(); }});
}

void TSlikca::LoadPicture(const QString& fileName) {
  const QImage picture = picture_.Load(fileName);
  ShowImage(picture);
  Image1->setMinimumSize(picture.size());
}

void TSlikca::ShowImage(const QImage& image) { Image1->setPixmap(QPixmap::fromImage(image)); }

void TSlikca::hideEvent(QHideEvent* event) {
  // The picture stays on screen as it is; only its animation stops.
  picture_.Clear();
  QWidget::hideEvent(event);
}

QSize TSlikca::PictureSize() const { return Image1->pixmap().size(); }

void TSlikca::ShowFramed(QSize outer, QPoint centre) {
  create();  // a window that exists knows its frame margins
  const auto fit = [&] { resize(outer.shrunkBy(windowHandle()->frameMargins())); };
  fit();
  show();
  fit();  // a window manager may put its frame around the window only once it is shown
  QRect frame = frameGeometry();
  frame.moveCenter(centre);
  move(frame.topLeft());
}

void TSlikca::Image1Click() { close(); }

void TSlikca::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Escape) return QWidget::keyPressEvent(event);
  event->accept();
  Image1Click();
}

}  // namespace velto
