/*
 * Changes archives in two ways: TZipChange queues edits in a libzip handle and writes them at
 * Commit, while AddTo7zip builds a whole new file through libarchive and renames it over the old
 * one. Both pass MayWrite first and drop the cached listing once they have tried to write.
 * CollectAdditions turns source paths into a list with parents before their contents,
 * WriteIntoArchive feeds that list to the writer for the type, and MoveIntoArchive deletes the
 * listed sources only after the write succeeded.
 */
#include "ArchiveChanges.h"

#include "LibArchiveReader.h"
#include "base/TranslationStrings.h"
#include "core/FileNameCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

// A path that stat cannot reach does not count as read-only, which lets a new archive be created.
// The access test adds files whose owner may write but this process may not, such as another
// user's file with mode 0644.
bool ArchiveReadOnly(const QString &Archive)
{
    // The read-only attribute is the owner's missing write right, which holds for root too.
    const QByteArray Raw = EncodeFileName(Archive);
    struct stat St;
    return ::stat(Raw.constData(), &St) == 0 && (!(St.st_mode & S_IWUSR) || ::access(Raw.constData(), W_OK) != 0);
}

namespace {

QString ChangeFailedText(const QString &Reason)
{
    return ReplacePlaceholders(Tr(TStr::Archive_Change_Error_Failed), {QStringLiteral("%ERROR%")}, {Reason});
}

// Refuses what must not be written: a file that changed since its listing, or a read-only one.
bool MayWrite(const QString &Archive, const TArchiveStamp *Expected, const QString &ReadOnlyText, QString &Error)
{
    // A null Expected skips this test. It runs before the permission test, so a file that is both
    // changed and read-only is reported as stale.
    if (Expected && !(*Expected == ArchiveStampOf(Archive))) {
        Error = Tr(TStr::Archive_Change_Error_Stale);
        return false;
    }
    if (ArchiveReadOnly(Archive)) {
        Error = ReadOnlyText;
        return false;
    }
    return true;
}

// True only for names strictly below Folder: "docs" matches "docs/a" but not "docs2/a" or "docs"
// itself. The size test must stay first, as it keeps the index in range.
bool IsPrefixOf(const QString &Folder, const QString &Name, Qt::CaseSensitivity Case)
{
    return Name.size() > Folder.size() && Name[Folder.size()] == QLatin1Char('/') && Name.startsWith(Folder, Case);
}

// EntryName is a copy: the caller's string lives in Additions, which grows here.
void CollectBelow(const QString &Folder, QString EntryName, std::vector<TArchiveAddition> &Additions)
{
    DIR *Dir = ::opendir(EncodeFileName(Folder).constData());
    if (!Dir)
        return;
    while (const dirent *Found = ::readdir(Dir)) {
        if (std::strcmp(Found->d_name, ".") == 0 || std::strcmp(Found->d_name, "..") == 0)
            continue;
        const QString Name = DecodeFileName(QByteArrayView(Found->d_name));
        const QString Path = Folder + QLatin1Char('/') + Name;
        // The folder is listed before its contents, giving a, a/b, a/b/c.txt. RemoveAddedSources
        // relies on this order when it walks the list backwards.
        Additions.push_back({Path, EntryName + QLatin1Char('/') + Name});
        struct stat St;
        // lstat does not follow links, so a link to a folder is listed as one item and cannot send
        // the recursion round in a loop.
        if (::lstat(EncodeFileName(Path).constData(), &St) == 0 && S_ISDIR(St.st_mode))
            CollectBelow(Path, Additions.back().EntryName, Additions);
    }
    ::closedir(Dir);
}

// An archive without entries (its end record alone), written beside the old file and renamed
// over it, with the old file's permissions.
bool WriteEmptyZip(const QString &Archive)
{
    static const char EndRecord[22] = {'P', 'K', 5, 6};
    const QByteArray Target = EncodeFileName(Archive);
    struct stat Old;
    if (::stat(Target.constData(), &Old) != 0)
        return false;
    // The name lies in the archive's own folder because rename cannot cross filesystems. mkstemp
    // fills in the X characters in place and creates the file with mode 0600, hence the fchmod
    // below.
    QByteArray Temporary = Target + ".XXXXXX";
    const int Fd = ::mkstemp(Temporary.data());
    if (Fd < 0)
        return false;
    const bool Written = ::write(Fd, EndRecord, sizeof EndRecord) == sizeof EndRecord && ::fchmod(Fd, Old.st_mode & 07777) == 0
                         && ::fsync(Fd) == 0;
    if (::close(Fd) == 0 && Written && ::rename(Temporary.constData(), Target.constData()) == 0)
        return true;
    // unlink may overwrite errno, and Commit builds its message from it after this function
    // returns.
    const int Error = errno;
    ::unlink(Temporary.constData());
    errno = Error;
    return false;
}

// A symbolic link to a folder is not a folder here, so it is not descended into, and
// RemoveAddedSources unlinks the link and leaves its target alone.
bool IsFolder(const QString &Path)
{
    struct stat St;
    return ::lstat(EncodeFileName(Path).constData(), &St) == 0 && S_ISDIR(St.st_mode);
}

} // namespace

