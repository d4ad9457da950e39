#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// The program's own binary files in the configuration folder ("tools.tsav", "bookmarks.bsav"):
// read only when regular, and never replaced while they hold something the program could not
// read. File names carry a path's bytes losslessly (FileNameCodec). User-interface thread.

enum TStoredFileState : std::uint8_t {
    sfMissing,    // nothing under the name
    sfUnreadable, // there, but not a regular file or not readable (logged when asked)
    sfRead,       // Bytes hold the whole file
};

struct TStoredFile {
    TStoredFileState State = sfMissing;
    QByteArray Bytes;
};

// Reads the whole file. It is opened without blocking and checked with fstat before a byte is
// read, so a FIFO or device under the name is never read. With Report, sfUnreadable is logged.
TStoredFile ReadStoredFile(const QString &FileName, bool Report);

// The one log entry of a damaged file: where the first item that could not be read starts.
void LogDamagedFile(const QString &FileName, qsizetype Offset);

// Whether Bytes are a whole, undamaged file of the format.
using TReadsWhole = bool (*)(const QByteArray &Bytes);

// Saves Bytes as FileName through the checked save routine, making missing folders. Whatever is
// under the name and is not a whole file of the format (ReadsWhole: damaged, of another format
// or version, unreadable, not a regular file) is first renamed to a free "<name>.damaged" (then
// "<name>.damaged.2", ...) and that is logged; when it cannot be renamed nothing is saved and
// that is logged. A failed save is logged and leaves the old file as it was. True when Bytes are
// in place.
bool SaveStoredFile(const QString &FileName, const QByteArray &Bytes, TReadsWhole ReadsWhole);
