/*
 * Changes ZIP and 7-Zip archives by writing a new archive to a temporary file beside the old one
 * and then putting it in the old one's place. For ZIP, TZipChange queues edits in libzip, and
 * Commit has them written through TZipFileSource, which does the file work. For 7-Zip, AddTo7zip
 * copies the kept entries and the additions into a new archive with T7zipWriter. WriteIntoArchive
 * chooses between the two by type. MoveIntoArchive collects the sources first and removes them
 * once the new archive is in place. The old file's identity is taken when it is opened and handed
 * over again at placing, so a file replaced meanwhile is not overwritten.
 */
#include "ArchiveChanges.h"

#include "ArchiveTempFile.h"
#include "LibArchiveReader.h"
#include "base/TranslationStrings.h"
#include "core/FileNameCodec.h"

#include <QHash>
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

bool ArchiveReadOnly(const QString &Archive)
{
    // The read-only attribute is the owner's missing write right, which holds for root too.
    const QByteArray Raw = EncodeFileName(Archive);
    struct stat St;
    // A failed stat gives false: an archive that is not there does not count as read-only and can
    // be made. access adds the cases the mode bits do not show, such as a read-only file system.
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
    // A null Expected means the caller has no listing to compare with, and just the read-only test
    // remains.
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

// The file a change writes: a link to an archive is followed, so that the new archive goes beside
// the real file and replaces it, and the link stays a link.
QByteArray RealArchiveFile(const QString &Archive)
{
    const QByteArray Raw = EncodeFileName(Archive);
    char *Real = ::realpath(Raw.constData(), nullptr);
    if (!Real)
        return Raw; // not there yet: made where it is named
    const QByteArray Result(Real);
    std::free(Real);
    return Result;
}

// True for names below Folder, not for Folder itself. The slash test keeps apart what merely
// begins alike: "doc" is no prefix of "docs/a.txt", whose character 3 is "s", but "docs" is. The
// size test comes first because it makes the index valid.
bool IsPrefixOf(const QString &Folder, const QString &Name)
{
    return Name.size() > Folder.size() && Name[Folder.size()] == QLatin1Char('/') && Name.startsWith(Folder);
}

// Whether the name has a "." or ".." component, which other tools would follow out of their
// target folder.
bool HasDotComponent(const QString &Name)
{
    // Whole components are compared, so "a/../b" is caught and "a..b" is not.
    for (const QStringView Part : QStringView(Name).split(QLatin1Char('/')))
        if (Part == QLatin1String(".") || Part == QLatin1String(".."))
            return true;
    return false;
}

// skOther is what has no data to store, such as a FIFO, socket or device; skMissing stands for a
// failed lstat of whatever cause.
enum TSourceKind { skFile, skFolder, skLink, skOther, skMissing };

// Judges the link and not its target, so a link to a folder is skLink and is never walked into.
// Out is left untouched for skMissing.
TSourceKind SourceKind(const QString &Path, struct stat *Out = nullptr)
{
    struct stat St;
    if (::lstat(EncodeFileName(Path).constData(), &St) != 0)
        return skMissing;
    if (Out)
        *Out = St;
    if (S_ISREG(St.st_mode))
        return skFile;
    if (S_ISDIR(St.st_mode))
        return skFolder;
    return S_ISLNK(St.st_mode) ? skLink : skOther;
}

// Opens a source file for reading without following a link and without blocking on a FIFO put
// in its place; -1 (errno) for anything but a regular file.
int OpenSourceFile(const QByteArray &Path, struct stat &St)
{
    const int Fd = ::open(Path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (Fd < 0)
        return -1;
    // The kind is read from the open descriptor, so it is that of the very file that will be read,
    // whatever happens to the path. O_NONBLOCK was needed for the open alone and is cleared here.
    if (::fstat(Fd, &St) != 0 || !S_ISREG(St.st_mode) || ::fcntl(Fd, F_SETFL, 0) != 0) {
        ::close(Fd);
        // Set after close, which could change errno; callers report this value.
        errno = EINVAL;
        return -1;
    }
    return Fd;
}

// readlink writes no terminating zero, so its return value alone gives the length. A failure (-1)
// becomes an empty target.
QByteArray ReadLinkTarget(const QByteArray &Path)
{
    QByteArray Link(4096, Qt::Uninitialized);
    const ssize_t Length = ::readlink(Path.constData(), Link.data(), size_t(Link.size()));
    Link.resize(qsizetype(std::max<ssize_t>(Length, 0)));
    return Link;
}

// EntryName is a copy: the caller's string lives in Additions, which grows here.
void CollectBelow(const QString &Folder, QString EntryName, std::vector<TArchiveAddition> &Additions,
                  QStringList *Skipped)
{
    // A folder that cannot be opened adds nothing below it; its own entry is in the list already.
    DIR *Dir = ::opendir(EncodeFileName(Folder).constData());
    if (!Dir)
        return;
    while (const dirent *Found = ::readdir(Dir)) {
        if (std::strcmp(Found->d_name, ".") == 0 || std::strcmp(Found->d_name, "..") == 0)
            continue;
        const QString Name = DecodeFileName(QByteArrayView(Found->d_name));
        const QString Path = Folder + QLatin1Char('/') + Name;
        const TSourceKind Kind = SourceKind(Path);
        // An entry that vanished between readdir and lstat is dropped without a word; Skipped
        // names just those that exist but cannot be stored.
        if (Kind == skOther || Kind == skMissing) {
            if (Skipped && Kind == skOther)
                *Skipped << Path;
            continue;
        }
        // A folder is listed before its contents. RemoveAddedSources relies on this when it walks
        // the list backwards.
        Additions.push_back({Path, EntryName + QLatin1Char('/') + Name});
        // Links are not skFolder, so a link pointing back up the tree cannot make this recursion
        // endless.
        if (Kind == skFolder)
            CollectBelow(Path, Additions.back().EntryName, Additions, Skipped);
    }
    ::closedir(Dir);
}

// A file to add, opened by the job when libzip reads it (not when it is added, so that a folder
// of thousands of files holds no descriptors meanwhile) and refused unless it is a regular file.
class TZipAddedFile
{
  public:
    TZipAddedFile(const QByteArray &Path, const struct stat &St)
        : FPath(Path)
        , FSize(St.st_size)
        , FModified(St.st_mtime)
    {
        zip_error_init(&FError);
    }
    // The descriptor is still open here if libzip drops the source without a close command.
    ~TZipAddedFile()
    {
        if (FFd >= 0)
            ::close(FFd);
        zip_error_fini(&FError);
    }
    // The plain function libzip calls; State is the object given to zip_source_function_create.
    static zip_int64_t Callback(void *State, void *Data, zip_uint64_t Length, zip_source_cmd_t Command)
    {
        return static_cast<TZipAddedFile *>(State)->Handle(Data, Length, Command);
    }

  private:
    zip_int64_t Handle(void *Data, zip_uint64_t Length, zip_source_cmd_t Command)
    {
        switch (Command) {
        case ZIP_SOURCE_OPEN: {
            struct stat St;
            FFd = OpenSourceFile(FPath, St);
            if (FFd < 0) {
                zip_error_set(&FError, ZIP_ER_OPEN, errno);
                return -1;
            }
            return 0;
        }
        case ZIP_SOURCE_READ:
            // A read interrupted by a signal is repeated. A count of 0 is the end of the file and
            // goes back to libzip as such.
            for (;;) {
                const ssize_t Count = ::read(FFd, Data, size_t(Length));
                if (Count >= 0)
                    return Count;
                if (errno != EINTR) {
                    zip_error_set(&FError, ZIP_ER_READ, errno);
                    return -1;
                }
            }
        // The -1 left behind keeps the destructor from closing the number again, which another
        // file may have by then.
        case ZIP_SOURCE_CLOSE:
            ::close(std::exchange(FFd, -1));
            return 0;
        case ZIP_SOURCE_STAT: {
            auto *St = ZIP_SOURCE_GET_ARGS(zip_stat_t, Data, Length, &FError);
            if (!St)
                return -1;
            // libzip regards just the fields named in valid, so size and time have to be flagged
            // as well as set. Both come from when the file was added, and the file need not be
            // open for this.
            zip_stat_init(St);
            St->size = zip_uint64_t(FSize);
            St->mtime = FModified;
            St->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&FError, Data, Length);
        case ZIP_SOURCE_FREE:
            // Once the source exists libzip owns this object, and this command is its last call.
            // Nothing may touch a member afterwards.
            delete this;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            // Seeking is not offered, so libzip reads the file from start to end. The -1 ends the
            // argument list.
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&FError, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    // Path, size and time are fixed when the file is queued; the data is read later, during
    // Commit.
    const QByteArray FPath;
    const qint64 FSize;
    const time_t FModified;
    int FFd = -1;
    zip_error_t FError;
};

QString ZipErrorText(zip_error_t *Error)
{
    return QString::fromLocal8Bit(zip_error_strerror(Error));
}

// A link to a folder is no folder here: it goes to AddFile, which stores it as a link, and it is
// later removed with unlink.
bool IsFolder(const QString &Path)
{
    struct stat St;
    return ::lstat(EncodeFileName(Path).constData(), &St) == 0 && S_ISDIR(St.st_mode);
}

} // namespace

// The archive file a change reads and the new one it writes beside it, as one libzip source:
// the program names, syncs and places the new archive itself, and checks right before the
// rename that the old one is still the file the change read.
class TZipFileSource
{
  public:
    explicit TZipFileSource(const QByteArray &Target)
        : FTarget(Target)
    {
        zip_error_init(&FError);
        // The descriptor stays open for the life of the source. The kept entries are thus read
        // from the file whose identity was taken, even if another file takes over the path
        // meanwhile.
        FReadFd = ::open(Target.constData(), O_RDONLY | O_CLOEXEC);
        struct stat St;
        if (FReadFd >= 0 && ::fstat(FReadFd, &St) == 0)
            FIdentity = TFileIdentity::Of(St);
        else
            FOpenErrno = errno;
    }
    ~TZipFileSource()
    {
        // A temporary file that was neither placed nor rolled back is removed here.
        if (FWriteFd >= 0)
            DiscardTempFile(FWriteFd, FTempPath);
        if (FReadFd >= 0)
            ::close(FReadFd);
        zip_error_fini(&FError);
    }
    // An archive that is not there is made; one that cannot be opened is an error.
    bool Usable() const { return FIdentity.Exists || FOpenErrno == ENOENT; }
    // Lets Commit tell a replaced archive from other failures.
    bool Replaced() const { return FReplaced; }

    static zip_int64_t Callback(void *State, void *Data, zip_uint64_t Length, zip_source_cmd_t Command)
    {
        return static_cast<TZipFileSource *>(State)->Handle(Data, Length, Command);
    }

  private:
    // Keeps the error for the ZIP_SOURCE_ERROR command, with which libzip fetches it, and gives
    // the -1 that each failing command returns.
    zip_int64_t Fail(int ZipError, int SystemError = 0)
    {
        zip_error_set(&FError, ZipError, SystemError);
        return -1;
    }

    zip_int64_t Handle(void *Data, zip_uint64_t Length, zip_source_cmd_t Command)
    {
        switch (Command) {
        case ZIP_SOURCE_OPEN:
            FPos = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            // pread takes the position from FPos and leaves the descriptor's own offset alone, so
            // opening and seeking need no system call.
            const ssize_t Count = ::pread(FReadFd, Data, size_t(Length), off_t(FPos));
            if (Count < 0)
                return Fail(ZIP_ER_READ, errno);
            FPos += zip_uint64_t(Count);
            return Count;
        }
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto *St = ZIP_SOURCE_GET_ARGS(zip_stat_t, Data, Length, &FError);
            if (!St)
                return -1;
            if (!FIdentity.Exists)
                return Fail(ZIP_ER_READ, ENOENT); // libzip then makes a new archive
            zip_stat_init(St);
            St->size = zip_uint64_t(FIdentity.Size);
            St->mtime = FIdentity.Modified.tv_sec;
            St->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&FError, Data, Length);
        case ZIP_SOURCE_FREE:
            delete this;
            return 0;
        case ZIP_SOURCE_SEEK: {
            // Works out the target from the start, the current position or the end, and refuses
            // one outside the file. With 1000 bytes, an offset of -22 from the end gives 978.
            const zip_int64_t Pos =
                zip_source_seek_compute_offset(FPos, zip_uint64_t(FIdentity.Size), Data, Length, &FError);
            if (Pos < 0)
                return -1;
            FPos = zip_uint64_t(Pos);
            return 0;
        }
        case ZIP_SOURCE_TELL:
            return zip_int64_t(FPos);
        case ZIP_SOURCE_BEGIN_WRITE:
            // Made in the archive's own folder, so that the later rename stays within one file
            // system.
            FWriteFd = CreateTempFile(FolderOfPath(FTarget), FTempPath);
            return FWriteFd >= 0 ? 0 : Fail(ZIP_ER_TMPOPEN, errno);
        case ZIP_SOURCE_WRITE: {
            // write may take less than it was given: if 60000 of 100000 bytes went out, the next
            // round starts at byte 60000.
            for (zip_uint64_t Done = 0; Done < Length;) {
                const ssize_t Count = ::write(FWriteFd, static_cast<const char *>(Data) + Done, size_t(Length - Done));
                if (Count < 0 && errno == EINTR)
                    continue;
                // A count of 0 sets no errno, so a full disk is reported in its place.
                if (Count <= 0)
                    return Fail(ZIP_ER_WRITE, Count < 0 ? errno : ENOSPC);
                Done += zip_uint64_t(Count);
            }
            return zip_int64_t(Length);
        }
        case ZIP_SOURCE_SEEK_WRITE: {
            const auto *Args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, Data, Length, &FError);
            if (!Args)
                return -1;
            // libzip goes back to complete an entry's header once its data is written, so the
            // output has to be seekable. This moves the write descriptor's offset and not FPos.
            return ::lseek(FWriteFd, off_t(Args->offset), Args->whence) < 0 ? Fail(ZIP_ER_SEEK, errno) : 0;
        }
        case ZIP_SOURCE_TELL_WRITE: {
            const off_t Pos = ::lseek(FWriteFd, 0, SEEK_CUR);
            return Pos < 0 ? Fail(ZIP_ER_TELL, errno) : zip_int64_t(Pos);
        }
        case ZIP_SOURCE_COMMIT_WRITE:
            return Place();
        case ZIP_SOURCE_ROLLBACK_WRITE:
            // With FWriteFd at -1 the destructor does not discard the file a second time.
            DiscardTempFile(std::exchange(FWriteFd, -1), FTempPath);
            return 0;
        case ZIP_SOURCE_REMOVE: {
            // libzip removes an archive left without entries; the user deleted entries, not the
            // file: it becomes an empty archive (its end record alone).
            static const char EndRecord[22] = {'P', 'K', 5, 6};
            // The 18 bytes after the signature are zero, which stands for no entries and no
            // comment.
            FWriteFd = CreateTempFile(FolderOfPath(FTarget), FTempPath);
            if (FWriteFd < 0)
                return Fail(ZIP_ER_TMPOPEN, errno);
            if (::write(FWriteFd, EndRecord, sizeof EndRecord) != sizeof EndRecord)
                return Fail(ZIP_ER_WRITE, errno);
            return Place();
        }
        case ZIP_SOURCE_SUPPORTS:
            return ZIP_SOURCE_SUPPORTS_WRITABLE;
        default:
            return Fail(ZIP_ER_OPNOTSUPP);
        }
    }

    // The new archive takes the old one's permissions (and owner, where allowed).
    zip_int64_t Place()
    {
        // From here the temporary file is PlaceTempFile's concern, so the member is cleared and
        // the destructor leaves the file alone.
        const int Fd = std::exchange(FWriteFd, -1);
        struct stat Old;
        // The old permissions come from the descriptor that was read and not from the path. A new
        // archive has none to take over and passes null.
        GiveArchiveMode(Fd, FIdentity.Exists && ::fstat(FReadFd, &Old) == 0 ? &Old : nullptr);
        switch (PlaceTempFile(Fd, FTempPath, FTarget, &FIdentity)) {
        case TArchivePlaced::Done:
            return 0;
        case TArchivePlaced::Replaced:
            // Noted separately, because Commit shows its own text for this case.
            FReplaced = true;
            return Fail(ZIP_ER_CHANGED);
        case TArchivePlaced::Failed:
            break;
        }
        return Fail(ZIP_ER_WRITE, errno);
    }

    const QByteArray FTarget;
    int FReadFd = -1;
    // Keeps the reason of a failed open. ENOENT means a new archive; with another value Usable()
    // is false.
    int FOpenErrno = 0;
    TFileIdentity FIdentity;
    // The read position alone; the write position is the offset of FWriteFd.
    zip_uint64_t FPos = 0;
    int FWriteFd = -1;
    QByteArray FTempPath;
    bool FReplaced = false;
    zip_error_t FError;
};

