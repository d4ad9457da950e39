/*
 * Unpacks ZIP archives through libzip and other types through libarchive into one target folder,
 * and words the reasons when an entry fails. Both readers turn an entry into a TEntryInfo and a
 * read callback, ask Wanted about its normalized path and hand it to Take, which checks the place,
 * makes the folders and writes a link or a file. Results for single entries leave through the
 * job's callbacks, not through the return value. The two functions for temporary folders build
 * such a job around a fresh folder.
 */
#include "ArchiveExtract.h"

#include "ArchiveBusy.h"
#include "ArchiveListing.h"
#include "ArchiveTempFile.h"
#include "LibArchiveReader.h"
#include "base/TranslationStrings.h"
#include "core/FileNameCodec.h"
#include "core/ProcessUmask.h"
#include "platform/TempFolder.h"

#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <zip.h>

namespace {

// Reads the next bytes of the entry's data: the count, 0 at its end, -1 on damage.
using TReadData = std::function<qint64(char *Buffer, qint64 Size)>;

// The common form both readers fill, so that TSafeWriter needs to know neither library. Size
// counts only while SizeKnown is set. ModifiedSecs stays -1 when the archive gives no time, and
// the file then keeps its time of writing.
struct TEntryInfo {
    QString Name; // as stored
    bool Folder = false;
    bool Link = false;
    bool HardLink = false;
    bool Encrypted = false;
    bool SizeKnown = false;
    qint64 Size = 0;
    qint64 ModifiedSecs = -1;
};

// psFree also covers an existing last part that is a file or a folder; Take and MakeFolders sort
// those out. Take reports psThroughLink as efUnsafeName and psBlocked as efUnwritable.
enum TPlaceState { psFree, psThroughLink, psBlocked };

// Uses lstat, not stat, so that a symbolic link shows as itself and can be refused instead of
// being followed.
bool LStat(const QString &Path, struct stat &St)
{
    return ::lstat(EncodeFileName(Path).constData(), &St) == 0;
}

// f_bavail counts the blocks an unprivileged process may use, in units of f_frsize: 1000 blocks of
// 4096 bytes give 4096000. -1 means unknown, and WriteFile then does without the comparison.
qint64 FreeSpace(const QByteArray &Folder)
{
    struct statvfs Vfs;
    if (::statvfs(Folder.constData(), &Vfs) != 0)
        return -1;
    return qint64(Vfs.f_bavail) * qint64(Vfs.f_frsize);
}

// The folder with links resolved, ending in "/"; empty when it is no folder.
QString RealFolder(const QString &Folder)
{
    // With a null buffer realpath allocates the result, so it has to be freed below. Because links
    // in the target itself are resolved here, PlaceState needs to look only at the parts below it.
    char *Real = ::realpath(EncodeFileName(Folder).constData(), nullptr);
    if (!Real)
        return {};
    struct stat St;
    const bool IsFolder = ::stat(Real, &St) == 0 && S_ISDIR(St.st_mode);
    QString Result = IsFolder ? DecodeFileName(QByteArrayView(Real)) : QString();
    std::free(Real);
    // The root folder comes back as "/" already and must not become "//".
    if (!Result.isEmpty() && !Result.endsWith(QLatin1Char('/')))
        Result += QLatin1Char('/');
    return Result;
}

// Whether a link stored at Depth folders below the target, pointing to Target, stays inside it.
bool LinkStaysInside(const QString &Target, qsizetype Depth)
{
    if (Target.isEmpty() || Target.startsWith(QLatin1Char('/')))
        return false;
    for (const QStringView Part : QStringView(Target).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (Part == QLatin1String(".."))
            --Depth;
        else if (Part != QLatin1String("."))
            ++Depth;
        // Tested after each part, not at the end: from Depth 1, "../../x/y" runs 0, -1, 0, 1 and
        // would end inside although it passed above the target. A link stored in "a/b" that points
        // to "../../x" runs from 2 to 1, 0, 1 and is accepted.
        if (Depth < 0)
            return false;
    }
    return true;
}

// Writes entries below one target folder, refusing every place outside it.
class TSafeWriter
{
  public:
    explicit TSafeWriter(const TExtractJob &Job)
        : FJob(Job)
        , FTarget(RealFolder(Job.TargetFolder))
    {
        FInner = NormalizedEntryPath(Job.InnerFolder);
        // The slash keeps "docs" from matching "docs2/a.txt", and SafeParts counts the slashes to
        // learn the folder's depth.
        if (!FInner.isEmpty())
            FInner += QLatin1Char('/');
        struct stat St;
        // stat follows links, so FArchive identifies the file that is really read even when
        // Job.Archive is a link. If it fails, FArchive stays empty and Take makes no comparison.
        if (::stat(EncodeFileName(Job.Archive).constData(), &St) == 0)
            FArchive = St;
    }
    bool Ready() const { return !FTarget.isEmpty(); }
    bool Continue() const { return !FJob.Continue || FJob.Continue(); }

