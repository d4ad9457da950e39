#pragma once

#include "ArchiveListing.h"
#include "folders/core/FileListViewFill.h"

#include <QString>
#include <QStringList>

// The engine of ZIP, RAR and 7-Zip folders. Fill() walks the archive's kept listing once: the
// files directly in InnerFolder that match DisplayMask, in archive order, then every sub-folder
// in the order first met, with the sum of the sizes of all entries below it. A sub-folder shows
// whether the archive holds an entry of its own for it or only entries below it; explicit folder
// entries are never reported as entries of their own. Folder names are found through a hash
// without regard to case, so "Docs/a" and "docs/b" make one folder (named as first met).
// EntryCount counts the entries directly in the folder, shown or not. A file that cannot be read
// as its archive type gives its corrupt-archive text through OnMessage (code 0) and the entries
// read before the error.
class TFileListViewFill_Archive : public TFileListViewFill
{
public:
    // InnerFolder is "/"-separated with a trailing "/", empty for the top level. Logs the engine.
    TFileListViewFill_Archive(TFolderType Type, const QString &ArchiveFile, const QString &SelectName,
        const QString &DisplayMask, const QString &InnerFolder);

    void Fill() override;

private:
    const TFolderType FType;
    const QString FArchiveFile;
    const QString FSelectName;
    const QString FDisplayMask;
    const QString FInnerFolder;
};

// The text shown for an archive of Type that cannot be read.
QString CorruptArchiveText(TFolderType Type);

// The transfer-list lines of a selected folder of an archive window: Prefix + path for every
// entry below Folder ("/"-separated; empty or "/" for the whole archive) and for the folder's own
// entry, in archive order.
// "docs" takes docs/a but not docsold/a.
QStringList ListFolderEntries(const TArchiveListing &Listing, const QString &Folder, const QString &Prefix);
