#pragma once

#include "folders/core/FolderType.h"

#include <QString>
#include <QStringList>

#include <vector>

// The archive form of a transfer list: line 0 "ZIP://|FROMFILE|" + the window number, line 1
// "ZIP://|ROOTFOLDER|" + the folder the window showed ("/" for the archive's top, else "/docs/"),
// then one line per entry: "ZIP://" + the archive file + "/" + the entry's path inside it.
// RAR and 7-Zip lists use "RAR://" and "7ZIP://". A target of a job inside an archive is the
// prefix followed by the folder path below the archive file ("ZIP:///data/a.zip/docs/").

// The archive type a line's prefix names; ftFolder for a plain path.
TFolderType ArchiveLineType(const QString &Line);
QString ArchiveLinePrefix(TFolderType Type);

// The lines of a transfer list from an archive window; empty when there are no entries.
QStringList ArchiveTransferList(TFolderType Type, int WindowNumber, const QString &Archive,
    const QString &InnerFolder, const QStringList &EntryPaths);

// The entries of one archive named by a transfer list.
struct TArchiveSource {
    TFolderType Type = ftZIP;
    QString Archive;
    QString Root;        // the folder the window showed: "docs/", or empty for the top
    QStringList Entries; // paths inside the archive
};
// The archives of a list's entry lines, each with its entries in list order.
std::vector<TArchiveSource> ArchiveSources(const QStringList &List);

// The archive and inner folder of a job target inside an archive ("ZIP://..." or "7ZIP://...");
// FolderType ftFolder for any other target.
TFolderLocation ArchiveTarget(const QString &Target);
