#pragma once
// Unit winsi: sending a file to the desktop's wastebasket, the freedesktop.org Trash.

#include <QString>

namespace velto {

// Moves the file at path (relative to the current folder, or absolute) to the Trash, from where
// the user can restore it. A path where no file exists is passed over. The outcome is not
// reported to the caller; a file that cannot go is left where it is and the desktop says so in an
// error box, as the wastebasket of other desktops does. The path has no length limit of its own.
void MoveToRecycleBin(const QString& path);

}  // namespace velto
