#pragma once

#include "folders/core/FolderType.h"

#include <QString>

struct archive;
struct archive_entry;

// A libarchive reader of one RAR (ftRAR) or 7-Zip file (any other type), with only that format
// enabled, so that a file never reads as some other format its name does not claim.
class TLibArchiveReader
{
public:
    TLibArchiveReader(const QString &File, TFolderType Type);
    ~TLibArchiveReader();
    TLibArchiveReader(const TLibArchiveReader &) = delete;
    TLibArchiveReader &operator=(const TLibArchiveReader &) = delete;

    bool Opened() const { return FOpened; }
    archive *Handle() const { return FArchive; }
    QString ErrorText() const;

private:
    archive *FArchive;
    bool FOpened = false;
};

// The entry's path as stored: UTF-8 when libarchive can convert it, else its raw bytes
// (DecodeFileName), so that no name is lost.
QString LibArchiveEntryName(archive_entry *Entry);
QString LibArchiveLinkTarget(archive_entry *Entry);
