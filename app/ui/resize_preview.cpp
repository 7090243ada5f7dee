// TForm1's side of the preview and the viewer: the file list's clicks, the two menu items, the
// timer that shows the preview after start-up. None of these reports a failure.

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "app/ui/FileListBox.h"
#include "app/ui/preview.h"
#include "app/ui/resize.h"
#include "app/ui/slika.h"

namespace velto {

void TForm1::FileListBox10Click() {
  // The picture shown takes the divisor at once; the file's own follows when it is decoded. No
  // focused file keeps the picture.
  PreviewForm->SizeImage(PreviewDivisor);
  const QString fileName = FileListBox10->FileName();
  if (!fileName.isEmpty()) PreviewForm->RequestPicture(fileName, PreviewDivisor);
}

void TForm1::FileListBox10DblClick() { Preview(FileListBox10->FileName()); }

void TForm1::M13Click() { Preview(FileListBox10->FileName()); }

void TForm1::M12Click() {
  if (M12->isChecked()) {
    PreviewForm->close();
    M12->setChecked(false);
    MM12->setChecked(false);
  } else {
    PreviewForm->show();
    PreviewForm->SizeImage(PreviewDivisor);
    M12->setChecked(true);
    MM12->setChecked(true);
  }
}

void TForm1::Timer2Timer() {
  PreviewForm->show();
  M12->setChecked(true);
  MM12->setChecked(true);
  Timer2->stop();
  // The preview came up last and took the front; the main window belongs there.
  show();
  raise();
  activateWindow();
}

void TForm1::Preview(const QString& fileName) {
  try {
    Slikca->LoadPicture(fileName);
  } catch (...) {
    return;  // the viewer stays as it was
  }
  const QScreen* screen = Slikca->screen() ? Slikca->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  Slikca->ShowFramed(ViewerSize(Slikca->PictureSize(), screen->geometry().size()),
                     screen->virtualGeometry().center());
}

}  // namespace velto