    // False when the entry is not to be taken at all (outside the inner folder, not wanted).
    bool Wanted(const TEntryInfo &Entry, QString &Path) const
    {
        Path = NormalizedEntryPath(Entry.Name);
        // With the inner folder "docs/", "Docs/a.txt" matches too, while the entry "docs" for the
        // folder itself lacks the slash and is left out.
        if (Path.isEmpty() || !Path.startsWith(FInner, Qt::CaseInsensitive) || Path.size() == FInner.size())
            return false;
        return !FJob.Wanted || FJob.Wanted(Path);
    }

    void Take(const TEntryInfo &Entry, const QString &Path, const TReadData &Read, const QString &LinkTarget)
    {
        // Failures name the entry as stored, so that a hostile name shows as it is.
        const QStringList Parts = SafeParts(Entry.Name);
        // Comes before MakeFolders, since mkdir would follow a link in the middle of the path and
        // create folders elsewhere.
        if (Parts.isEmpty() || Entry.HardLink || PlaceState(Parts) == psThroughLink)
            return Fail(Entry.Name, efUnsafeName);
        if (Entry.Encrypted)
            return Fail(Entry.Name, efEncrypted);
        // A folder entry "a/b" needs both folders made, a file or link "a/b" only "a". Folders
        // that have no entry of their own in the archive come into being here.
        if (PlaceState(Parts) == psBlocked || !MakeFolders(Parts, Entry.Folder ? Parts.size() : Parts.size() - 1))
            return Fail(Entry.Name, efUnwritable);
        if (Entry.Link && !LinkStaysInside(LinkTarget, Parts.size() - 1))
            return Fail(Entry.Name, efUnsafeName);
        const QString Place = FTarget + Parts.join(QLatin1Char('/'));
        if (Entry.Folder)
            return Written(Path, Place);
        struct stat St;
        if (LStat(Place, St)) {
            // Also through a hard link: the archive being read is never replaced.
            if (FArchive && St.st_dev == FArchive->st_dev && St.st_ino == FArchive->st_ino)
                return Fail(Entry.Name, efOwnArchive);
            if (S_ISDIR(St.st_mode))
                return Fail(Entry.Name, efUnwritable);
            // Without a Replace callback an existing file is replaced. An answer of false is a
            // skip by choice, so neither OnFailed nor OnWritten is called.
            if (FJob.Replace && !FJob.Replace(Path, Place))
                return;
        }
        if (Entry.Link)
            return WriteLink(Entry.Name, Path, Place, LinkTarget);
        WriteFile(Entry, Path, Place, Read);
    }

  private:
    void Fail(const QString &Path, TExtractFailure Failure) const
    {
        if (FJob.OnFailed)
            FJob.OnFailed(Path, Failure);
    }
    void Written(const QString &Path, const QString &Place) const
    {
        if (FJob.OnWritten)
            FJob.OnWritten(Path, Place);
    }

    // The components of the entry's place below the target, relative to the inner folder;
    // empty when the stored name is absolute or climbs with "..".
    QStringList SafeParts(const QString &Name) const
    {
        if (Name.startsWith(QLatin1Char('/')))
            return {};
        QStringList Parts;
        for (const QString &Part : Name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            if (Part == QLatin1String(".."))
                return {};
            if (Part != QLatin1String("."))
                Parts << Part;
        }
        // The inner folder is cut off by depth, not by text, because Wanted matched it without
        // regard to case: "docs/api/" has two slashes, so "Docs/api/x/y.txt" becomes "x/y.txt". A
        // name with no part left gives an empty list, which Take refuses.
        const qsizetype InnerDepth = FInner.count(QLatin1Char('/'));
        return Parts.size() > InnerDepth ? Parts.mid(InnerDepth) : QStringList();
    }