TZipChange::TZipChange(const QString &Archive, const TArchiveStamp *Expected)
    : FArchiveFile(Archive)
{
    if (!MayWrite(Archive, Expected, Tr(TStr::FileListView_Paste_Error_ZipFileIsReadOnly), FError))
        return;
    int Code = 0;
    // ZIP_CREATE makes a missing file open as a new, empty archive; nothing reaches the disk
    // before Commit.
    FArchive = zip_open(EncodeFileName(Archive).constData(), ZIP_CREATE, &Code);
    if (!FArchive) {
        zip_error_t Error;
        zip_error_init_with_code(&Error, Code);
        FError = ChangeFailedText(QString::fromLocal8Bit(zip_error_strerror(&Error)));
        zip_error_fini(&Error);
    }
}

// Leaving without Commit throws the queued edits away and keeps the file as it was. Commit sets
// FArchive to null, so the handle is not freed twice.
TZipChange::~TZipChange()
{
    if (FArchive)
        zip_discard(FArchive);
}

bool TZipChange::Fail(const QString &Text)
{
    FError = Text;
    return false;
}

// Returns the indexes of the entry and of everything below it. Exact case wins: with "Docs/a" and
// "docs/b", asking for "docs" finds only the second, while "DOCS" finds nothing in the first pass
// and both in the second.
std::vector<quint64> TZipChange::Matching(const QString &Name) const
{
    const QString Wanted = NormalizedEntryPath(Name);
    std::vector<quint64> Found;
    if (!FArchive || Wanted.isEmpty())
        return Found;
    const zip_int64_t Count = zip_get_num_entries(FArchive, 0);
    for (const Qt::CaseSensitivity Case : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        for (zip_int64_t Index = 0; Index < Count; ++Index) {
            // With flags 0 libzip answers for the pending state, so an entry renamed earlier in
            // this change is found under its new name.
            const char *Raw = zip_get_name(FArchive, zip_uint64_t(Index), 0);
            if (!Raw)
                continue; // deleted in this change
            const QString Entry = NormalizedEntryPath(DecodeFileName(QByteArrayView(Raw)));
            if (Entry.compare(Wanted, Case) == 0 || IsPrefixOf(Wanted, Entry, Case))
                Found.push_back(quint64(Index));
        }
        if (!Found.empty())
            break;
    }
    return Found;
}

// libzip's count still includes entries deleted in this change, so each index is tested: five
// entries with two deleted give 3. FArchive must not be null.
qint64 TZipChange::RemainingEntries() const
{
    qint64 Remaining = 0;
    const zip_int64_t Count = zip_get_num_entries(FArchive, 0);
    for (zip_int64_t Index = 0; Index < Count; ++Index)
        Remaining += zip_get_name(FArchive, zip_uint64_t(Index), 0) != nullptr; // deleted: null
    return Remaining;
}

