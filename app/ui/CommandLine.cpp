#include "app/ui/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace velto {

namespace {

void Describe(QCommandLineParser& parser) {
  parser.setApplicationDescription(
      "Resizes, converts and turns JPEG, GIF and BMP files in batches.\n"
      "Opens the folder of the first FILE with every FILE of that folder selected, or opens FOLDER.");
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument("FILE|FOLDER", "A picture to select in its folder, or a folder to open.",
                               "[FILE|FOLDER]...");
}

}  // namespace

void AnswerHelpAndVersion(int argc, char* argv[]) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  QCommandLineParser parser;
  Describe(parser);
  // The Qt platform's own options ("-platform", "-style") are unknown here; they are left for
  // the application object, and do not hide a help or version option.
  parser.parse(arguments);
  if (!parser.isSet("help") && !parser.isSet("help-all") && !parser.isSet("version")) return;
  // The help's usage line names the program by the application object's first argument: its
  // name, not the path it was started by.
  int count = 1;
  char name[] = "velto-image-resizer";
  char* names[] = {name, nullptr};
  QCoreApplication application(count, names);
  parser.process(arguments);  // prints the help or the version and ends the program
}

QStringList NamedPaths(const QStringList& arguments) {
  QCommandLineParser parser;
  Describe(parser);
  parser.process(arguments);
  QStringList paths;
  for (const QString& name : parser.positionalArguments()) paths << QDir::cleanPath(QFileInfo(name).absoluteFilePath());
  return paths;
}

}  // namespace velto
