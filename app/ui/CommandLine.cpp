#include "app/ui/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace velto {

namespace {

void Describe(QCommandLineParser& parser) {
  parser.setApplicationDescription(
      "Resizes and turns JPEG, GIF, BMP, PNG and WebP files in batches.\n"
      "Opens the folder of the first FILE with every FILE of that folder "
      "selected, or opens FOLDER.");
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument("FILE|FOLDER", "A picture to select in its folder, or a folder to open.",
                               "[FILE|FOLDER]...");
}

// The options the application object takes off the command line, with one dash or two; a value follows as the
// next argument or after "=".
struct QtOption {
  const char* name;
  bool takesValue;
};
constexpr QtOption kQtOptions[] = {
    {"platform", true},        {"platformpluginpath", true}, {"platformtheme", true},  {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true},        {"qwindowtitle", true},   {"session", true},
    {"display", true},         {"geometry", true},           {"title", true},          {"name", true},
    {"style", true},           {"stylesheet", true},         {"qmljsdebugger", false}, {"reverse", false},
    {"widgetcount", false},    {"testability", false},       {"nograb", false},        {"dograb", false},
    {"sync", false},
};

// The arguments as the application object will leave them: without Qt's own options.
QStringList WithoutQtOptions(const QStringList& arguments) {
  QStringList kept;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument == "--") {
      kept << arguments.mid(i);
      break;
    }
    if (i == 0 || !argument.startsWith('-')) {
      kept << argument;
      continue;
    }
    const QString word = argument.mid(argument.startsWith("--") ? 2 : 1);
    const QString name = word.section('=', 0, 0);
    const auto* qt = std::find_if(std::begin(kQtOptions), std::end(kQtOptions),
                                  [&name](const QtOption& option) { return name == option.name; });
    if (qt == std::end(kQtOptions)) kept << argument;
    else if (qt->takesValue && !word.contains('=')) ++i;  // its value
  }
  return kept;
}

}  // namespace

void AnswerOnTheTerminal(int argc, char* argv[]) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  QCommandLineParser parser;
  Describe(parser);
  const QStringList own = WithoutQtOptions(arguments);
  if (!parser.parse(own)) {
    std::fprintf(stderr,
                 "velto-image-resizer: %s\nTry 'velto-image-resizer --help' "
                 "for more information.\n",
                 qPrintable(parser.errorText()));
    std::exit(2);
  }
  if (!parser.isSet("help") && !parser.isSet("help-all") && !parser.isSet("version")) return;
  // The help's usage line names the program by the application object's first argument: its name, not the
  // path it was started by.
  int count = 1;
  char name[] = "velto-image-resizer";
  char* names[] = {name, nullptr};
  QCoreApplication application(count, names);
  parser.process(own);  // prints the help or the version and ends the program
}

QStringList NamedPaths(const QStringList& arguments) {
  QCommandLineParser parser;
  Describe(parser);
  parser.parse(arguments);  // AnswerOnTheTerminal has refused what it does not know
  QStringList paths;
  for (const QString& name : parser.positionalArguments()) paths << QDir::cleanPath(QFileInfo(name).absoluteFilePath());
  return paths;
}

}  // namespace velto