bool TZipChange::Contains(const QString &Name) const
{
    return !Matching(Name).empty();
}

bool TZipChange::AddFile(const QString &Name, const QString &SourceFile)
{
    if (!FArchive)
        return false;
    const QString Entry = NormalizedEntryPath(Name);
    // The source covers the whole file, but libzip reads its data only when the archive is closed.
    // SourceFile must therefore stay in place and unchanged until Commit has returned.
    zip_source_t *Source = zip_source_file(FArchive, EncodeFileName(SourceFile).constData(), 0, -1);
    if (!Source)
        return Fail(ChangeFailedText(QString::fromLocal8Bit(zip_strerror(FArchive))));
    // The same name in another case is that entry: it is replaced, not doubled.
    const QByteArray Raw = EncodeFileName(Entry);
    zip_int64_t Index = zip_name_locate(FArchive, Raw.constData(), 0);
    if (Index < 0)
        Index = zip_name_locate(FArchive, Raw.constData(), ZIP_FL_NOCASE);
    // A successful replace or add hands Source over to the archive; after a failure it is still
    // ours and is freed below. A failed replace sets Index to -1 and does not go on to try an add.
    if (Index >= 0 && zip_file_replace(FArchive, zip_uint64_t(Index), Source, 0) != 0)
        Index = -1;
    else if (Index < 0)
        Index = zip_file_add(FArchive, Raw.constData(), Source, ZIP_FL_ENC_GUESS);
    if (Index < 0) {
        zip_source_free(Source);
        return Fail(ChangeFailedText(QString::fromLocal8Bit(zip_strerror(FArchive))));
    }
    zip_set_file_compression(FArchive, zip_uint64_t(Index), ZIP_CM_DEFLATE, 9);
    // The entry gets the time of this change, not the source file's date.
    zip_file_set_mtime(FArchive, zip_uint64_t(Index), std::time(nullptr), 0);
    return true;
}

bool TZipChange::AddFolder(const QString &Name)
{
    if (!FArchive)
        return false;
    const QString Entry = NormalizedEntryPath(Name);
    if (Entry.isEmpty())
        return Fail(ChangeFailedText(Name));
    // Folder entries in a ZIP end in a slash, so the lookup needs one, while zip_dir_add appends
    // its own. A folder already there, in whatever case, counts as success.
    const QByteArray Raw = EncodeFileName(Entry + QLatin1Char('/'));
    if (zip_name_locate(FArchive, Raw.constData(), ZIP_FL_NOCASE) >= 0)
        return true;
    const zip_int64_t Index = zip_dir_add(FArchive, EncodeFileName(Entry).constData(), ZIP_FL_ENC_GUESS);
    if (Index < 0)
        return Fail(ChangeFailedText(QString::fromLocal8Bit(zip_strerror(FArchive))));
    zip_file_set_mtime(FArchive, zip_uint64_t(Index), std::time(nullptr), 0);
    return true;
}

// Renames the entry and all entries below it. If one fails, the earlier ones stay renamed in the
// pending change, so the caller must drop the object instead of committing.
bool TZipChange::Rename(const QString &OldName, const QString &NewName)
{
    const QString Target = NormalizedEntryPath(NewName);
    const std::vector<quint64> Found = Matching(OldName);
    if (Found.empty())
        return Fail(ReplacePlaceholders(Tr(TStr::Archive_Change_Error_EntryMissing), {QStringLiteral("%SOURCEFILENAME%")}, {OldName}));
    if (Target.isEmpty())
        return Fail(ChangeFailedText(NewName));
    const qsizetype OldLength = NormalizedEntryPath(OldName).size();
    for (const quint64 Index : Found) {
        const QString Name = DecodeFileName(QByteArrayView(zip_get_name(FArchive, Index, 0)));
        // Only the leading part is swapped: renaming "a/b" to "c" gives OldLength 3, so
        // "a/b/x.txt" becomes "c/x.txt" and the folder's own "a/b/" keeps its slash as "c/".
        const QString Renamed = Target + Name.mid(OldLength);
        if (zip_file_rename(FArchive, Index, EncodeFileName(Renamed).constData(), ZIP_FL_ENC_GUESS) != 0)
            return Fail(ChangeFailedText(QString::fromLocal8Bit(zip_strerror(FArchive))));
    }
    return true;
}

