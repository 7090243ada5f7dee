// The desktop program's entry point. The main window of the resizer arrives with the GUI work;
// until then the program opens an empty window under the application title.

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("velto-image-resizer");
  QApplication::setApplicationDisplayName("Velto Image Resizer");

  QMainWindow window;
  window.setWindowTitle("Velto Image Resizer");
  window.setGeometry(87, 58, 470, 472);
  window.setMinimumSize(470, 390);
  window.setCentralWidget(new QLabel("Velto Image Resizer", &window));
  window.show();
  return QApplication::exec();
}