// Opens the archive for queued edits; an archive that does not exist is begun as a new one. When
// something fails, FError holds the text and FArchive stays null, which the adding methods and
// Commit test before they call libzip.
TZipChange::TZipChange(const QString &Archive, const TArchiveStamp *Expected)
    : FArchiveFile(Archive)
    , FNow(std::time(nullptr))
{
    if (!MayWrite(Archive, Expected, Tr(TStr::FileListView_Paste_Error_ZipFileIsReadOnly), FError))
        return;
    auto *State = new TZipFileSource(RealArchiveFile(Archive));
    if (!State->Usable()) {
        FError = ChangeFailedText(QString::fromLocal8Bit(std::strerror(errno)));
        delete State;
        return;
    }
    zip_error_t Error;
    zip_error_init(&Error);
    // Ownership moves in steps. State is ours until the source exists; then freeing the source
    // deletes it through ZIP_SOURCE_FREE; after a successful open the archive owns the source.
    // FSource is just a borrowed pointer, valid while FArchive is open.
    zip_source_t *Source = zip_source_function_create(&TZipFileSource::Callback, State, &Error);
    if (!Source)
        delete State;
    else if (!(FArchive = zip_open_from_source(Source, ZIP_CREATE, &Error)))
        zip_source_free(Source);
    else
        FSource = State;
    if (!FArchive)
        FError = ChangeFailedText(ZipErrorText(&Error));
    zip_error_fini(&Error);
}

