#pragma once
// The desktop program's command line: velto-image-resizer [FILE|FOLDER]..., with -h/--help and
// -v/--version.

#include <QStringList>

namespace velto {

// When argv asks for the help or the version, prints it and ends the program; otherwise returns.
// Called before the application object exists, so that neither needs a display.
void AnswerHelpAndVersion(int argc, char* argv[]);

// The FILE and FOLDER arguments of the application's arguments, as absolute paths from the
// current directory. An unknown option ends the program with its message.
QStringList NamedPaths(const QStringList& arguments);

}  // namespace velto
