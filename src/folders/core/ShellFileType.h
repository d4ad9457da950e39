#pragma once

#include <QString>

// What the desktop calls a kind of file: the MIME type's comment and its theme icon names.
struct TShellFileType {
    QString TypeName; // e.g. "plain text document", "folder"
    QString IconName; // the most specific theme icon name
    QString GenericIconName; // the theme icon to try when IconName is missing
};

// By extension: a folder gets the folder type (inode/directory with the theme's "folder" icon)
// and a file the type its name's extension implies, without touching the file. Otherwise the
// path itself is looked at (its contents for an existing file, the kind of entry for folders,
// devices, FIFOs and sockets), falling back to the name when nothing is found there.
// Callable from any thread.
TShellFileType GetShellFileType(const QString &Path, bool ByExtension, bool IsFolder);
