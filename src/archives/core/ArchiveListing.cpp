/*
 * Reads the directory of an archive into a list of entries and keeps recent lists in memory for
 * all threads. ReadArchiveListing stamps the file and then lets libzip or libarchive fill the
 * entries; errors set Corrupt instead of being thrown. KeptArchiveListing returns a kept list
 * while type and stamp still match the file and otherwise reads it anew. NormalizedEntryPath gives
 * paths the one form in which they are compared.
 */
#include "ArchiveListing.h"

#include "LibArchiveReader.h"
#include "core/FileNameCodec.h"

#include <QHash>
#include <QMutex>
#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <zip.h>

namespace {

struct TZipDiscard {
    void operator()(zip_t *Archive) const { zip_discard(Archive); }
};

// Without ZIP_CHECKCONS, which reads every local header: the central directory is all a
// listing needs, and an entry's local header is checked where its data is read.
void ReadZip(const QString &File, TArchiveListing &Listing)
{
    int Error = 0;
    std::unique_ptr<zip_t, TZipDiscard> Archive(zip_open(EncodeFileName(File).constData(), ZIP_RDONLY, &Error));
    if (!Archive) {
        Listing.Corrupt = true;
        return;
    }
    const zip_int64_t Count = zip_get_num_entries(Archive.get(), 0);
    Listing.Entries.reserve(size_t(Count));
    zip_stat_t St;
    for (zip_int64_t Index = 0; Index < Count; ++Index) {
        zip_stat_init(&St);
        if (zip_stat_index(Archive.get(), zip_uint64_t(Index), 0, &St) != 0 || !(St.valid & ZIP_STAT_NAME)) {
            // One unreadable entry marks the listing but does not end it, since the central
            // directory is reached by index.
            Listing.Corrupt = true;
            continue;
        }
        TArchiveEntry Entry;
        const QString Name = DecodeFileName(QByteArrayView(St.name));
        Entry.Folder = Name.endsWith(QLatin1Char('/'));
        Entry.Path = NormalizedEntryPath(Name);
        // Names such as "/" or "./" have no component left and nothing to show.
        if (Entry.Path.isEmpty())
            continue;
        Entry.Size = (St.valid & ZIP_STAT_SIZE) ? qint64(St.size) : 0;
        if (St.valid & ZIP_STAT_MTIME)
            Entry.Modified = QDateTime::fromSecsSinceEpoch(St.mtime);
        Entry.Encrypted = (St.valid & ZIP_STAT_ENCRYPTION_METHOD) && St.encryption_method != ZIP_EM_NONE;
        zip_uint8_t System = 0;
        zip_uint32_t Attributes = 0;
        // Tells links in the same way as ExtractZip, so that both agree on what a link is.
        if (zip_file_get_external_attributes(Archive.get(), zip_uint64_t(Index), 0, &System, &Attributes) == 0 &&
            System == ZIP_OPSYS_UNIX)
            Entry.Link = ((Attributes >> 16) & 0170000) == 0120000;
        Listing.Entries.push_back(std::move(Entry));
    }
}

void ReadLibArchive(const QString &File, TFolderType Type, TArchiveListing &Listing)
{
    TLibArchiveReader Reader(File, Type);
    if (!Reader.Opened()) {
        Listing.Corrupt = true;
        return;
    }
    archive_entry *Header = nullptr;
    for (;;) {
        const int Result = archive_read_next_header(Reader.Handle(), &Header);
        if (Result == ARCHIVE_EOF)
            break;
        // Stricter than ExtractLibArchive: ARCHIVE_FAILED ends the listing too. Entries read so
        // far are kept.
        if (Result < ARCHIVE_WARN) {
            Listing.Corrupt = true;
            break;
        }
        TArchiveEntry Entry;
        const mode_t Kind = archive_entry_filetype(Header);
        Entry.Folder = Kind == AE_IFDIR;
        Entry.Link = Kind == AE_IFLNK;
        Entry.Path = NormalizedEntryPath(LibArchiveEntryName(Header));
        Entry.Size = archive_entry_size_is_set(Header) ? archive_entry_size(Header) : 0;
        if (archive_entry_mtime_is_set(Header))
            Entry.Modified = QDateTime::fromSecsSinceEpoch(archive_entry_mtime(Header));
        Entry.Encrypted = archive_entry_is_data_encrypted(Header);
        if (!Entry.Path.isEmpty())
            Listing.Entries.push_back(std::move(Entry));
        // Skipping reads through solid blocks; an encrypted one cannot be read, and what was
        // listed before stays.
        if (archive_read_data_skip(Reader.Handle()) < ARCHIVE_WARN) {
            Listing.Corrupt = true;
            break;
        }
    }
}

// Reaching this count empties the whole cache before the next insert; no order of use is tracked.
constexpr qsizetype MaxKeptListings = 16;

// Lock guards the hash only. The listings are const and shared, so a caller can go on reading one
// after it was dropped here.
struct TKept {
    QMutex Lock;
    QHash<QString, std::shared_ptr<const TArchiveListing>> Listings;
};
// A local static is made at first use, and the language makes that safe between threads.
TKept &Kept()
{
    static TKept Instance;
    return Instance;
}

} // namespace