// A change that was not committed is dropped: the queued edits go and the archive on disk stays as
// it was.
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

// Takes the text from the archive's own error, so FArchive must be open.
bool TZipChange::FailZip()
{
    return Fail(ChangeFailedText(ZipErrorText(zip_get_error(FArchive))));
}

// Finds an entry and, for a folder, what lies below it, even if the folder has no entry of its
// own. "docs" finds "docs/" and "docs/a.txt" but not "docs2/a.txt". An empty name finds nothing,
// so it cannot stand for the whole archive.
std::vector<quint64> TZipChange::Matching(const QString &Name) const
{
    const QString Wanted = NormalizedEntryPath(Name);
    std::vector<quint64> Found;
    if (!FArchive || Wanted.isEmpty())
        return Found;
    // Exact names only: an entry that differs in case is another entry.
    const zip_int64_t Count = zip_get_num_entries(FArchive, 0);
    for (zip_int64_t Index = 0; Index < Count; ++Index) {
        // Flags of 0 ask for the present name, so entries added or renamed earlier in this change
        // are seen under their new names.
        const char *Raw = zip_get_name(FArchive, zip_uint64_t(Index), 0);
        if (!Raw)
            continue; // deleted in this change
        const QString Entry = NormalizedEntryPath(DecodeFileName(QByteArrayView(Raw)));
        if (Entry == Wanted || IsPrefixOf(Wanted, Entry))
            Found.push_back(quint64(Index));
    }
    return Found;
}

