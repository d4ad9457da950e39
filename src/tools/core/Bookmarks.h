#pragma once

#include "StoredFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <cstdint>

// One bookmark. Path carries the folder's bytes losslessly (FileNameCodec).
struct TBookmarkEntry {
    QString Name;
    QString Path;
    double LastVisit = 0; // days since 30 Dec 1899, the fraction the time of day; kept as read
    std::int32_t Visits = 0;
    bool operator==(const TBookmarkEntry &Other) const;
};

struct TBookmarkGroupData {
    QString Caption;
    bool Expanded = true;
    QList<TBookmarkEntry> Entries;
    bool operator==(const TBookmarkGroupData &Other) const = default;
};

// "bookmarks.bsav": version 1, the group count and the groups; a group: version 1, Expanded
// (byte), Caption, entry count and entries; an entry: Name, Path, LastVisit (IEEE double),
// Visits. Little-endian; every text has a 16-bit length (cut at a character boundary when
// longer). Paths are stored as their bytes, other texts as UTF-8 (read as Windows-1252 when
// not UTF-8).
struct TBookmarkParse {
    bool Whole = false;
    qsizetype DamageOffset = -1;
};

// The groups of the bookmark bar and their file; the bar paints them. User-interface thread.
class TBookmarkList
{
  public:
    QList<TBookmarkGroupData> Groups;

    // Reads FileName. A missing or unreadable file (logged) leaves the groups as they are; a
    // damaged one (logged with its offset) keeps every group whose own fields were read whole,
    // with the entries read whole before the damage. Returns what was found under the name.
    TStoredFileState LoadFromFile(const QString &FileName);
    // Saves through SaveStoredFile (a file that could not be read is kept aside first); failures
    // are logged. True when the file is in place.
    bool SaveToFile(const QString &FileName) const;
    // Replaces the groups by "Orvanel" (the program, help and language folders) and "System"
    // (the Windows folder).
    void CreateDefaultGroups();
    // Counts a visit of Folder (now) on every bookmark of it: names compare exactly, after a
    // final "/" on both. Returns how many were counted.
    int VisitFolder(const QString &Folder, double Now = DateTimeNow());

    QByteArray FileBytes() const;
    // Groups are replaced only when the version is right.
    TBookmarkParse Parse(const QByteArray &Bytes);

    static double DateTimeNow();
    // LastVisit as a local time; invalid ("Never visited") when not finite or outside the years
    // 100 to 9999.
    static QDateTime VisitTime(double LastVisit);
};
