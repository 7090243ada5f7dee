#pragma once
// Support for the window tests: a sandboxed home for each test, image files to work on, a way
// to answer the program's modal message boxes, and a started main window.

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QString>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ui/PictureSupport.h"
#include "app/ui/resize.h"
#include "gif/GIFImage.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Picture.h"
#include "platform/jpeg/JPEGImage.h"
#include "support/SettingsSandbox.h"
#include "support/TempDir.h"

namespace velto::testing {

// HOME, XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_STATE_HOME in a fresh folder, so that settings,
// user folders, the Trash and the last batch's journal are the test's own. The current
// directory, which the browser moves, is restored.
class UiSandbox : public SettingsSandbox {
 public:
  UiSandbox() : startFolder_(QDir::currentPath()) {
    std::filesystem::create_directories(Data());
    Set("XDG_DATA_HOME", Data().string());
    Set("XDG_STATE_HOME", State().string());
  }
  ~UiSandbox() { QDir::setCurrent(startFolder_); }

  std::filesystem::path Data() const { return Root() / "data"; }
  std::filesystem::path State() const { return Root() / "state"; }
  QString HomeText() const { return QString::fromStdString(Home().string()); }
  // A new folder below the sandbox, as the browser names it.
  QString Folder(const std::string& name) const {
    std::filesystem::create_directories(Root() / name);
    return QString::fromStdString((Root() / name).string());
  }

 private:
  QString startFolder_;
};

// A picture with some structure (a gradient), saved in the format of the name's extension (JPEG,
// GIF, anything else as BMP).
inline void WriteImage(const QString& path, int width, int height) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(width, height);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = bitmap.ScanLine(y);
    for (int x = 0; x < width; ++x) {
      row[3 * x] = static_cast<uint8_t>(x * 255 / std::max(1, width - 1));
      row[3 * x + 1] = static_cast<uint8_t>(y * 255 / std::max(1, height - 1));
      row[3 * x + 2] = 0x80;
    }
  }
  const std::string file = path.toStdString();
  if (path.endsWith(".jpg", Qt::CaseInsensitive)) {
    TJPEGImage jpeg;
    jpeg.Assign(&bitmap);
    jpeg.SaveToFile(file);
  } else if (path.endsWith(".gif", Qt::CaseInsensitive)) {
    TGIFImage gif;
    gif.Assign(&bitmap);
    gif.SaveToFile(file);
  } else if (path.endsWith(".png", Qt::CaseInsensitive)) {
    QImage png(width, height, QImage::Format_BGR888);
    for (int y = 0; y < height; ++y) std::memcpy(png.scanLine(y), bitmap.ScanLine(y), 3 * size_t(width));
    png.save(path, "PNG");
  } else {
    bitmap.SaveToFile(file);
  }
}

inline void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

inline void SetModified(const QString& path, const QDateTime& time) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadWrite));
  QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// The size of the picture in a file; an invalid size when there is no picture to load, so that
// a missing output fails the comparison instead of the whole test program.
inline QSize ImageSize(const QString& path) {
  TPicture picture;
  try {
    picture.LoadFromFile(path.toStdString());
  } catch (const std::exception&) {
    return QSize();
  }
  return QSize(picture.Width(), picture.Height());
}

// Answers every message box that becomes modal while it lives by pressing the button with the
// given caption, and keeps what each box said.
class BoxAnswerer {
 public:
  struct Seen {
    QString title;
    QString text;
  };

  explicit BoxAnswerer(const QString& buttonCaption) : caption_(buttonCaption) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      seen.push_back({box->windowTitle(), box->text()});
      for (QAbstractButton* button : box->buttons())
        if (button->text() == caption_) return button->click();
      box->reject();  // no such button: close it, so that the test cannot hang
    });
    timer_.start();
  }

  std::vector<Seen> seen;

 private:
  QString caption_;
  QTimer timer_;
};

// Qt keeps its runtime files in XDG_RUNTIME_DIR and, where no session gives one, makes a
// runtime-USER folder in the temporary folder that outlives the test: the test gives it a folder
// of its own then, removed at its end.
class RuntimeFolder {
 public:
  RuntimeFolder() {
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
    folder_.emplace();
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(folder_->Path().string()));
  }
  ~RuntimeFolder() {
    if (folder_) qunsetenv("XDG_RUNTIME_DIR");
  }
  RuntimeFolder(const RuntimeFolder&) = delete;
  RuntimeFolder& operator=(const RuntimeFolder&) = delete;

 private:
  std::optional<TempDir> folder_;
};

// Shows the window and waits until it is active, so that its first activation has run.
inline bool Start(TForm1& form) {
  form.show();
  form.activateWindow();
  return QTest::qWaitForWindowActive(&form);
}

}  // namespace velto::testing

// main() of a window test: the offscreen platform unless another is asked for, a runtime folder
// of its own, and the JPEG graphic registered with the picture loader as the program does at
// start.
#define VELTO_UI_TEST_MAIN(TestClass)                                                           \
  int main(int argc, char** argv) {                                                             \
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen"); \
    const velto::testing::RuntimeFolder runtime;                                                \
    QApplication application(argc, argv);                                                       \
    velto::InstallPictureSupport();                                                             \
    TestClass test;                                                                             \
    return QTest::qExec(&test, argc, argv);                                                     \
  }
