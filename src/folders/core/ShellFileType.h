#pragma once

#include <QHash>
#include <QMimeDatabase>
#include <QString>

#include <optional>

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

// The types of many entries, for one thread at a time. Each type's texts are looked up once, and
// whether any type claims an extension once per extension, so a folder of many files of a few
// kinds costs little more than its names.
class TShellFileTypes
{
public:
    // As GetShellFileType(Path, false, IsFolder).
    TShellFileType OfPath(const QString &Path, bool IsFolder);
    // As GetShellFileType(Name, true, IsFolder).
    TShellFileType OfExtension(const QString &Name, bool IsFolder);
    // What the name alone tells of a regular file or folder: the folder type, or the one type the
    // name matches, which is also what a look at the file gives. Empty when no type or several
    // claim the name: then only the content decides.
    std::optional<TShellFileType> OfName(const QString &Name, bool IsFolder);

private:
    const TShellFileType &Texts(const QMimeType &Type);

    QMimeDatabase FDatabase;
    QHash<QString, TShellFileType> FTexts;   // by MIME type name
    QHash<QString, bool> FClaimedExtensions; // extension -> whether some type's pattern matches it
};