    // Every part of the place that exists already must be a real folder (the last one may be a
    // file to replace); a link anywhere, also the place itself, would lead elsewhere.
    TPlaceState PlaceState(const QStringList &Parts) const
    {
        QString Path = FTarget;
        for (qsizetype Index = 0; Index < Parts.size(); ++Index) {
            Path += Parts[Index];
            struct stat St;
            // Below a part that does not exist nothing else can exist, so the walk can stop.
            if (!LStat(Path, St))
                return psFree;
            if (S_ISLNK(St.st_mode))
                return psThroughLink;
            if (Index + 1 < Parts.size() && !S_ISDIR(St.st_mode))
                return psBlocked;
            Path += QLatin1Char('/');
        }
        return psFree;
    }

    bool MakeFolders(const QStringList &Parts, qsizetype Count) const
    {
        QString Path = FTarget;
        for (qsizetype Index = 0; Index < Count; ++Index) {
            Path += Parts[Index];
            // An existing name is no error yet, as many entries share their folders. The umask of
            // the process narrows 0777.
            if (::mkdir(EncodeFileName(Path).constData(), 0777) != 0 && errno != EEXIST)
                return false;
            // mkdir reports EEXIST for a file or a link as well, so the kind is looked at before
            // the next part is made below it.
            struct stat St;
            if (!LStat(Path, St) || !S_ISDIR(St.st_mode))
                return false;
            Path += QLatin1Char('/');
        }
        return true;
    }

    void WriteLink(const QString &Name, const QString &Path, const QString &Place, const QString &LinkTarget) const
    {
        // Made under a temporary name and renamed over the place, as a file is.
        const QByteArray Raw = EncodeFileName(Place);
        QByteArray Temp;
        // Only the unused name is wanted: symlink refuses a name that exists, so the file made
        // here is discarded and its name taken for the link. It lies in the same folder because a
        // rename cannot cross file systems.
        const int Fd = CreateTempFile(FolderOfPath(Raw), Temp);
        if (Fd < 0)
            return Fail(Name, efUnwritable);
        DiscardTempFile(Fd, Temp);
        if (::symlink(EncodeFileName(LinkTarget).constData(), Temp.constData()) != 0 || !RenameTempFile(Temp, Raw))
            return Fail(Name, efUnwritable);
        Written(Path, Place);
    }

