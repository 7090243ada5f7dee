#pragma once
// The desktop's wastebasket on Linux: the freedesktop.org Trash. A file on the home folder's file system goes
// to the home Trash ($XDG_DATA_HOME/Trash), which is made when missing; a file on another file system goes to
// that file system's own Trash at its top folder ($topdir/.Trash/$uid when the administrator made a sticky
// .Trash there, else $topdir/.Trash-$uid). A file is only ever renamed, never copied, so it cannot be half
// moved; when no Trash can take it, it stays where it is.

#include <string>

namespace velto {

struct TrashedFile {
  std::string file;  // where the file now lies: TRASH/files/NAME
  std::string info;  // its record, TRASH/info/NAME.trashinfo: the original path and the deletion date
};

// Moves the file (or link, never what it points to) at path, relative to the current folder or absolute, to
// its Trash. Throws Exception with the interface's message when it cannot; the file is then untouched and no
// record is left behind.
TrashedFile MoveFileToTrash(const std::string& path);

// Puts a file MoveFileToTrash moved back at original and removes its record. Nothing is ever
// replaced: when a file already lies at original, or the trashed file is no longer in the Trash,
// it throws Exception with the interface's message and leaves both where they are.
void RestoreFromTrash(const TrashedFile& trashed, const std::string& original);

// The home Trash's folder: $XDG_DATA_HOME/Trash, or ~/.local/share/Trash when XDG_DATA_HOME holds no absolute
// path.
std::string HomeTrashFolder();

}  // namespace velto
