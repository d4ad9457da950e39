#pragma once

#include "core/FileNameCodec.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <cstdint>

// How a list sorts; the value is the index of the column that sorts by it. Values 1 and 2 are
// named crossed to their columns ("Files" sorts by fsSubFolderCount); the numbers are what
// configuration files and scripts store.
enum TFileSortType : std::uint8_t {
    fsFileName,
    fsSubFolderCount,
    fsSubFileCount,
    fsFileSize,
    fsFileDate,
    fsFileTypeName,
    fsFileAttr,
    fsFileCreated,
    fsFileAccessed,
};

// The record behind each list item.
struct TFileEntryData {
    // The name as read from the file system, its bytes carried losslessly (FileNameCodec): a path
    // built from it reaches exactly this entry. Windows show DisplayFileName(Name).
    QString Name;
    qint64 Size = 0;        // bytes; 0 for a folder until its size is summed
    quint32 Attributes = 0; // fa* bits
    QDateTime Modified;     // an instant (UTC or local); shown in local time
    QVariant ZipEntry;      // the entry of a stored file in a ZIP location; null otherwise
    QVariant SevenZipEntry; // likewise for 7-Zip
    QString RarEntryPath;   // the path inside a RAR archive; empty otherwise

    QByteArray RawName() const { return EncodeFileName(Name); }
};