    // Into a new file beside the place, renamed over it once complete.
    void WriteFile(const TEntryInfo &Entry, const QString &Path, const QString &Place, const TReadData &Read) const
    {
        const QByteArray Raw = EncodeFileName(Place);
        const qint64 Free = FreeSpace(FolderOfPath(Raw));
        // An entry that declares too large a size fails before a temporary file is made. With an
        // unknown size or unknown free space the limit below has to do.
        if (Entry.SizeKnown && Free >= 0 && Entry.Size > Free)
            return Fail(Entry.Name, efNoSpace);
        // The most bytes the data may come to: the declared size, else the free space, else no
        // real limit. With 100 declared, a first block of 150 bytes makes Total 150 and ends in
        // efExpanded before any of that block is written.
        const qint64 Limit = Entry.SizeKnown ? Entry.Size : (Free >= 0 ? Free : std::numeric_limits<qint64>::max());
        // A short name beside the place: a 255-byte entry name still fits.
        QByteArray Temp;
        const int Fd = CreateTempFile(FolderOfPath(Raw), Temp);
        if (Fd < 0)
            return Fail(Entry.Name, efUnwritable);
        // Holds for a failed write, close or rename; the read loop sets another reason where it
        // knows one.
        TExtractFailure Failure = efUnwritable;
        bool Ok = true;
        qint64 Total = 0;
        std::vector<char> Buffer(256 * 1024);
        while (Ok) {
            const qint64 Count = Read(Buffer.data(), qint64(Buffer.size()));
            if (Count == 0)
                break;
            if (Count < 0) {
                Ok = false;
                Failure = efUnreadable;
            } else if ((Total += Count) > Limit) {
                Ok = false;
                Failure = efExpanded;
            } else if (!Continue()) {
                Ok = false;
                Failure = efUnwritable;
                Total = -1; // stopped: no failure to report
            } else {
                // write may take fewer bytes than asked for, so the rest is offered again from
                // Done. A result of 0 or -1 clears Ok, which ends both loops.
                for (qint64 Done = 0; Ok && Done < Count;) {
                    const ssize_t Wrote = ::write(Fd, Buffer.data() + Done, size_t(Count - Done));
                    Ok = Wrote > 0;
                    Done += Wrote;
                }
            }
        }
        ::fchmod(Fd, FJob.FileMode >= 0 ? mode_t(FJob.FileMode) : 0666 & ~ProcessUmask());
        // Set after the last write, which would otherwise renew the time. UTIME_OMIT leaves the
        // access time alone.
        if (Entry.ModifiedSecs >= 0) {
            const struct timespec Times[2] = {{0, UTIME_OMIT}, {Entry.ModifiedSecs, 0}};
            ::futimens(Fd, Times);
        }
        // close stands first so that the descriptor is closed after a failure too. Its own error
        // counts, since some file systems report a failed write only then.
        Ok = ::close(Fd) == 0 && Ok;
        if (Ok && RenameTempFile(Temp, Raw))
            return Written(Path, Place);
        // Reached when the data, the close or the rename failed; the place itself still holds what
        // it held before. -1 stands for the descriptor, which is closed already.
        DiscardTempFile(-1, Temp);
        if (Total >= 0)
            Fail(Entry.Name, Failure);
    }