bool TZipChange::Contains(const QString &Name) const
{
    return !Matching(Name).empty();
}

// Finds a single entry of the wanted kind, or -1. The trailing slash of the stored name tells the
// kinds apart, so a file "a" is not taken for a folder "a/". FArchive must be open.
qint64 TZipChange::Locate(const QString &Entry, bool Folder) const
{
    // Also a stored name that is not normalised ("./a.txt") is that entry.
    const zip_int64_t Count = zip_get_num_entries(FArchive, 0);
    for (zip_int64_t Index = 0; Index < Count; ++Index) {
        const char *Raw = zip_get_name(FArchive, zip_uint64_t(Index), 0);
        if (!Raw)
            continue;
        const QString Name = DecodeFileName(QByteArrayView(Raw));
        if (Name.endsWith(QLatin1Char('/')) == Folder && NormalizedEntryPath(Name) == Entry)
            return Index;
    }
    return -1;
}

bool TZipChange::Stamp(quint64 Index, quint32 Mode)
{
    // One time for the whole change, also in the extended timestamp field that other tools show
    // before the DOS time; an old entry's times go with its old data.
    for (const zip_uint16_t Id : {zip_uint16_t(0x5455), zip_uint16_t(0x5855), zip_uint16_t(0x000a)})
        zip_file_extra_field_delete_by_id(FArchive, Index, Id, ZIP_EXTRA_FIELD_ALL, ZIP_FL_CENTRAL | ZIP_FL_LOCAL);
    const quint32 Now = quint32(FNow);
    // The flag byte 1 says that a modification time follows, then come its four bytes, lowest
    // first: 0x01020304 is written as 04 03 02 01.
    const zip_uint8_t Field[5] = {1, zip_uint8_t(Now), zip_uint8_t(Now >> 8), zip_uint8_t(Now >> 16),
                                  zip_uint8_t(Now >> 24)};
    // The upper 16 bits of the attributes hold the Unix mode, the lower ones the DOS attributes,
    // where 0x10 marks a folder. A folder of mode 0755 has 0x41ED as its full mode and gets
    // 0x41ED0010.
    if (zip_file_extra_field_set(FArchive, Index, 0x5455, ZIP_EXTRA_FIELD_NEW, Field, sizeof Field,
                                 ZIP_FL_CENTRAL | ZIP_FL_LOCAL) != 0 ||
        zip_file_set_mtime(FArchive, Index, time_t(FNow), 0) != 0 ||
        zip_file_set_external_attributes(FArchive, Index, 0, ZIP_OPSYS_UNIX, Mode << 16 | (S_ISDIR(Mode) ? 0x10 : 0)) !=
            0)
        return FailZip();
    return true;
}

