#pragma once

#include <QString>

// Renames From to To without ever replacing an existing entry (renameat2 RENAME_NOREPLACE).
// A change of letter case only, on a file system that ignores case, goes through a free
// temporary name, because there To already names From itself. Returns 0 or the errno.
int RenameNoReplace(const QString &From, const QString &To);
