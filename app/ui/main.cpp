// The desktop program: --help, --version and bad usage answered on the terminal, then the application
// object under its title, the JPEG and GIF graphics registered with the picture loader, the main
// window (which creates the viewer and the preview) with the files and folders named on the
// command line, and the event loop until the main window closes.

#include <QApplication>

#include "Version.h"
#include "app/ui/CommandLine.h"
#include "app/ui/PictureSupport.h"
#include "app/ui/resize.h"

int main(int argc, char* argv[]) {
  QApplication::setApplicationName("velto-image-resizer");
  QApplication::setApplicationVersion(velto::kVersion);
  velto::AnswerOnTheTerminal(argc, argv);

  QApplication application(argc, argv);
  QApplication::setApplicationDisplayName(velto::kApplicationTitle);
  QApplication::setDesktopFileName("velto-image-resizer");
  velto::InstallPictureSupport();
  // Made absolute before the window exists: its folder browser moves the current directory.
  const QStringList named = velto::NamedPaths(QApplication::arguments());

  velto::TForm1 Form1;
  Form1.OpenAtStart = named;
  Form1.show();
  return QApplication::exec();
}