// Queues one file or link under Name, in place of an entry of the same name. A file's data is not
// read before Commit, so the file must still be there then; a link's target is read at once.
bool TZipChange::AddFile(const QString &Name, const QString &SourceFile)
{
    if (!FArchive)
        return false;
    const QString Entry = NormalizedEntryPath(Name);
    const QByteArray Path = EncodeFileName(SourceFile);
    struct stat St;
    if (Entry.isEmpty() || ::lstat(Path.constData(), &St) != 0)
        return Fail(ChangeFailedText(VisibleName(SourceFile)));
    zip_source_t *Source = nullptr;
    if (S_ISREG(St.st_mode)) {
        zip_error_t Error;
        zip_error_init(&Error);
        auto *State = new TZipAddedFile(Path, St);
        Source = zip_source_function_create(&TZipAddedFile::Callback, State, &Error);
        if (!Source)
            delete State;
        zip_error_fini(&Error);
    } else if (S_ISLNK(St.st_mode)) {
        // A link is stored as a link: its target as data, its kind in the Unix attributes.
        const QByteArray Target = ReadLinkTarget(Path);
        // At least one byte is asked for, because malloc(0) may return null and an empty target
        // would then look like a lack of memory.
        void *Copy = std::malloc(size_t(std::max<qsizetype>(Target.size(), 1)));
        if (Copy)
            std::memcpy(Copy, Target.constData(), size_t(Target.size()));
        // The last argument hands the buffer to libzip, which frees it with the source. It is
        // freed below just when no source was made; free accepts the null of a failed malloc.
        Source = Copy ? zip_source_buffer(FArchive, Copy, zip_uint64_t(Target.size()), 1) : nullptr;
        if (!Source)
            std::free(Copy);
    } else {
        return Fail(ChangeFailedText(VisibleName(SourceFile))); // a FIFO or device has no data to store
    }
    if (!Source)
        return FailZip();
    // Exact names only: an entry added earlier in this change is replaced (the caller asked),
    // one that differs only in case stays beside the new one.
    zip_int64_t Index = Locate(Entry, false);
    // A replaced entry keeps its index. A failed replacement sets -1 and does not go on to the
    // add, so both failures end in the same branch below.
    if (Index >= 0 && zip_file_replace(FArchive, zip_uint64_t(Index), Source, 0) != 0)
        Index = -1;
    else if (Index < 0)
        Index = zip_file_add(FArchive, EncodeFileName(Entry).constData(), Source, ZIP_FL_ENC_GUESS);
    if (Index < 0) {
        // libzip takes the source over only on success; after a failure it is still ours to free.
        zip_source_free(Source);
        return FailZip();
    }
    // A link's target is stored uncompressed; file data is deflated at level 9, the strongest.
    if (S_ISLNK(St.st_mode))
        zip_set_file_compression(FArchive, zip_uint64_t(Index), ZIP_CM_STORE, 0);
    else
        zip_set_file_compression(FArchive, zip_uint64_t(Index), ZIP_CM_DEFLATE, 9);
    // Keeps the file type and the permission bits. The type is what marks a stored link as a link.
    return Stamp(zip_uint64_t(Index), St.st_mode & (S_IFMT | 07777));
}

bool TZipChange::AddFolder(const QString &Name)
{
    if (!FArchive)
        return false;
    const QString Entry = NormalizedEntryPath(Name);
    if (Entry.isEmpty() || HasDotComponent(Name))
        return Fail(ChangeFailedText(Name));
    // A folder that is there already is a success, and it keeps its time and mode.
    if (Locate(Entry, true) >= 0)
        return true;
    // zip_dir_add appends the trailing slash that marks a folder, so Entry is given without one.
    const zip_int64_t Index = zip_dir_add(FArchive, EncodeFileName(Entry).constData(), ZIP_FL_ENC_GUESS);
    if (Index < 0)
        return FailZip();
    // The caller passes a name and no source folder, so the mode is a fixed 0755.
    return Stamp(zip_uint64_t(Index), S_IFDIR | 0755);
}

