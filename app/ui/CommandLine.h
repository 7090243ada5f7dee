#pragma once
// The desktop program's command line: velto-image-resizer [FILE|FOLDER]..., with -h/--help and
// -v/--version, and Qt's own options (-platform, -style, ...), which the application object takes.

#include <QStringList>

namespace velto {

// Answers what the command line asks of the terminal and ends the program: the help or the
// version (status 0), or the message of an option that neither the program nor Qt knows (status
// 2). Otherwise returns. Called before the application object exists, so that none of these needs
// a display.
void AnswerOnTheTerminal(int argc, char* argv[]);

// The FILE and FOLDER arguments of the application's arguments (the command line without Qt's
// options), as absolute paths from the current directory.
QStringList NamedPaths(const QStringList& arguments);

}  // namespace velto
