#pragma once

#include <QString>

// Moves Path (a link itself, not what it points to) to the desktop's trash: the home trash for
// a file on the home's file system, else the trash folder of the file's own file system, with
// the information that restores it. Never deletes: where no trash takes the entry (a read-only
// or full file system, no right to make the trash folder or to move the entry, a system mount
// such as a tmpfs) it stays where it is and Error holds the system's reason. Any thread.
bool MoveToTrash(const QString &Path, QString &Error);