    // A reference, so the job must outlive the writer.
    const TExtractJob &FJob;
    QString FTarget; // canonical, ending in "/"
    QString FInner;  // normalized, ending in "/" unless empty
    std::optional<struct stat> FArchive;
};

// zip_discard frees the archive without writing anything back, unlike zip_close.
struct TZipDiscard {
    void operator()(zip_t *Archive) const { zip_discard(Archive); }
};
struct TZipFileClose {
    void operator()(zip_file_t *File) const { zip_fclose(File); }
};

bool ExtractZip(const TExtractJob &Job, TSafeWriter &Writer)
{
    int Error = 0;
    // ZIP_CHECKCONS makes libzip compare the local headers with the central directory, so an
    // archive that can be listed may still fail to open here.
    std::unique_ptr<zip_t, TZipDiscard> Archive(
        zip_open(EncodeFileName(Job.Archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &Error));
    if (!Archive)
        return false;
    const zip_int64_t Count = zip_get_num_entries(Archive.get(), 0);
    for (zip_int64_t Index = 0; Index < Count && Writer.Continue(); ++Index) {
        zip_stat_t St;
        zip_stat_init(&St);
        if (zip_stat_index(Archive.get(), zip_uint64_t(Index), 0, &St) != 0 || !(St.valid & ZIP_STAT_NAME))
            continue;
        TEntryInfo Entry;
        Entry.Name = DecodeFileName(QByteArrayView(St.name));
        Entry.Folder = Entry.Name.endsWith(QLatin1Char('/'));
        Entry.SizeKnown = St.valid & ZIP_STAT_SIZE;
        Entry.Size = qint64(St.size);
        Entry.Encrypted = (St.valid & ZIP_STAT_ENCRYPTION_METHOD) && St.encryption_method != ZIP_EM_NONE;
        if (St.valid & ZIP_STAT_MTIME)
            Entry.ModifiedSecs = St.mtime;
        zip_uint8_t System = 0;
        zip_uint32_t Attributes = 0;
        // On Unix the upper 16 bits hold the file mode, and 0170000 masks its type: 0xA1FF0000
        // gives 0120777, whose type 0120000 is a symbolic link. Attributes from other systems
        // carry no such mode, so Link stays false.
        if (zip_file_get_external_attributes(Archive.get(), zip_uint64_t(Index), 0, &System, &Attributes) == 0 &&
            System == ZIP_OPSYS_UNIX)
            Entry.Link = ((Attributes >> 16) & 0170000) == 0120000;
        QString Path;
        if (!Writer.Wanted(Entry, Path))
            continue;
        // Opened by the first read, so an entry that Take refuses or skips costs no decompression.
        // If opening fails, Read gives -1 and the entry ends as efUnreadable. Declared inside the
        // loop, it is closed before the next entry and before the archive.
        std::unique_ptr<zip_file_t, TZipFileClose> Data;
        const auto Read = [&](char *Buffer, qint64 Size) -> qint64 {
            if (!Data)
                Data.reset(zip_fopen_index(Archive.get(), zip_uint64_t(Index), 0));
            return Data ? qint64(zip_fread(Data.get(), Buffer, zip_uint64_t(Size))) : -1;
        };
        QString LinkTarget;
        // ZIP stores a link's target as the entry's data. Reading it here takes nothing from
        // WriteFile, which links never reach.
        if (Entry.Link && !Entry.Encrypted) {
            char Buffer[4096];
            const qint64 Length = Read(Buffer, sizeof Buffer);
            // A failed read gives an empty target, which LinkStaysInside refuses.
            LinkTarget = DecodeFileName(QByteArrayView(Buffer, qsizetype(std::max<qint64>(Length, 0))));
        }
        Writer.Take(Entry, Path, Read, LinkTarget);
    }
    return true;
}

bool ExtractLibArchive(const TExtractJob &Job, TSafeWriter &Writer)
{
    TLibArchiveReader Reader(Job.Archive, Job.Type);
    if (!Reader.Opened())
        return false;
    archive_entry *Header = nullptr;
    while (Writer.Continue()) {
        // A damaged header ends the archive (ARCHIVE_FATAL) or only its entry (ARCHIVE_FAILED).
        const int Result = archive_read_next_header(Reader.Handle(), &Header);
        if (Result == ARCHIVE_EOF || Result == ARCHIVE_FATAL)
            break;
        // Only this entry is lost: ARCHIVE_FAILED lies below ARCHIVE_WARN, while a mere warning
        // still leaves a usable header.
        if (Result < ARCHIVE_WARN)
            continue;
        TEntryInfo Entry;
        Entry.Name = LibArchiveEntryName(Header);
        const mode_t Kind = archive_entry_filetype(Header);
        Entry.Folder = Kind == AE_IFDIR;
        Entry.Link = Kind == AE_IFLNK;
        Entry.HardLink = archive_entry_hardlink(Header) != nullptr;
        Entry.Encrypted = archive_entry_is_data_encrypted(Header);
        Entry.SizeKnown = archive_entry_size_is_set(Header);
        Entry.Size = archive_entry_size(Header);
        if (archive_entry_mtime_is_set(Header))
            Entry.ModifiedSecs = archive_entry_mtime(Header);
        QString Path;
        if (!Writer.Wanted(Entry, Path))
            continue;
        // After damaged data the next header says whether the format can go on.
        const auto Read = [&](char *Buffer, qint64 Size) -> qint64 {
            const la_ssize_t Count = archive_read_data(Reader.Handle(), Buffer, size_t(Size));
            return Count < 0 ? -1 : qint64(Count);
        };
        // Must be done before the next header is read: the data can be read only in archive order,
        // and libarchive reuses Header.
        Writer.Take(Entry, Path, Read, Entry.Link ? LibArchiveLinkTarget(Header) : QString());
    }
    return true;
}

QString NewTempFolder()
{
    const QString Base = GetTempFolder();
    if (Base.isEmpty())
        return {};
    // mkdtemp replaces the six X in place and makes the folder with rights for the owner only. The
    // name is joined to Base without a separator, so Base has to end in "/".
    QByteArray Folder = EncodeFileName(Base + QStringLiteral("Extract-XXXXXX"));
    if (!::mkdtemp(Folder.data()))
        return {};
    return DecodeFileName(Folder) + QLatin1Char('/');
}

} // namespace

QString ExtractFailureText(TExtractFailure Failure, TFolderType Type)
{
    // Without a default case a compiler can warn when a new failure has no text. The text after
    // the switch serves efUnwritable and any value outside the enum.
    switch (Failure) {
    case efBusy:
        return ArchiveBusyText(Type);
    case efUnsafeName:
        return Tr(TStr::Archive_Extract_Error_UnsafeName);
    case efEncrypted:
        return Tr(TStr::Archive_Extract_Error_Encrypted);
    case efNoSpace:
        return Tr(TStr::Archive_Extract_Error_NoSpace);
    case efExpanded:
        return Tr(TStr::Archive_Extract_Error_Expanded);
    case efUnreadable:
        return Tr(TStr::Archive_Extract_Error_Unreadable);
    case efOwnArchive:
        return Tr(TStr::Archive_Extract_Error_OwnArchive);
    case efNotReached:
        return Tr(TStr::Archive_Extract_Error_NotExtracted);
    case efUnwritable:
        break;
    }
    return Tr(TStr::Archive_Extract_Error_Unwritable);
}

bool ExtractArchive(const TExtractJob &Job)
{
    TSafeWriter Writer(Job);
    // So false can also mean that the target is no existing folder, not only that the archive did
    // not open.
    if (!Writer.Ready())
        return false;
    return Job.Type == ftZIP ? ExtractZip(Job, Writer) : ExtractLibArchive(Job, Writer);
}

QString ExtractEntryToTemp(const QString &Archive, TFolderType Type, const QString &EntryPath, TExtractFailure *Failure)
{
    if (ArchiveBusy(Archive)) {
        if (Failure)
            *Failure = efBusy;
        return {};
    }
    // The exact name first, then without regard to case.
    const auto Listing = KeptArchiveListing(Archive, Type);
    const QString Wanted = NormalizedEntryPath(EntryPath);
    QString Found;
    bool Link = false;
    for (const TArchiveEntry &Entry : Listing->Entries)
        if (!Entry.Folder && Entry.Path == Wanted) {
            Found = Entry.Path;
            Link = Entry.Link;
            break;
        }
    // Found takes the spelling stored in the archive, which the exact comparison in Job.Wanted
    // relies on.
    if (Found.isEmpty())
        for (const TArchiveEntry &Entry : Listing->Entries)
            if (!Entry.Folder && Entry.Path.compare(Wanted, Qt::CaseInsensitive) == 0) {
                Found = Entry.Path;
                Link = Entry.Link;
                break;
            }
    // A link entry would open whatever it points to, outside the archive.
    if (Link) {
        if (Failure)
            *Failure = efUnsafeName;
        return {};
    }
    const QString Folder = Found.isEmpty() ? QString() : NewTempFolder();
    // Covers both an entry that is not listed and a temporary folder that could not be made.
    if (Folder.isEmpty()) {
        if (Failure)
            *Failure = efUnreadable;
        return {};
    }
    TExtractJob Job;
    Job.Archive = Archive;
    Job.Type = Type;
    Job.TargetFolder = Folder;
    // Puts the file directly into the temporary folder: "docs/a.txt" gives "docs/", and for a name
    // without "/" the index -1 gives an empty inner folder.
    Job.InnerFolder = Found.left(Found.lastIndexOf(QLatin1Char('/')) + 1);
    Job.Wanted = [&Found](const QString &Path) { return Path == Found; };
    if (ArchiveTypeOfName(Found) != ftFolder)
        Job.FileMode = 0444;
    // Filled only by OnWritten, so it stays empty, the sign of failure, when nothing was written.
    QString Place;
    Job.OnWritten = [&Place](const QString &, const QString &Written) { Place = Written; };
    Job.OnFailed = [Failure](const QString &, TExtractFailure Why) {
        if (Failure)
            *Failure = Why;
    };
    if (!ExtractArchive(Job) && Failure)
        *Failure = efUnreadable;
    return Place;
}

QString ExtractArchiveToTemp(const QString &Archive, TFolderType Type,
                             const std::function<void(const QString &EntryPath, TExtractFailure Failure)> &OnFailed)
{
    const QString Folder = ArchiveBusy(Archive) ? QString() : NewTempFolder();
    if (Folder.isEmpty())
        return {};
    TExtractJob Job;
    Job.Archive = Archive;
    Job.Type = Type;
    Job.TargetFolder = Folder;
    Job.OnFailed = OnFailed;
    // Failures of single entries go to OnFailed and still return the folder, which may then be
    // incomplete.
    return ExtractArchive(Job) ? Folder : QString();
}
