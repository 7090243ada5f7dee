// The desktop program: the application object under its title, the JPEG and GIF graphics
// registered with the picture loader, the main window (which creates the viewer and the
// preview), and the event loop until the main window closes.

#include <QApplication>

#include "app/ui/PictureSupport.h"
#include "app/ui/resize.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("velto-image-resizer");
  QApplication::setApplicationDisplayName(velto::kApplicationTitle);
  QApplication::setDesktopFileName("velto-image-resizer");
  velto::InstallPictureSupport();

  velto::TForm1 Form1;
  Form1.show();
  return QApplication::exec();
}