// Renames an entry, or a folder with what lies below it. A failure midway leaves the earlier
// renames queued, but the disk is not touched unless Commit is called.
bool TZipChange::Rename(const QString &OldName, const QString &NewName)
{
    const QString Target = NormalizedEntryPath(NewName);
    // The matches are collected before the first rename, so an entry with its new name is not
    // found a second time.
    const std::vector<quint64> Found = Matching(OldName);
    if (Found.empty())
        return Fail(ReplacePlaceholders(Tr(TStr::Archive_Change_Error_EntryMissing),
                                        {QStringLiteral("%SOURCEFILENAME%")}, {OldName}));
    if (Target.isEmpty() || HasDotComponent(NewName))
        return Fail(ChangeFailedText(NewName));
    const qsizetype OldLength = NormalizedEntryPath(OldName).size();
    for (const quint64 Index : Found) {
        // From the normalised name: a stored "./docs/a.txt" is "docs/a.txt" below the folder.
        const QString Stored = DecodeFileName(QByteArrayView(zip_get_name(FArchive, Index, 0)));
        // Puts Target in place of the first OldLength characters. For "docs" to "papers",
        // "docs/sub/a.txt" keeps "/sub/a.txt" from position 4 and becomes "papers/sub/a.txt".
        QString Renamed = Target + NormalizedEntryPath(Stored).mid(OldLength);
        // Normalising took away the slash that marks a folder entry; without it "docs/" would turn
        // into a file named "papers".
        if (Stored.endsWith(QLatin1Char('/')))
            Renamed += QLatin1Char('/');
        if (zip_file_rename(FArchive, Index, EncodeFileName(Renamed).constData(), ZIP_FL_ENC_GUESS) != 0)
            return FailZip();
    }
    return true;
}

bool TZipChange::Delete(const QString &Name)
{
    const std::vector<quint64> Found = Matching(Name);
    if (Found.empty())
        return Fail(ReplacePlaceholders(Tr(TStr::Archive_Change_Error_EntryMissing),
                                        {QStringLiteral("%SOURCEFILENAME%")}, {Name}));
    // zip_delete just marks an entry, so the remaining indexes stay valid during the loop.
    for (const quint64 Index : Found)
        if (zip_delete(FArchive, Index) != 0)
            return FailZip();
    return true;
}

// The callbacks reach the stored copy of Progress through this object, which therefore has to stay
// at its address until Commit is done.
void TZipChange::SetProgress(const TChangeProgress &Progress)
{
    FProgress = Progress;
    if (!FArchive)
        return;
    // libzip stops when the callback returns something other than 0, so Continue's answer is
    // turned round.
    if (FProgress.Continue)
        zip_register_cancel_callback_with_state(
            FArchive, [](zip_t *, void *Self) { return static_cast<TZipChange *>(Self)->FProgress.Continue() ? 0 : 1; },
            nullptr, this);
    // The step of 0.001 keeps the calls to about a thousand for a whole commit, however large the
    // archive is.
    if (FProgress.Progress)
        zip_register_progress_callback_with_state(
            FArchive, 0.001,
            [](zip_t *, double Done, void *Self) { static_cast<TZipChange *>(Self)->FProgress.Progress(Done); },
            nullptr, this);
}

// Writes the queued edits and ends the change, whatever the outcome; a second call returns false.
bool TZipChange::Commit()
{
    if (!FArchive)
        return false;
    // The real work happens in here: libzip reads the added files, writes the temporary file and
    // has it placed, calling back for progress and stopping.
    const bool Ok = zip_close(FArchive) == 0;
    if (!Ok) {
        const int Code = zip_error_code_zip(zip_get_error(FArchive));
        // Tested before the libzip code, which would give just a general text. FSource has to be
        // read before zip_discard, which deletes it.
        if (FSource->Replaced())
            FError = Tr(TStr::Archive_Change_Error_Replaced);
        else if (Code == ZIP_ER_CANCELLED)
            FError = Tr(TStr::Archive_Change_Error_Stopped);
        else
            FError = ChangeFailedText(ZipErrorText(zip_get_error(FArchive)));
        // A failed zip_close leaves the archive open, so it has to be discarded; a successful one
        // has freed it already.
        zip_discard(FArchive);
    }
    // Cleared so that the destructor does not discard an archive that is already gone.
    FArchive = nullptr;
    FSource = nullptr;
    ForgetArchiveListing(FArchiveFile);
    return Ok;
}

std::vector<TArchiveAddition> CollectAdditions(const QStringList &Sources, const QString &InnerFolder,
                                               QStringList *Skipped)
{
    // The folder inside the archive becomes a prefix: "in" turns into "in/", and an empty one puts
    // the entries at the root.
    QString Under = NormalizedEntryPath(InnerFolder);
    if (!Under.isEmpty())
        Under += QLatin1Char('/');
    std::vector<TArchiveAddition> Additions;
    for (const QString &Source : Sources) {
        QString Path = Source;
        // The entry takes its name from the last component, which would be empty for
        // "/home/docs/". A lone "/" is kept.
        while (Path.size() > 1 && Path.endsWith(QLatin1Char('/')))
            Path.chop(1);
        const TSourceKind Kind = SourceKind(Path);
        // Just skOther is passed over. A missing source stays in the list, unlike in CollectBelow,
        // so that writing fails with its name and a file the caller asked for is not lost
        // silently.
        if (Kind == skOther) {
            if (Skipped)
                *Skipped << Path;
            continue;
        }
        // With the prefix "in/", "/home/docs" is stored as "in/docs".
        Additions.push_back({Path, Under + Path.mid(Path.lastIndexOf(QLatin1Char('/')) + 1)});
        if (Kind == skFolder)
            CollectBelow(Path, Additions.back().EntryName, Additions, Skipped);
    }
    return Additions;
}

namespace {

// Writes one 7-Zip rebuild, asking Progress between blocks.
class T7zipWriter
{
  public:
    // Total is the expected number of bytes and at least 1, so that the progress never divides by
    // zero.
    T7zipWriter(archive *To, const TChangeProgress *Progress, qint64 Total)
        : FTo(To)
        , FProgress(Progress)
        , FTotal(std::max<qint64>(Total, 1))
    {
    }
    // Write returns false for a stop and for a failure alike; this tells which it was.
    bool Stopped() const { return FStopped; }

