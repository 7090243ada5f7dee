#pragma once
// Unit winsi: sending a file to the desktop's wastebasket, the freedesktop.org Trash.

#include <QString>

namespace velto {

// Moves the file at path (relative to the current folder, or absolute) to the Trash, from where
// the user can restore it. A path where no file exists is passed over; the outcome is not
// reported. The path has no length limit of its own.
void MoveToRecycleBin(const QString& path);

}  // namespace velto
