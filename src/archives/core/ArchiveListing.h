#pragma once

#include "folders/core/FolderType.h"

#include <QDateTime>
#include <QString>
#include <memory>
#include <vector>

// One entry of an archive's directory.
struct TArchiveEntry {
    QString Path;    // inside the archive, "/"-separated, without leading or trailing "/"
    qint64 Size = 0; // uncompressed, 64-bit (ZIP64 entries of 4 GiB and more keep their size)
    QDateTime Modified;
    bool Folder = false;    // an explicit folder entry
    bool Link = false;      // a symbolic link
    bool Encrypted = false; // its data needs a password
};

// The device, inode, size and modification time (to the nanosecond) an archive file had when
// it was read; a write compares it with the file's state now so that nothing is ever written
// from a stale directory.
struct TArchiveStamp {
    qint64 Size = -1;
    QDateTime Modified;
    quint64 Device = 0;
    quint64 Inode = 0;
    qint64 ModifiedNs = 0; // below the second
    bool operator==(const TArchiveStamp &) const = default;
};
TArchiveStamp ArchiveStampOf(const QString &File);

struct TArchiveListing {
    TFolderType Type = ftZIP;
    TArchiveStamp Stamp;
    std::vector<TArchiveEntry> Entries; // in archive order
    bool Corrupt = false;               // could not be opened, or ended in an error (entries so far kept)
};

// Reads the directory of an archive of Type (ftZIP through libzip's central directory, ftRAR and
// ftRAR / ft7zip through libarchive's headers, data skipped). Never throws; a file that is no
// archive of that type gives Corrupt and no entries.
std::shared_ptr<const TArchiveListing> ReadArchiveListing(const QString &File, TFolderType Type);

// The listing kept per archive file: read once, and again only when the file's size or
// modification time changed since. Any thread.
std::shared_ptr<const TArchiveListing> KeptArchiveListing(const QString &File, TFolderType Type);
// Drops the kept listing of File (after a change written by us).
void ForgetArchiveListing(const QString &File);

// The entry path of Name as read from an archive: "\" is a character, "/" separates; empty and
// "." components and a leading "/" are dropped, so the listing shows every entry somewhere.
QString NormalizedEntryPath(const QString &Name);