    // Copies the data of the entry whose header From has just read. False means a read error, a
    // write error or a stop.
    bool CopyData(archive *From)
    {
        char Buffer[64 * 1024];
        for (;;) {
            const la_ssize_t Count = archive_read_data(From, Buffer, sizeof Buffer);
            if (Count == 0)
                return true;
            if (Count < 0 || !Write(Buffer, Count))
                return false;
        }
    }

    bool WriteAddition(const TArchiveAddition &Addition, QString &Error)
    {
        const QByteArray Raw = EncodeFileName(Addition.SourcePath);
        struct stat St;
        int Fd = -1;
        // For a regular file OpenSourceFile fills St again from the open descriptor, so the size
        // in the header is that of the file being read. For folders and links Fd stays -1, and the
        // data loop below does not run.
        if (::lstat(Raw.constData(), &St) != 0 || (S_ISREG(St.st_mode) && (Fd = OpenSourceFile(Raw, St)) < 0) ||
            !(S_ISREG(St.st_mode) || S_ISDIR(St.st_mode) || S_ISLNK(St.st_mode))) {
            Error = VisibleName(Addition.SourcePath); // gone, or no longer a file, folder or link
            return false;
        }
        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> Entry(archive_entry_new(), archive_entry_free);
        const QByteArray Name = EncodeFileName(Addition.EntryName);
        // The UTF-8 setter fails for a name that is not valid UTF-8; the raw bytes are taken then.
        if (!archive_entry_update_pathname_utf8(Entry.get(), Name.constData()))
            archive_entry_copy_pathname(Entry.get(), Name.constData());
        archive_entry_copy_stat(Entry.get(), &St);
        if (S_ISLNK(St.st_mode))
            archive_entry_copy_symlink(Entry.get(), ReadLinkTarget(Raw).constData());
        // libarchive's result codes fall with severity, so this accepts a warning and refuses what
        // is worse.
        bool Ok = archive_write_header(FTo, Entry.get()) >= ARCHIVE_WARN;
        if (!Ok)
            Error = QString::fromLocal8Bit(archive_error_string(FTo));
        char Buffer[64 * 1024];
        while (Ok && Fd >= 0) {
            const ssize_t Count = ::read(Fd, Buffer, sizeof Buffer);
            if (Count <= 0) {
                // A count of 0 is the end of the file and a success, a negative one a read error.
                Ok = Count == 0;
                break;
            }
            Ok = Write(Buffer, Count);
        }
        if (Fd >= 0)
            ::close(Fd);
        // A read error, a failed write or a stop leaves no text of its own, so the source's name
        // is given.
        if (!Ok && Error.isEmpty())
            Error = VisibleName(Addition.SourcePath);
        return Ok;
    }

  private:
    bool Write(const char *Data, qint64 Count)
    {
        // Asked before each block, so a stop takes effect within 64 KiB of data.
        if (FProgress && FProgress->Continue && !FProgress->Continue()) {
            FStopped = true;
            return false;
        }
        if (archive_write_data(FTo, Data, size_t(Count)) != Count)
            return false;
        FDone += Count;
        // Total counts the old archive by its packed size, while FDone counts unpacked bytes. 10
        // MB that unpack to 30 MB reach 1.0 after a third and are held there.
        if (FProgress && FProgress->Progress)
            FProgress->Progress(std::min(1.0, double(FDone) / double(FTotal)));
        return true;
    }

    archive *FTo;
    const TChangeProgress *FProgress;
    const qint64 FTotal;
    qint64 FDone = 0;
    bool FStopped = false;
};

// Writes Archive's entries (but those the additions replace) and the additions through Fd.
bool Write7zip(const QByteArray &Archive, bool Exists, int Fd, const std::vector<TArchiveAddition> &Additions,
               const TChangeProgress *Progress, QString &Error, bool &Stopped)
{
    std::unique_ptr<archive, decltype(&archive_write_free)> To(archive_write_new(), archive_write_free);
    archive_write_set_format_7zip(To.get());
    if (archive_write_open_fd(To.get(), Fd) != ARCHIVE_OK) {
        Error = QString::fromLocal8Bit(archive_error_string(To.get()));
        return false;
    }
    // Exact names: an entry that differs from an addition only in case is another entry. Of
    // two additions of one name the later is taken.
    QHash<QString, qsizetype> Last;
    qint64 Total = 0;
    for (qsizetype Index = 0; Index < qsizetype(Additions.size()); ++Index) {
        // insert overwrites, so the last index stays: with "a.txt" at 0 and 3 the value is 3, and
        // the second loop writes just that one.
        Last.insert(NormalizedEntryPath(Additions[size_t(Index)].EntryName), Index);
        struct stat St;
        if (::lstat(EncodeFileName(Additions[size_t(Index)].SourcePath).constData(), &St) == 0 && S_ISREG(St.st_mode))
            Total += St.st_size;
    }
    if (Exists) {
        struct stat St;
        if (::stat(Archive.constData(), &St) == 0)
            Total += St.st_size;
    }
    T7zipWriter Writer(To.get(), Progress, Total);
    // Passes on whether the writer was stopped, so that the caller can tell a stop from a failure.
    const auto Stop = [&] {
        Stopped = Writer.Stopped();
        return false;
    };
    if (Exists) {
        TLibArchiveReader Reader(DecodeFileName(Archive), ft7zip);
        if (!Reader.Opened()) {
            Error = Reader.ErrorText();
            return false;
        }
        archive_entry *Header = nullptr;
        for (;;) {
            const int Result = archive_read_next_header(Reader.Handle(), &Header);
            if (Result == ARCHIVE_EOF)
                break;
            // An encrypted entry fails the whole rebuild; it is not silently left out of the new
            // archive.
            if (Result < ARCHIVE_WARN || archive_entry_is_encrypted(Header)) {
                Error = Reader.ErrorText();
                return false;
            }
            // This entry gives way to an addition. Its data needs no reading, as the next header
            // call skips it.
            if (Last.contains(NormalizedEntryPath(LibArchiveEntryName(Header))))
                continue;
            // The old header is written as it was read, which carries over the entry's name, times
            // and mode.
            if (archive_write_header(To.get(), Header) < ARCHIVE_WARN || !Writer.CopyData(Reader.Handle())) {
                Error = QString::fromLocal8Bit(archive_error_string(To.get()));
                return Stop();
            }
        }
    }
    for (qsizetype Index = 0; Index < qsizetype(Additions.size()); ++Index) {
        const TArchiveAddition &Addition = Additions[size_t(Index)];
        if (Last.value(NormalizedEntryPath(Addition.EntryName)) == Index && !Writer.WriteAddition(Addition, Error))
            return Stop();
    }
    // The end of the archive is written here, so late errors such as a full disk show up now.
    // Freeing the handle would not report them.
    if (archive_write_close(To.get()) != ARCHIVE_OK) {
        Error = QString::fromLocal8Bit(archive_error_string(To.get()));
        return false;
    }
    return true;
}

} // namespace

