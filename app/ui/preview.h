#pragma once
// Unit preview: TPreviewForm, the small floating window that shows the file under the cursor of
// the file list, shrunk by the main window's PreviewDivisor.

#include <QImage>
#include <QSize>
#include <QThreadPool>
#include <QWidget>
#include <atomic>
#include <memory>

#include "app/ui/PictureImage.h"

class QLabel;

namespace velto {

class TForm1;

// The preview's size for a picture: each side divided by the divisor and rounded to the nearest
// integer, halves to the even one; a size beyond the available screen area is brought within it
// keeping the picture's proportions, and no side is below 1.
QSize PreviewSize(QSize picture, long double divisor, QSize available);

class TPreviewForm : public QWidget {
 public:
  explicit TPreviewForm(TForm1& form);
  ~TPreviewForm() override;

  // Stretches its picture over its own size; a released mouse button zooms.
  QLabel* Image1;

  // Loads a file into the picture on a thread of its own, decoded for the size the divisor gives
  // it (a large JPEG at a reduced scale), so that moving through a folder never waits for a
  // decode: the picture arrives later and the window is sized for it then. Only the newest
  // request is shown; an older one still waiting is dropped, one being decoded is dropped when it
  // ends. A file that cannot be read shows that instead of a picture.
  void RequestPicture(const QString& fileName, long double divisor);
  // A requested picture is still being decoded.
  bool Decoding() const { return shown_ != requested_; }
  // The last requested file could not be read.
  bool Unreadable() const { return unreadable_; }
  // The picture's own size, upright.
  QSize PictureSize() const { return picture_->Size(); }
  // What Image1 stretches: the picture at its own size, or reduced but never smaller than shown.
  const QImage& Picture() const { return picture_->Image(); }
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

  // On the interface thread: the decoded picture of request number, or null for a file that
  // could not be read.
  void Deliver(int request, std::shared_ptr<TShrunkPicture> picture);
  void ShowPicture();

  TForm1& form_;
  std::shared_ptr<TShrunkPicture> picture_;  // never null
  bool unreadable_ = false;
  int shown_ = 0;                   // the newest request delivered
  std::atomic<int> requested_ = 0;  // the newest request made; read by the decoding thread
  QThreadPool decoder_;             // one thread: decodes never compete with each other
};

}  // namespace velto