bool TZipChange::Delete(const QString &Name)
{
    const std::vector<quint64> Found = Matching(Name);
    if (Found.empty())
        return Fail(ReplacePlaceholders(Tr(TStr::Archive_Change_Error_EntryMissing), {QStringLiteral("%SOURCEFILENAME%")}, {Name}));
    // Deleting only marks an entry until the archive is closed, so the indexes found above stay
    // valid throughout the loop.
    for (const quint64 Index : Found)
        if (zip_delete(FArchive, Index) != 0)
            return Fail(ChangeFailedText(QString::fromLocal8Bit(zip_strerror(FArchive))));
    return true;
}

// Ends the change whatever the outcome: the handle is gone afterwards, and a second Commit or a
// later AddFile returns false.
bool TZipChange::Commit()
{
    if (!FArchive)
        return false;
    // libzip removes an archive left without entries; the user deleted entries, not the file.
    if (RemainingEntries() == 0) {
        // The handle is discarded first, so libzip does not touch the file that WriteEmptyZip then
        // replaces.
        zip_discard(FArchive);
        FArchive = nullptr;
        ForgetArchiveListing(FArchiveFile);
        return WriteEmptyZip(FArchiveFile) || Fail(ChangeFailedText(QString::fromLocal8Bit(strerror(errno))));
    }
    // libzip writes the new archive to a temporary file beside the old one and renames it over.
    const bool Ok = zip_close(FArchive) == 0;
    // A failed zip_close leaves the handle alive, so the message must be read from it before it is
    // discarded.
    if (!Ok) {
        FError = ChangeFailedText(QString::fromLocal8Bit(zip_strerror(FArchive)));
        zip_discard(FArchive);
    }
    FArchive = nullptr;
    ForgetArchiveListing(FArchiveFile);
    return Ok;
}

std::vector<TArchiveAddition> CollectAdditions(const QStringList &Sources, const QString &InnerFolder)
{
    QString Under = NormalizedEntryPath(InnerFolder);
    if (!Under.isEmpty())
        Under += QLatin1Char('/');
    std::vector<TArchiveAddition> Additions;
    for (const QString &Source : Sources) {
        // Trailing slashes would leave the last path part empty. With InnerFolder "in",
        // "/home/docs/" is cut to "/home/docs" and stored as "in/docs"; a lone "/" is kept.
        QString Path = Source;
        while (Path.size() > 1 && Path.endsWith(QLatin1Char('/')))
            Path.chop(1);
        Additions.push_back({Path, Under + Path.mid(Path.lastIndexOf(QLatin1Char('/')) + 1)});
        if (IsFolder(Path))
            CollectBelow(Path, Additions.back().EntryName, Additions);
    }
    return Additions;
}