// Rebuilds the archive with the additions in it. The old file stays in place until PlaceTempFile,
// so a failure or a stop before that leaves it as it was.
bool AddTo7zip(const QString &Archive, const std::vector<TArchiveAddition> &Additions, QString &Error,
               const TArchiveStamp *Expected, const TChangeProgress *Progress)
{
    if (!MayWrite(Archive, Expected, Tr(TStr::FileListView_Paste_Error_7zipReadOnly), Error))
        return false;
    const QByteArray Target = RealArchiveFile(Archive);
    struct stat Old;
    const bool Exists = ::stat(Target.constData(), &Old) == 0;
    // Taken before the old entries are read, so a change made to the file during the rebuild is
    // noticed when the new one is placed.
    const TFileIdentity Identity = Exists ? TFileIdentity::Of(Old) : TFileIdentity();
    // Just ENOENT means a new archive. If another error passed for that, the result would lack the
    // old entries.
    if (!Exists && errno != ENOENT) {
        Error = ChangeFailedText(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    QByteArray Temp;
    const int Fd = CreateTempFile(FolderOfPath(Target), Temp);
    if (Fd < 0) {
        Error = ChangeFailedText(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    QString Reason;
    bool Stopped = false;
    ForgetArchiveListing(Archive);
    if (!Write7zip(Target, Exists, Fd, Additions, Progress, Reason, Stopped)) {
        // Covers a stop as well as a failure; a stop gets its own text.
        DiscardTempFile(Fd, Temp);
        Error = Stopped ? Tr(TStr::Archive_Change_Error_Stopped) : ChangeFailedText(Reason);
        return false;
    }
    GiveArchiveMode(Fd, Exists ? &Old : nullptr);
    switch (PlaceTempFile(Fd, Temp, Target, &Identity)) {
    case TArchivePlaced::Done:
        return true;
    case TArchivePlaced::Replaced:
        Error = Tr(TStr::Archive_Change_Error_Replaced);
        return false;
    case TArchivePlaced::Failed:
        break;
    }
    Error = ChangeFailedText(QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

// Adds everything or nothing: the edits reach the disk in one step at the end, for both formats.
bool WriteIntoArchive(const QString &Archive, TFolderType Type, const std::vector<TArchiveAddition> &Additions,
                      QString &Error, const TArchiveStamp *Expected, const TChangeProgress *Progress)
{
    if (Type == ft7zip)
        return AddTo7zip(Archive, Additions, Error, Expected, Progress);
    // For other types the answer is false and Error is left as it was.
    if (Type != ftZIP)
        return false;
    TZipChange Change(Archive, Expected);
    if (Progress)
        Change.SetProgress(*Progress);
    // After the first failure the remaining additions are passed over and Commit is not reached;
    // the destructor of Change then drops what was queued.
    bool Ok = Change.Opened();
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
        const QByteArray Raw = EncodeFileName(Addition->SourcePath);
        // rmdir refuses a folder that is not empty, which is what keeps one with skipped entries.
        // A link to a folder is removed by unlink, and its target stays.
        if (IsFolder(Addition->SourcePath))
            ::rmdir(Raw.constData());
        else
            ::unlink(Raw.constData());
    }
}

bool MoveIntoArchive(const QString &Archive, TFolderType Type, const QStringList &Sources, const QString &InnerFolder,
                     QString &Error, const TArchiveStamp *Expected, QStringList *Skipped)
{
    const std::vector<TArchiveAddition> Additions = CollectAdditions(Sources, InnerFolder, Skipped);
    // The sources go only after the new archive has been placed; a failure leaves each of them
    // where it was.
    if (!WriteIntoArchive(Archive, Type, Additions, Error, Expected))
        return false;
    RemoveAddedSources(Additions);
    return true;
}
