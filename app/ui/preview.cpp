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
#include "app/ui/WindowTexts.h"
#include "app/ui/resize.h"

namespace velto {

namespace {

// side / divisor rounded half to even (the default rounding mode), at least 1. The divisor has no
// bounds, so the quotient may be anything from 0 to infinity.
long double PreviewSide(int side, long double divisor) {
  const long double scaled = std::nearbyint(static_cast<long double>(side) / divisor);
  return scaled >= 1.0L ? scaled : 1.0L;  // also a quotient that is not a number
}

}  // namespace

QSize PreviewSize(QSize picture, long double divisor, QSize available) {
  const long double width = PreviewSide(picture.width(), divisor);
  const long double height = PreviewSide(picture.height(), divisor);
  const int limitWidth = std::max(available.width(), 1);
  const int limitHeight = std::max(available.height(), 1);
  if (width <= limitWidth && height <= limitHeight) return QSize(static_cast<int>(width), static_cast<int>(height));
  // Too large: the picture's own proportions within the available area (a quotient of infinity
  // has none left, so they come from the picture).
  const long double aspect = picture.width() > 0 && picture.height() > 0
                                 ? static_cast<long double>(picture.width()) / picture.height()
                                 : width / height;
  if (limitWidth / aspect <= limitHeight)
    return QSize(limitWidth, std::clamp(static_cast<int>(std::nearbyint(limitWidth / aspect)), 1, limitHeight));
  return QSize(std::clamp(static_cast<int>(std::nearbyint(limitHeight * aspect)), 1, limitWidth), limitHeight);
}

TPreviewForm::TPreviewForm(TForm1& form)
    : QWidget(&form, Qt::Tool | Qt::WindowStaysOnTopHint), form_(form), picture_(std::make_shared<TShrunkPicture>()) {
  decoder_.setMaxThreadCount(1);
  setObjectName("PreviewForm");
  setWindowTitle("预览");
  move(567, 155);
  resize(137, 85);
  Image1 = new QLabel(this);
  Image1->setObjectName("Image1");
  Image1->setScaledContents(true);
  Image1->setGeometry(0, 0, 137, 85);
  Image1->setAlignment(Qt::AlignCenter);
  Image1->setWordWrap(true);
  HookMouse(Image1, {.up = [this](Qt::MouseButton button) { Image1MouseUp(button); }});
}

TPreviewForm::~TPreviewForm() {
  // A decode still running delivers to this window; it ends first.
  decoder_.clear();
  decoder_.waitForDone();
}

void TPreviewForm::RequestPicture(const QString& fileName, long double divisor) {
  const int request = ++requested_;
  // What the decode needs of the window, taken here: widgets belong to this thread.
  const QSize available = AvailableSize();
  const qreal pixelRatio = Image1->devicePixelRatio();
  decoder_.clear();  // requests not begun yet are stale now
  decoder_.start([this, request, fileName, divisor, available, pixelRatio] {
    if (request != requested_) return;
    auto picture = std::make_shared<TShrunkPicture>();
    try {
      picture->Load(fileName, [&](QSize size) { return PreviewSize(size, divisor, available) * pixelRatio; });
    } catch (...) {
      picture.reset();
    }
    QMetaObject::invokeMethod(
        this, [this, request, picture] { Deliver(request, picture); }, Qt::QueuedConnection);
  });
}

void TPreviewForm::Deliver(int request, std::shared_ptr<TShrunkPicture> picture) {
  if (request != requested_) return;  // a newer request is on its way
  shown_ = request;
  unreadable_ = !picture;
  if (picture) picture_ = std::move(picture);
  ShowPicture();
  // An unreadable file keeps the window's size, which holds the words saying so.
  if (!unreadable_) SizeImage(form_.PreviewDivisor);
}

void TPreviewForm::ShowPicture() {
  if (unreadable_) {
    Image1->setPixmap(QPixmap());
    Image1->setText(Text(text::kUnreadablePicture));
  } else {
    Image1->setPixmap(QPixmap::fromImage(picture_->Image()));
  }
}

void TPreviewForm::SizeImage(long double divisor) {
  const QSize size = PreviewSize(picture_->Size(), divisor, AvailableSize());
  if (picture_->Cover(ShownPixels(size))) ShowPicture();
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