namespace {

// Streams the current entry in blocks of 64 KiB. A count of 0 marks the end of that entry, not of
// the archive, and a short write is a failure.
bool CopyData(archive *From, archive *To)
{
    char Buffer[64 * 1024];
    for (;;) {
        const la_ssize_t Count = archive_read_data(From, Buffer, sizeof Buffer);
        if (Count == 0)
            return true;
        if (Count < 0 || archive_write_data(To, Buffer, size_t(Count)) != Count)
            return false;
    }
}

bool WriteAddition(archive *To, const TArchiveAddition &Addition, QString &Error)
{
    const QByteArray Raw = EncodeFileName(Addition.SourcePath);
    struct stat St;
    if (::lstat(Raw.constData(), &St) != 0) {
        Error = Addition.SourcePath;
        return false;
    }
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> Entry(archive_entry_new(), archive_entry_free);
    const QByteArray Name = EncodeFileName(Addition.EntryName);
    // If the name cannot be taken as UTF-8, its raw bytes are stored instead.
    if (!archive_entry_update_pathname_utf8(Entry.get(), Name.constData()))
        archive_entry_copy_pathname(Entry.get(), Name.constData());
    archive_entry_copy_stat(Entry.get(), &St);
    QByteArray Link;
    if (S_ISLNK(St.st_mode)) {
        Link.resize(4096);
        const ssize_t Length = ::readlink(Raw.constData(), Link.data(), size_t(Link.size()));
        // readlink adds no terminator, so the array is cut to the length returned; a failure, -1,
        // gives an empty target.
        Link.resize(qsizetype(std::max<ssize_t>(Length, 0)));
        archive_entry_copy_symlink(Entry.get(), Link.constData());
    } else if (!S_ISREG(St.st_mode) && !S_ISDIR(St.st_mode)) {
        Error = Addition.SourcePath; // a device or a FIFO has no data to store
        return false;
    }
    // ARCHIVE_WARN still means that the header was written, so only results below it stop the job.
    if (archive_write_header(To, Entry.get()) < ARCHIVE_WARN) {
        Error = QString::fromLocal8Bit(archive_error_string(To));
        return false;
    }
    if (!S_ISREG(St.st_mode))
        return true;
    const int Fd = ::open(Raw.constData(), O_RDONLY | O_CLOEXEC);
    bool Ok = Fd >= 0;
    char Buffer[64 * 1024];
    while (Ok) {
        const ssize_t Count = ::read(Fd, Buffer, sizeof Buffer);
        if (Count <= 0) {
            Ok = Count == 0;
            break;
        }
        Ok = archive_write_data(To, Buffer, size_t(Count)) == Count;
    }
    if (Fd >= 0)
        ::close(Fd);
    if (!Ok)
        Error = Addition.SourcePath;
    return Ok;
}

// Writes Archive's entries (but those the additions replace) and the additions to Temp.
bool Write7zip(const QString &Archive, const QString &Temp, const std::vector<TArchiveAddition> &Additions,
    QString &Error)
{
    std::unique_ptr<archive, decltype(&archive_write_free)> To(archive_write_new(), archive_write_free);
    archive_write_set_format_7zip(To.get());
    if (archive_write_open_filename(To.get(), EncodeFileName(Temp).constData()) != ARCHIVE_OK) {
        Error = QString::fromLocal8Bit(archive_error_string(To.get()));
        return false;
    }
    QSet<QString> Replaced;
    // Keys are case-folded, so adding "Readme.TXT" drops an old "readme.txt". A folder replaces
    // only its own entry; old entries below it stay unless they are added too.
    for (const TArchiveAddition &Addition : Additions)
        Replaced.insert(NormalizedEntryPath(Addition.EntryName).toCaseFolded());
    if (QFileInfo::exists(Archive)) {
        TLibArchiveReader Reader(Archive, ft7zip);
        if (!Reader.Opened()) {
            Error = Reader.ErrorText();
            return false;
        }
        archive_entry *Header = nullptr;
        for (;;) {
            const int Result = archive_read_next_header(Reader.Handle(), &Header);
            if (Result == ARCHIVE_EOF)
                break;
            // One encrypted entry fails the whole operation, since its data could not be copied
            // over; the old archive stays untouched.
            if (Result < ARCHIVE_WARN || archive_entry_is_encrypted(Header)) {
                Error = Reader.ErrorText();
                return false;
            }
            if (Replaced.contains(NormalizedEntryPath(LibArchiveEntryName(Header)).toCaseFolded()))
                continue;
            if (archive_write_header(To.get(), Header) < ARCHIVE_WARN || !CopyData(Reader.Handle(), To.get())) {
                Error = QString::fromLocal8Bit(archive_error_string(To.get()));
                return false;
            }
        }
    }
    for (const TArchiveAddition &Addition : Additions)
        if (!WriteAddition(To.get(), Addition, Error))
            return false;
    // The 7z format writes its entry table at close, so the result must be checked here; the smart
    // pointer would drop the error.
    if (archive_write_close(To.get()) != ARCHIVE_OK) {
        Error = QString::fromLocal8Bit(archive_error_string(To.get()));
        return false;
    }
    return true;
}

} // namespace

