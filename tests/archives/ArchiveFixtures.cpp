/*
 * Builds small archives from a list of entries and reads archives back, so that tests can compare
 * what they expect with what is on disk. MakeArchive hands the list to one of two writers, which
 * stop with false at a failure. ReadArchive owns the loop over the headers; ArchiveNames and
 * ArchiveData pass it a visitor that collects names or stops at the wanted entry.
 */
#include "ArchiveFixtures.h"

#include <QFile>

#include <archive.h>
#include <archive_entry.h>
#include <memory>
#include <zip.h>

namespace {

bool MakeZip(const QString &File, const QList<TTestEntry> &Entries)
{
    int Error = 0;
    // ZIP_TRUNCATE ignores what an existing file holds, so tests can reuse a path and still start
    // from Entries alone.
    zip_t *Archive = zip_open(QFile::encodeName(File).constData(), ZIP_CREATE | ZIP_TRUNCATE, &Error);
    if (!Archive)
        return false;
    bool Ok = true;
    for (const TTestEntry &Entry : Entries) {
        if (Entry.Kind == 'd' || Entry.Name.endsWith('/')) {
            Ok = Ok && zip_dir_add(Archive, Entry.Name.constData(), ZIP_FL_ENC_UTF_8) >= 0;
            continue;
        }
        // The buffers are read at zip_close, while Entries still holds them.
        zip_source_t *Source = zip_source_buffer(Archive, Entry.Data.constData(), zip_uint64_t(Entry.Data.size()), 0);
        const zip_int64_t Index = Source ? zip_file_add(Archive, Entry.Name.constData(), Source, ZIP_FL_ENC_UTF_8) : -1;
        Ok = Ok && Index >= 0;
        // For Unix entries the file mode sits in the upper 16 bits of the attributes. Octal
        // 0120777 is the symbolic link type 0120000 plus permissions 0777; without it the entry
        // would be a plain file containing the target path.
        if (Ok && Entry.Kind == 'l')
            Ok = zip_file_set_external_attributes(Archive, zip_uint64_t(Index), 0, ZIP_OPSYS_UNIX, (0120777u << 16)) == 0;
    }
    if (!Ok) {
        // Discarding frees the handle without writing, so a failed build leaves the target path as
        // it was.
        zip_discard(Archive);
        return false;
    }
    return zip_close(Archive) == 0;
}

bool Make7zip(const QString &File, const QList<TTestEntry> &Entries)
{
    std::unique_ptr<archive, decltype(&archive_write_free)> Out(archive_write_new(), archive_write_free);
    archive_write_set_format_7zip(Out.get());
    if (archive_write_open_filename(Out.get(), QFile::encodeName(File).constData()) != ARCHIVE_OK)
        return false;
    for (const TTestEntry &Entry : Entries) {
        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> Header(archive_entry_new(), archive_entry_free);
        archive_entry_set_pathname_utf8(Header.get(), Entry.Name.constData());
        archive_entry_set_mtime(Header.get(), 1700000000, 0);
        // A trailing slash makes a folder whatever Kind says, so this test comes before the one
        // for links.
        if (Entry.Kind == 'd' || Entry.Name.endsWith('/')) {
            archive_entry_set_filetype(Header.get(), AE_IFDIR);
            archive_entry_set_perm(Header.get(), 0755);
        } else if (Entry.Kind == 'l') {
            archive_entry_set_filetype(Header.get(), AE_IFLNK);
            archive_entry_set_perm(Header.get(), 0777);
            archive_entry_set_symlink_utf8(Header.get(), Entry.Data.constData());
        } else {
            archive_entry_set_filetype(Header.get(), AE_IFREG);
            archive_entry_set_perm(Header.get(), 0644);
            archive_entry_set_size(Header.get(), Entry.Data.size());
        }
        if (archive_write_header(Out.get(), Header.get()) != ARCHIVE_OK)
            return false;
        // A link's target already went into its header. A folder marked just by its slash still
        // has Kind 'f', and its empty Data is what keeps it out here.
        if (Entry.Kind == 'f' && !Entry.Data.isEmpty()
            && archive_write_data(Out.get(), Entry.Data.constData(), size_t(Entry.Data.size())) != Entry.Data.size())
            return false;
    }
    // Closing finishes the archive, so an error that shows up this late must count as well.
    return archive_write_close(Out.get()) == ARCHIVE_OK;
}

// Calls Visit for each header until it returns false; an error text or empty.
template <typename TVisit> QString ReadArchive(const QString &File, TVisit Visit)
{
    std::unique_ptr<archive, decltype(&archive_read_free)> In(archive_read_new(), archive_read_free);
    archive_read_support_format_all(In.get());
    if (archive_read_open_filename(In.get(), QFile::encodeName(File).constData(), 10240) != ARCHIVE_OK)
        return QString::fromLocal8Bit(archive_error_string(In.get()));
    archive_entry *Header = nullptr;
    for (;;) {
        const int Result = archive_read_next_header(In.get(), &Header);
        if (Result == ARCHIVE_EOF)
            return {};
        // libarchive's codes fall with severity, so a mere warning still passes its header to
        // Visit, while failed and fatal results end the loop.
        if (Result < ARCHIVE_WARN)
            return QString::fromLocal8Bit(archive_error_string(In.get()));
        if (!Visit(In.get(), Header))
            return {};
    }
}

} // namespace

bool MakeArchive(const QString &File, TFolderType Type, const QList<TTestEntry> &Entries)
{
    // Any type other than ftZIP gives a 7-Zip archive.
    return Type == ftZIP ? MakeZip(File, Entries) : Make7zip(File, Entries);
}

QStringList ArchiveNames(const QString &File)
{
    QStringList Names;
    const QString Error = ReadArchive(File, [&Names](archive *, archive_entry *Header) {
        Names << QString::fromUtf8(archive_entry_pathname_utf8(Header));
        return true;
    });
    // Names read before an error are dropped, so a partly readable archive can't pass for a
    // complete listing.
    return Error.isEmpty() ? Names : QStringList{QLatin1Char('!') + Error};
}

QByteArray ArchiveData(const QString &File, const QString &Name)
{
    QByteArray Data;
    ReadArchive(File, [&](archive *In, archive_entry *Header) {
        if (QString::fromUtf8(archive_entry_pathname_utf8(Header)) != Name)
            return true;
        // Tell a missing entry by isNull(): QByteArray's == treats null and empty as equal.
        Data = QByteArray(""); // found, maybe empty
        char Buffer[4096];
        for (la_ssize_t Count; (Count = archive_read_data(In, Buffer, sizeof Buffer)) > 0;)
            Data.append(Buffer, Count);
        return false;
    });
    return Data;
}

QString RarFixture(const QString &Name)
{
    return qEnvironmentVariable("OV_TEST_DATA") + QStringLiteral("/rar/") + Name;
}

QByteArray ReadAll(const QString &File)
{
    QFile In(File);
    return In.open(QIODevice::ReadOnly) ? In.readAll() : QByteArray();
}

bool WriteAll(const QString &File, const QByteArray &Data)
{
    QFile Out(File);
    // WriteOnly truncates, so a shorter text leaves no tail of an older one; the file closes when
    // Out goes out of scope.
    return Out.open(QIODevice::WriteOnly) && Out.write(Data) == Data.size();
}
