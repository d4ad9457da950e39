/*
 * Wraps a libarchive read handle: the constructor creates it, enables the formats and opens the
 * file, and the destructor frees it. Callers check Opened() before walking entries through
 * Handle(), and the two free functions turn an entry's stored texts into QString.
 */
#include "LibArchiveReader.h"

#include "core/FileNameCodec.h"

#include <archive.h>
#include <archive_entry.h>

TLibArchiveReader::TLibArchiveReader(const QString &File, TFolderType Type)
    : FArchive(archive_read_new())
{
    // The formats must be enabled before the open call, which picks among those registered. RAR
    // needs two readers because libarchive handles RAR5 separately.
    if (Type == ftRAR) {
        archive_read_support_format_rar(FArchive);
        archive_read_support_format_rar5(FArchive);
    } else {
        archive_read_support_format_7zip(FArchive);
    }
    FOpened = archive_read_open_filename(FArchive, EncodeFileName(File).constData(), 64 * 1024) == ARCHIVE_OK;
}

TLibArchiveReader::~TLibArchiveReader()
{
    // Freeing also closes the file, and it is right after a failed open too, since the handle
    // exists either way.
    archive_read_free(FArchive);
}

QString TLibArchiveReader::ErrorText() const
{
    // libarchive gives null when no error is recorded, which becomes an empty string.
    const char *Text = archive_error_string(FArchive);
    return Text ? QString::fromLocal8Bit(Text) : QString();
}

QString LibArchiveEntryName(archive_entry *Entry)
{
    if (const char *Utf8 = archive_entry_pathname_utf8(Entry))
        return DecodeFileName(QByteArrayView(Utf8));
    const char *Raw = archive_entry_pathname(Entry);
    return Raw ? DecodeFileName(QByteArrayView(Raw)) : QString();
}

// Gives an empty string for an entry that is no symbolic link, as both libarchive calls then
// return null.
QString LibArchiveLinkTarget(archive_entry *Entry)
{
    if (const char *Utf8 = archive_entry_symlink_utf8(Entry))
        return DecodeFileName(QByteArrayView(Utf8));
    const char *Raw = archive_entry_symlink(Entry);
    return Raw ? DecodeFileName(QByteArrayView(Raw)) : QString();
}
