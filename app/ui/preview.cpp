#include "app/ui/preview.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "app/ui/MouseHooks.h"
#include "app/ui/PictureImage.h"
#include "app/ui/resize.h"

namespace velto {

namespace {

// side / divisor rounded half to even (the default rounding mode), within 1..limit. The divisor
// has no bounds, so the quotient may be anything from 0 to infinity before it is kept in range.
int PreviewSide(int side, long double divisor, int limit) {
  const long double scaled = std::nearbyint(static_cast<long double>(side) / divisor);
  if (!(scaled >= 1.0L)) return 1;  // also a quotient that is not a number
  return scaled > limit ? std::max(limit, 1) : static_cast<int>(scaled);
}

}  // namespace

QSize PreviewSize(QSize picture, long double divisor, QSize available) {
  return QSize(PreviewSide(picture.width(), divisor, available.width()),
               PreviewSide(picture.height(), divisor, available.height()));
}

TPreviewForm::TPreviewForm(TForm1& form) : QWidget(&form, Qt::Tool | Qt::WindowStaysOnTopHint), form_(form) {
  setObjectName("PreviewForm");
  setWindowTitle("预览");
  move(567, 155);
  resize(137, 85);
  Image1 = new QLabel(this);
  Image1->setObjectName("Image1");
  Image1->setScaledContents(true);
  Image1->setGeometry(0, 0, 137, 85);
  HookMouse(Image1, {.up = [this](Qt::MouseButton button) { Image1MouseUp(button); }});
}

void TPreviewForm::LoadPicture(const QString& fileName, long double divisor) {
  picture_.Load(fileName, [&](QSize picture) { return ShownPixels(PreviewSize(picture, divisor, AvailableSize())); });
  Image1->setPixmap(QPixmap::fromImage(picture_.Image()));
}

void TPreviewForm::SizeImage(long double divisor) {
  const QSize size = PreviewSize(picture_.Size(), divisor, AvailableSize());
  if (picture_.Cover(ShownPixels(size))) Image1->setPixmap(QPixmap::fromImage(picture_.Image()));
  Image1->resize(size);
  resize(size);
}

QSize TPreviewForm::AvailableSize() const {
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry().size() : QSize(1, 1);
}

// The label stretches its pixmap to this many pixels when it paints (QLabel's own rounding).
QSize TPreviewForm::ShownPixels(QSize size) const { return size * Image1->devicePixelRatio(); }

void TPreviewForm::FormClose() {
  form_.M12->setChecked(false);
  form_.MM12->setChecked(false);
}

void TPreviewForm::Image1MouseUp(Qt::MouseButton button) {
  long double& divisor = form_.PreviewDivisor;
  switch (button) {
    case Qt::LeftButton:  // 1.5 times: a smaller preview
      divisor = divisor * 0.5L + divisor;
      break;
    case Qt::RightButton:  // 0.7 times: a larger preview
      divisor = divisor - divisor * 0.3L;
      break;
    case Qt::MiddleButton:
      divisor = 4.0L;
      break;
    default:
      return;
  }
  form_.FileListBox10Click();
}

void TPreviewForm::closeEvent(QCloseEvent* event) {
  FormClose();
  QWidget::closeEvent(event);
}

}  // namespace velto