bool AddTo7zip(const QString &Archive, const std::vector<TArchiveAddition> &Additions, QString &Error,
    const TArchiveStamp *Expected)
{
    if (!MayWrite(Archive, Expected, Tr(TStr::FileListView_Paste_Error_7zipReadOnly), Error))
        return false;
    QByteArray Temp = EncodeFileName(Archive) + ".ovnew-XXXXXX";
    // This reserves a unique name; the descriptor is closed again because libarchive opens the
    // file by its path.
    const int Fd = ::mkstemp(Temp.data());
    if (Fd < 0) {
        Error = ChangeFailedText(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    ::close(Fd);
    QString Reason;
    bool Ok = Write7zip(Archive, DecodeFileName(Temp), Additions, Reason);
    if (Ok) {
        // Keep the old archive's permissions on the new one.
        struct stat St;
        // mkstemp made the file with mode 0600, so a new archive is given 0644 instead.
        if (::stat(EncodeFileName(Archive).constData(), &St) == 0)
            ::chmod(Temp.constData(), St.st_mode & 07777);
        else
            ::chmod(Temp.constData(), 0644);
        Ok = ::rename(Temp.constData(), EncodeFileName(Archive).constData()) == 0;
        if (!Ok)
            Reason = QString::fromLocal8Bit(std::strerror(errno));
    }
    if (!Ok) {
        ::unlink(Temp.constData());
        Error = ChangeFailedText(Reason);
    }
    ForgetArchiveListing(Archive);
    return Ok;
}

bool WriteIntoArchive(const QString &Archive, TFolderType Type, const std::vector<TArchiveAddition> &Additions,
    QString &Error, const TArchiveStamp *Expected)
{
    if (Type == ft7zip)
        return AddTo7zip(Archive, Additions, Error, Expected);
    if (Type != ftZIP)
        return false;
    TZipChange Change(Archive, Expected);
    bool Ok = Change.Opened();
    // After the first failure the remaining additions are skipped and Commit is not called, so the
    // destructor of Change discards the edits already queued.
    for (const TArchiveAddition &Addition : Additions)
        if (Ok)
            Ok = IsFolder(Addition.SourcePath) ? Change.AddFolder(Addition.EntryName)
                                               : Change.AddFile(Addition.EntryName, Addition.SourcePath);
    if (!Ok || !Change.Commit()) {
        Error = Change.Error();
        return false;
    }
    return true;
}

void RemoveAddedSources(const std::vector<TArchiveAddition> &Additions)
{
    // Deepest first, so that each folder is empty when it goes; a folder that still holds
    // something that was not added stays.
    for (auto Addition = Additions.rbegin(); Addition != Additions.rend(); ++Addition) {
        // Results are ignored: a source that cannot be removed stays on disk beside its copy in
        // the archive.
        const QByteArray Raw = EncodeFileName(Addition->SourcePath);
        if (IsFolder(Addition->SourcePath))
            ::rmdir(Raw.constData());
        else
            ::unlink(Raw.constData());
    }
}

bool MoveIntoArchive(const QString &Archive, TFolderType Type, const QStringList &Sources,
    const QString &InnerFolder, QString &Error, const TArchiveStamp *Expected)
{
    // The same list drives both writing and removal, so a file that appears in a source folder
    // afterwards is neither stored nor deleted.
    const std::vector<TArchiveAddition> Additions = CollectAdditions(Sources, InnerFolder);
    if (!WriteIntoArchive(Archive, Type, Additions, Error, Expected))
        return false;
    RemoveAddedSources(Additions);
    return true;
}