TArchiveStamp ArchiveStampOf(const QString &File)
{
    struct stat St;
    // Anything but a regular file gives the default stamp, whose Size of -1 makes
    // ReadArchiveListing report Corrupt without opening it.
    if (::stat(EncodeFileName(File).constData(), &St) != 0 || !S_ISREG(St.st_mode))
        return {};
    // Modified is cut to milliseconds, so the nanoseconds are kept beside it: 1.234567890 s gives
    // 1234 ms and 234567890 ns, which tells apart two writes within one millisecond.
    return {qint64(St.st_size),
            QDateTime::fromMSecsSinceEpoch(qint64(St.st_mtim.tv_sec) * 1000 + St.st_mtim.tv_nsec / 1000000),
            quint64(St.st_dev), quint64(St.st_ino), qint64(St.st_mtim.tv_nsec)};
}

QString NormalizedEntryPath(const QString &Name)
{
    // May send a harmless name such as "a./b" the long way, which returns it unchanged. ".." is
    // not resolved: "../x" stays as it is, and refusing it is left to extraction.
    if (!Name.contains(QLatin1String("//")) && !Name.startsWith(QLatin1Char('/')) && !Name.endsWith(QLatin1Char('/')) &&
        !Name.contains(QLatin1String("./")) && !Name.endsWith(QLatin1Char('.')))
        return Name; // the common case, without splitting
    QStringList Parts;
    for (const QString &Part : Name.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (Part != QLatin1String("."))
            Parts << Part;
    return Parts.join(QLatin1Char('/'));
}

std::shared_ptr<const TArchiveListing> ReadArchiveListing(const QString &File, TFolderType Type)
{
    auto Listing = std::make_shared<TArchiveListing>();
    Listing->Type = Type;
    // Taken before reading: if the file changes meanwhile, the older stamp no longer matches and
    // the next KeptArchiveListing reads again.
    Listing->Stamp = ArchiveStampOf(File);
    if (Listing->Stamp.Size < 0)
        Listing->Corrupt = true;
    else if (Type == ftZIP)
        ReadZip(File, *Listing);
    else
        ReadLibArchive(File, Type, *Listing);
    return Listing;
}

std::shared_ptr<const TArchiveListing> KeptArchiveListing(const QString &File, TFolderType Type)
{
    TKept &K = Kept();
    {
        QMutexLocker Locker(&K.Lock);
        const auto Found = K.Listings.constFind(File);
        if (Found != K.Listings.cend() && (*Found)->Type == Type && (*Found)->Stamp == ArchiveStampOf(File))
            return *Found;
    }
    // Read without the lock, so that a large archive does not hold up other threads. Two threads
    // may then read the same file, and the later insert replaces the earlier.
    auto Listing = ReadArchiveListing(File, Type);
    QMutexLocker Locker(&K.Lock);
    // A few archives are browsed at a time; the listings of many would only hold memory.
    if (K.Listings.size() >= MaxKeptListings)
        K.Listings.clear();
    K.Listings.insert(File, Listing);
    return Listing;
}

void ForgetArchiveListing(const QString &File)
{
    TKept &K = Kept();
    QMutexLocker Locker(&K.Lock);
    // Does nothing when File has no kept listing. File must be spelled as it was for
    // KeptArchiveListing, since the path text is the key.
    K.Listings.remove(File);
}
