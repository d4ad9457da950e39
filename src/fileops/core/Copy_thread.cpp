#include "Copy_thread.h"

#include "TargetFile.h"
#include "TransferList.h"
#include "archives/core/ArchiveBusy.h"
#include "archives/core/ArchiveChanges.h"
#include "archives/core/ArchiveExtract.h"
#include "base/Log.h"
#include "base/TranslationStrings.h"
#include "core/FileNameCodec.h"
#include "core/ProcessUmask.h"
#include "folders/core/helper_functions.h"
#include "platform/FolderWalker.h"
#include "platform/RenameNoReplace.h"

#include <QHash>
#include <QSet>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

// Data moves in blocks of at least this size: the setting's 8124 bytes only bound the progress
// steps, a block that small would make the copy several times slower than cp.
constexpr qint64 MinBlockSize = 4 * 1024 * 1024;

// A move deletes its sources in batches, each after one sync of the target file system: a sync
// per small file would cost more than the copy.
constexpr int DeleteBatchFiles = 1000;
constexpr qint64 DeleteBatchBytes = 256 * 1024 * 1024;

const QString SourcePlaceholder = QStringLiteral("%SOURCEFILENAME%");
const QString DestPlaceholder = QStringLiteral("%DESTFILENAME%");

QString Text(TStr Key, const QString &Source, const QString &Dest = {})
{
    return ReplacePlaceholders(Tr(Key), {SourcePlaceholder, DestPlaceholder},
        {VisibleName(Source), VisibleName(Dest)});
}

QString WithSlash(const QString &Path)
{
    return Path.endsWith(QLatin1Char('/')) ? Path : Path + QLatin1Char('/');
}

QString FileNameOf(const QString &Path)
{
    return Path.mid(Path.lastIndexOf(QLatin1Char('/')) + 1);
}

bool IsArchiveLine(const QString &Line)
{
    return ArchiveLineType(Line) != ftFolder;
}

// The file entries of a listing by their exact path: names that differ only in case are
// different entries, in an archive as in a folder. Its folder entries by exact path too.
class TEntryIndex
{
public:
    explicit TEntryIndex(const TArchiveListing &Listing)
    {
        for (const TArchiveEntry &Entry : Listing.Entries)
            if (!Entry.Folder)
                FExact.insert(Entry.Path, &Entry); // the last of equal names is what a reader takes
            else
                FFolders.insert(Entry.Path, &Entry);
    }
    const TArchiveEntry *Find(const QString &Path) const { return FExact.value(NormalizedEntryPath(Path)); }
    // An explicit folder entry of exactly that path.
    const TArchiveEntry *FindFolder(const QString &Path) const { return FFolders.value(NormalizedEntryPath(Path)); }

private:
    QHash<QString, const TArchiveEntry *> FExact, FFolders;
};

bool SameFile(const struct stat &A, const struct stat &B)
{
    return A.st_dev == B.st_dev && A.st_ino == B.st_ino;
}

// The same size, content time and change time: nothing wrote to the file in between.
bool SameStamp(const struct stat &A, const struct stat &B)
{
    const auto Same = [](const timespec &X, const timespec &Y) {
        return X.tv_sec == Y.tv_sec && X.tv_nsec == Y.tv_nsec;
    };
    return A.st_size == B.st_size && Same(A.st_mtim, B.st_mtim) && Same(A.st_ctim, B.st_ctim);
}

// True when both paths, links followed, name one file (also through a hard link or bind mount).
bool SamePath(const QByteArray &A, const QByteArray &B)
{
    struct stat StA {};
    struct stat StB {};
    return stat(A.constData(), &StA) == 0 && stat(B.constData(), &StB) == 0 && SameFile(StA, StB);
}

// Closes a descriptor when it goes out of scope.
struct TFd {
    int Fd = -1;
    explicit TFd(int F)
        : Fd(F)
    {
    }
    ~TFd()
    {
        if (Fd >= 0)
            close(Fd);
    }
    TFd(const TFd &) = delete;
    TFd &operator=(const TFd &) = delete;
};

// Makes the folder Name in IntoFd, or takes the folder already there (never a link), and opens it.
// A new folder gets the source's bits, with the owner's rights until its content is in.
int MakeFolderAt(int IntoFd, const QByteArray &Name, mode_t Mode, bool &Made)
{
    Made = mkdirat(IntoFd, Name.constData(), (Mode & 07777) | S_IRWXU) == 0;
    if (!Made && errno != EEXIST)
        return -1;
    return openat(IntoFd, Name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Writes all of Data at Offset, retrying short writes.
bool WriteAll(int Fd, const char *Data, qint64 Size, qint64 Offset)
{
    while (Size > 0) {
        const ssize_t N = pwrite(Fd, Data, size_t(Size), Offset);
        if (N < 0 && errno == EINTR)
            continue;
        if (N <= 0)
            return false;
        Data += N;
        Size -= N;
        Offset += N;
    }
    return true;
}

// Reads up to Size bytes at Offset, retrying short reads; -1 on a read error before any byte.
qint64 ReadFull(int Fd, char *Data, qint64 Size, qint64 Offset)
{
    qint64 Got = 0;
    while (Got < Size) {
        const ssize_t N = pread(Fd, Data + Got, size_t(Size - Got), Offset + Got);
        if (N < 0 && errno == EINTR)
            continue;
        if (N < 0)
            return Got > 0 ? Got : -1;
        if (N == 0)
            break;
        Got += N;
    }
    return Got;
}

} // namespace

// One run of a job: the passes and their walks, on the worker thread.
class TFileCopyThread::TJob
{
public:
    ~TJob()
    {
        if (TargetFd >= 0)
            close(TargetFd);
    }
    TJob(const TJob &) = delete;
    TJob &operator=(const TJob &) = delete;
    explicit TJob(TFileCopyThread &Thread)
        : T(Thread)
        , Block(std::max<qint64>(Thread.FBufferSize, MinBlockSize))
        , Sources(ArchiveSources(Thread.List))
        , TargetArchive(ArchiveTarget(Thread.Target))
        , Umask(ProcessUmask())
    {
    }

    void Run();

    // The permission bits of a new file or folder made from a source of SourceMode: masked by
    // the umask as cp does; exact for a move (as mv) and with ApplySourceAttr.
    mode_t ModeForNew(mode_t SourceMode) const;

private:
    enum class TCopyResult { Done, Failed, Skipped };
    // What a clash of an incoming file with an existing entry comes to.
    enum class TClash { Replace, WriteBeside, Skip, Fail, Cancel };
    // A moved file, whose source is deleted once its copy is on the disk and still the copy; or
    // a moved folder (Folder set), removed after its files.
    struct TMovedEntry {
        QString SourcePath, DestPath;
        struct stat Before {}; // the source as it was before its copy
        QByteArray TargetFolder;
        dev_t Device = 0; // what the job wrote
        ino_t Inode = 0;
        bool Synced = false;
        bool Folder = false;
    };

    bool Stopped() const { return T.Terminated() && !T.FRunsToEnd; }
    // The pause gate, passed before every file and every block; true while the job goes on.
    bool Gate()
    {
        T.CheckPause();
        return !Stopped();
    }
    // In the log and the window's list.
    void Error(const QString &Message) { T.RaiseError(Message); }

    // Counts the folder's files and keeps its listing for the pass that follows, so that each
    // folder is read once.
    void CountFolder(TWalkFolder &Folder);
    void CountArchiveEntries();
    // The entries of a folder the pass has entered: the count's listing, else read now.
    std::optional<std::vector<TWalkEntry>> Listing(TWalkFolder &Folder);
    // A mount root below a selected folder is never entered: its files stay, and the user is told.
    void LeaveMountRoot(const QString &Path);
    // Holds every archive the job reads or writes; false (refused) when a job holds one already.
    bool HoldArchives();
    void CopyPass();
    void DeletePass();

    // Archive entries extracted below the target folder.
    void ExtractSource(const TArchiveSource &Source);
    // The plain lines added to the archive the target lies in; a move deletes the sources that
    // were added, once the new archive is in place.
    void AddToArchive(const TFolderLocation &Into);
    // A delete of ZIP entries, written as one change of the archive.
    void DeleteEntries(const TArchiveSource &Source);

    // A folder line of a copy or move: refused when the target lies inside it.
    void TransferFolderLine(int Line, const QString &Folder, int TargetFd);
    // Copies or moves the open folder Source into the folder Name of the open target folder IntoFd,
    // created there once.
    bool TransferFolder(TWalkFolder &Source, const QString &SourcePath, mode_t Mode, int IntoFd,
        const QByteArray &Name, const QString &TargetPath);
    bool TransferFile(const QString &Source, const QString &TargetFolder);
    bool MoveFile(const QString &Source, const QString &TargetFolder);
    // Moved, when given, is filled for a move's source delete once the copy is in place.
    TCopyResult CopyFile(const QString &Source, const QString &TargetFolder, TMovedEntry *Moved = nullptr);
    // Copies the open Source into the new file Dest, holes kept as holes; true when every byte
    // arrived.
    // MayHaveHoles: the source has fewer blocks than its size needs (as cp judges it).
    bool CopyData(int Source, int Dest, const QString &SourcePath, const QString &DestPath, qint64 Size,
        bool MayHaveHoles);
    // Puts a complete file in place: a new name never replaces anything; a name taken meanwhile
    // is a clash like any other. Before is the source, Existing the replaced file (when Replace).
    bool Place(TTargetFile &Out, const QString &Source, const QString &DestPath, const struct stat &Before,
               bool Replace, struct stat Existing, bool Move);
    TClash Clash(const QString &Source, const QString &DestPath, const struct stat &Existing);
    TFileAttributes AttributesFor(const struct stat &Source, const struct stat *Replaced, bool Move) const;
    void NoteReplaced(const struct stat &Replaced, const QString &DestPath);
    // The files a job has written, by device and inode, and by their names without regard to
    // case: a FUSE file system (exFAT) may give one file another inode number under each
    // spelling of its name.
    void Remember(dev_t Device, ino_t Inode, const QString &Path);
    bool WrittenByJob(const QString &Path, const struct stat &St) const;
    void QueueMoved(TMovedEntry Entry);
    // Syncs the target file systems of the queued moves, then deletes each source that is
    // unchanged and whose copy is still the file written; the rest stay and are reported.
    void DeleteMovedSources();
    void KeepFolders(const QString &Path);
    // The answer for an existing Dest, asking the user when the mode settles nothing. A side that
    // is an archive entry comes with its stamp; a plain file's is read from the disk.
    TOverwriteAnswer Decide(const QString &Source, const QString &Dest, const TFileStamp *SourceEntry = nullptr,
        const TFileStamp *DestEntry = nullptr);
    void CountSkipped(qint64 Size);

    // Deletes Entry of the open folder ParentFd (AT_FDCWD when Entry.Name is a path).
    bool DeleteEntry(int ParentFd, const TWalkEntry &Entry, const QString &Path);
    bool DeleteFolderAt(int ParentFd, const TWalkEntry &Entry, const QString &Path);

    TFileCopyThread &T;
    const qint64 Block;
    // Allocated once per job, at the first block that needs it; page-aligned, since a copy
    // through a misaligned buffer took 1.6 times as long.
    std::unique_ptr<char, decltype(&free)> Buffer{nullptr, &free};
    const std::vector<TArchiveSource> Sources; // the archives of the list's entry lines
    const TFolderLocation TargetArchive;       // FolderType ftFolder for a plain target
    std::vector<TArchiveHold> Holds;           // released at the end of the job, also after a stop
    // The count's walk over the selection's folders: every source folder, by device and inode.
    TFolderWalker CountWalk;
    TFolderWalker PassWalk; // the copy, move or delete pass's own walk over the same folders
    // The listings the count read, by folder, taken by the pass that enters the folder. Bounded:
    // past KeepAtMost entries a folder is read again when the pass enters it.
    std::unordered_map<TFileId, std::vector<TWalkEntry>> Kept;
    qint64 KeptEntries = 0;
    static constexpr qint64 KeepAtMost = 200000; // some 20 MB
    const mode_t Umask;                        // read once per job
    // The target folder files were last written into, kept open for the next file there.
    QByteArray TargetPath;
    int TargetFd = -1;
    int TargetFolderFd(const QByteArray &Folder);
    std::set<std::pair<dev_t, ino_t>> Written;
    QHash<QString, QString> WrittenNames; // device, folder and case-folded name -> the path written
    std::vector<TMovedEntry> Moved; // waiting for their batch's sync
    int MovedFiles = 0;
    qint64 MovedBytes = 0;
    QSet<QString> KeptFolders; // source folders that keep a file, so a move leaves them
};

// ---- start, counting pass and end ----

void TFileCopyThread::TJob::Run()
{
    T.RaiseState(csCounting);
    CountArchiveEntries();
    for (int I = 0; I < T.List.size(); ++I) {
        const QString &Line = T.List[I];
        if (IsArchiveLine(Line)) {
            if (I >= 2)
                ++T.TotalFiles;
            continue;
        }
        const QByteArray Raw = EncodeFileName(Line);
        const auto Entry = TFolderWalker::Examine(Raw);
        if (!Entry) {
            // A copy or move reports a missing source as a file it has done; a delete only reports it.
            T.TotalFiles += T.Kind != ckDelete ? 1 : 0;
            continue;
        }
        if (Entry->Kind == wkFolder) {
            // A delete never enters a mount root, a selected one neither; a copy takes what was chosen.
            TWalkFolder Folder;
            if (CountWalk.OpenTop(Raw, Folder, I, T.Kind != ckDelete) == TFolderWalker::weEntered)
                CountFolder(Folder);
        } else {
            ++T.TotalFiles;
            T.TotalSize += Entry->Kind == wkFile ? Entry->Size : 0;
        }
    }
    Log(QStringLiteral("MainForm:CopyThread:Initiated:") + QString::number(T.TotalFiles.load())
            + QStringLiteral(" files; size: ") + FormatSize(0, false, T.TotalSize.load()),
        lkInformation, 10);
    Log(QStringLiteral("MainForm:CopyThread:Status:Copy mode: ") + QString::number(T.Kind), lkNotice, 15);
    try {
        if (HoldArchives()) {
            if (T.Kind == ckDelete)
                DeletePass();
            else
                CopyPass();
        }
    } catch (const std::exception &E) {
        Log(QStringLiteral("MainForm:CopyThread:Exception:") + QString::fromLocal8Bit(E.what()), lkError, 1000);
    }
    // Also after a stop: the copies already in place are complete.
    DeleteMovedSources();
    Holds.clear();
    Log(QStringLiteral("MainForm:CopyThread:Done, terminating"), lkInformation, 10);
    T.RaiseState(csDone);
}

// The sizes of the archive entries a copy extracts, from the listing the extraction takes
// again; the files themselves are counted by their lines.
void TFileCopyThread::TJob::CountArchiveEntries()
{
    if (T.Kind == ckDelete)
        return;
    for (const TArchiveSource &Source : Sources) {
        const auto Listing = KeptArchiveListing(Source.Archive, Source.Type);
        const TEntryIndex Index(*Listing);
        for (const QString &Entry : Source.Entries)
            if (const TArchiveEntry *Found = Index.Find(Entry))
                T.TotalSize += std::max<qint64>(Found->Size, 0);
    }
}

void TFileCopyThread::TJob::CountFolder(TWalkFolder &Folder)
{
    auto Entries = Folder.ReadAll();
    if (!Entries)
        return;
    for (const TWalkEntry &E : *Entries) {
        if (E.Kind != wkFolder) {
            ++T.TotalFiles;
            T.TotalSize += E.Kind == wkFile ? E.Size : 0;
            continue;
        }
        TWalkFolder Child;
        if (CountWalk.Enter(Folder, E, Child) == TFolderWalker::weEntered)
            CountFolder(Child);
    }
    if (KeptEntries + qint64(Entries->size()) <= KeepAtMost) {
        KeptEntries += qint64(Entries->size());
        Kept.emplace(Folder.Id(), std::move(*Entries));
    }
}

std::optional<std::vector<TWalkEntry>> TFileCopyThread::TJob::Listing(TWalkFolder &Folder)
{
    if (auto Found = Kept.extract(Folder.Id()))
        return std::move(Found.mapped());
    return Folder.ReadAll();
}

void TFileCopyThread::TJob::LeaveMountRoot(const QString &Path)
{
    Error(Text(TStr::Trans_CopyForm_Log_Error_MountPointLeft, Path));
}

bool TFileCopyThread::TJob::HoldArchives()
{
    std::vector<std::pair<QString, TFolderType>> Used;
    for (const TArchiveSource &Source : Sources)
        Used.emplace_back(Source.Archive, Source.Type);
    if (TargetArchive.FolderType != ftFolder)
        Used.emplace_back(TargetArchive.ArchiveFile, TargetArchive.FolderType);
    for (qsizetype Index = 0; Index < qsizetype(Used.size()); ++Index) {
        const auto &[Archive, Type] = Used[size_t(Index)];
        if (std::any_of(Used.begin(), Used.begin() + Index, [&](const auto &Earlier) { return Earlier.first == Archive; }))
            continue;
        TArchiveHold Hold(Archive);
        if (!Hold.Held()) {
            Error(ArchiveBusyText(Type));
            return false;
        }
        Holds.push_back(std::move(Hold));
    }
    return true;
}

// ---- copy and move ----

void TFileCopyThread::TJob::CopyPass()
{
    T.RaiseState(T.Kind == ckMove ? csMoving : csCopying);
    const QString Target = WithSlash(T.Target);
    // Entries are only ever copied out of an archive: a move takes them as a copy.
    for (const TArchiveSource &Source : Sources)
        if (!Stopped())
            ExtractSource(Source);
    if (TargetArchive.FolderType != ftFolder) {
        AddToArchive(TargetArchive);
        return;
    }
    if (IsArchiveLine(T.Target)) {
        Error(Text(TStr::Trans_CopyForm_Log_Error_CouldNotCreateTarget, {}, T.Target));
        return;
    }
    // A folder that holds the target (also through a bind mount of one of its sub-folders) is
    // refused before anything is copied.
    const int Holder = CountWalk.TopHolding(EncodeFileName(T.Target));
    if (Holder >= 0)
        Error(Text(TStr::Trans_CopyForm_Log_Error_FolderIntoItself, T.List[Holder], T.Target));
    TFd TargetFd(-1); // opened for the first folder line
    for (int I = 0; I < T.List.size() && !Stopped(); ++I) {
        const QString &Line = T.List[I];
        if (IsArchiveLine(Line) || I == Holder)
            continue;
        struct stat St {};
        if (lstat(EncodeFileName(Line).constData(), &St) == 0 && S_ISDIR(St.st_mode)) {
            if (TargetFd.Fd < 0 && CreateFolderPath(T.Target))
                TargetFd.Fd = open(EncodeFileName(T.Target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            TransferFolderLine(I, Line, TargetFd.Fd);
        } else if (T.Kind == ckMove) {
            MoveFile(Line, Target);
        } else {
            CopyFile(Line, Target);
        }
    }
}

void TFileCopyThread::TJob::TransferFolderLine(int Line, const QString &Folder, int TargetFd)
{
    const QString Dest = WithSlash(T.Target) + FileNameOf(Folder);
    const QByteArray Raw = EncodeFileName(Folder);
    struct stat Source {};
    struct stat Existing {};
    if (stat(Raw.constData(), &Source) != 0)
        return;
    // Onto itself: a copy or move into its own parent.
    if (stat(EncodeFileName(Dest).constData(), &Existing) == 0 && SameFile(Source, Existing)) {
        Error(Text(TStr::Trans_CopyForm_Log_Error_FolderIntoItself, Folder, T.Target));
        return;
    }
    if (TargetFd < 0) {
        Error(Text(TStr::Trans_CopyForm_Log_Error_CouldNotCreateTarget, Folder, T.Target));
        return;
    }
    TWalkFolder Top;
    if (PassWalk.OpenTop(Raw, Top, Line) != TFolderWalker::weEntered) {
        Error(Text(TStr::Trans_CopyForm_Log_Error_CouldNotListFolder, Folder));
        return;
    }
    TransferFolder(Top, Folder, Source.st_mode, TargetFd, EncodeFileName(FileNameOf(Folder)), Dest);
}

bool TFileCopyThread::TJob::TransferFolder(TWalkFolder &Source, const QString &SourcePath, mode_t Mode, int IntoFd,
    const QByteArray &Name, const QString &TargetPath)
{
    bool Made = false;
    const TFd Target(MakeFolderAt(IntoFd, Name, Mode, Made));
    if (Target.Fd < 0) {
        Error(Text(TStr::Trans_CopyForm_Log_Error_CouldNotCreateTarget, SourcePath, TargetPath));
        return false;
    }
    const auto Entries = Listing(Source);
    if (!Entries) {
        Error(Text(TStr::Trans_CopyForm_Log_Error_CouldNotListFolder, SourcePath));
        return false;
    }
    const QString Into = WithSlash(TargetPath);
    bool AllDone = true;
    for (const TWalkEntry &E : *Entries) {
        if (Stopped())
            return false;
        const QString Child = WithSlash(SourcePath) + DecodeFileName(E.Name);
        try {
            bool Done = false;
            if (E.Kind != wkFolder) {
                Done = TransferFile(Child, Into);
            } else {
                TWalkFolder Sub;
                switch (PassWalk.Enter(Source, E, Sub)) {
                case TFolderWalker::weEntered:
                    Done = TransferFolder(Sub, Child, E.Mode, Target.Fd, E.Name, Into + DecodeFileName(E.Name));
                    break;
                case TFolderWalker::weMountRoot:
                    LeaveMountRoot(Child);
                    break;
                default:
                    Error(Text(TStr::Trans_CopyForm_Log_Error_CouldNotListFolder, Child));
                }
            }
            AllDone = AllDone && Done;
        } catch (const std::exception &) {
            Error(Text(TStr::Trans_CopyForm_Log_Error_CouldNotCopy, Child));
            AllDone = false;
        }
    }
    // A new folder takes its mode once its files are in: a read-only one could not take them.
    if (Made)
        fchmod(Target.Fd, ModeForNew(Mode));
    // A move removes the folder once everything in it has gone (after its files' batch); what
    // stayed keeps it.
    if (T.Kind == ckMove && AllDone && !Stopped()) {
        TMovedEntry Entry;
        Entry.SourcePath = SourcePath;
        Entry.Folder = true;
        QueueMoved(std::move(Entry));
    }
    return AllDone && !Stopped();
}

bool TFileCopyThread::TJob::TransferFile(const QString &Source, const QString &TargetFolder)
{
    if (T.Kind == ckMove)
        return MoveFile(Source, TargetFolder);
    return CopyFile(Source, TargetFolder) == TCopyResult::Done;
}

bool TFileCopyThread::TJob::MoveFile(const QString &Source, const QString &TargetFolder)
{
    if (!Gate() || T.FOverwriteMode == omCancel)
        return false;
    const QByteArray From = EncodeFileName(Source);
    const QString DestPath = WithSlash(TargetFolder) + FileNameOf(Source);
    const QByteArray To = EncodeFileName(DestPath);
    struct stat St {};
    struct stat Folder {};
    if (lstat(From.constData(), &St) != 0) {
        Error(Text(TStr::Trans_CopyForm_Log_Error_CouldNotOpenSource, Source));
        return false;
    }
    // Same file system: a rename, which never replaces an existing file unasked.
    if (stat(EncodeFileName(TargetFolder).constData(), &Folder) == 0 && Folder.st_dev == St.st_dev) {
        // A file system without hard links or RENAME_NOREPLACE gets the copy below instead.
        TRenameResult Renamed = RenameNoReplace(From, To, rfCopyInstead);
        if (Renamed.Error == 0 && !Renamed.CopyInstead) {
            Remember(St.st_dev, St.st_ino, DestPath);
            return true;
        }
        if (Renamed.Error == EEXIST) {
            struct stat Existing {};
            lstat(To.constData(), &Existing);
            switch (Clash(Source, DestPath, Existing)) {
            case TClash::Replace:
                if (rename(From.constData(), To.constData()) == 0) {
                    NoteReplaced(Existing, DestPath);
                    Remember(St.st_dev, St.st_ino, DestPath);
                    return true;
                }
                Renamed = {errno};
                break;
            case TClash::WriteBeside:
                Renamed = RenameNoReplace(From, To, rfCopyInstead);
                if (Renamed.Error == 0 && !Renamed.CopyInstead) {
                    Remember(St.st_dev, St.st_ino, DestPath);
                    return true;
                }
                break;
            default:
                return false;
            }
        }
        if (Renamed.Error != EXDEV && !Renamed.CopyInstead) {
            Error(Text(TStr::Trans_CopyForm_Log_Error_CouldNotCopy, Source));
            return false;
        }
    }
    // Another file system (or a bind mount of the same one): copy, then delete the source once
    // the copy is on the disk (DeleteMovedSources).
    TMovedEntry Entry;
    if (CopyFile(Source, TargetFolder, &Entry) != TCopyResult::Done)
        return false;
    QueueMoved(std::move(Entry));
    return true;
}

void TFileCopyThread::TJob::QueueMoved(TMovedEntry Entry)
{
    if (!Entry.Folder) {
        ++MovedFiles;
        MovedBytes += Entry.Before.st_size;
    }
    Moved.push_back(std::move(Entry));
    if (MovedFiles >= DeleteBatchFiles || MovedBytes >= DeleteBatchBytes)
        DeleteMovedSources();
}

void TFileCopyThread::TJob::DeleteMovedSources()
{
    std::vector<TMovedEntry> Batch;
    std::swap(Batch, Moved);
    MovedFiles = 0;
    MovedBytes = 0;
    // One sync per target file system for the whole batch.
    std::vector<std::pair<dev_t, bool>> OnDisk;
    const auto Durable = [&](const TMovedEntry &Entry) {
        if (Entry.Synced)
            return true;
        for (const auto &[Device, Done] : OnDisk)
            if (Device == Entry.Device)
                return Done;
        const TFd Fd(open(Entry.TargetFolder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        const bool Done = Fd.Fd >= 0 && syncfs(Fd.Fd) == 0;
        OnDisk.emplace_back(Entry.Device, Done);
        return Done;
    };
    for (const TMovedEntry &Entry : Batch) {
        const QByteArray Source = EncodeFileName(Entry.SourcePath);
        if (Entry.Folder) {
            if (!KeptFolders.contains(Entry.SourcePath) && rmdir(Source.constData()) != 0) {
                Error(Text(TStr::Trans_CopyForm_Log_Error_CouldNotDeleteFolder, Entry.SourcePath));
                KeepFolders(Entry.SourcePath);
            }
            continue;
        }
        struct stat Copy {};
        struct stat Now {};
        std::optional<TStr> Kept;
        if (!Durable(Entry))
            Kept = TStr::Trans_CopyForm_Log_Error_NotOnDisk;
        else if (lstat(EncodeFileName(Entry.DestPath).constData(), &Copy) != 0 || Copy.st_dev != Entry.Device ||
                 Copy.st_ino != Entry.Inode)
            Kept = TStr::Trans_CopyForm_Log_Error_TargetReplaced;
        else if (lstat(Source.constData(), &Now) != 0 || !SameFile(Now, Entry.Before) || !SameStamp(Now, Entry.Before))
            Kept = TStr::Trans_CopyForm_Log_Error_SourceChanged;
        if (Kept) {
            Error(Text(*Kept, Entry.SourcePath, Entry.DestPath));
            KeepFolders(Entry.SourcePath);
        } else if (unlink(Source.constData()) != 0) {
            Error(Text(TStr::Trans_CopyForm_Log_Error_CouldNotDelete, Entry.SourcePath));
            KeepFolders(Entry.SourcePath);
        }
    }
}

// The folders above a source that stays: the move cannot remove them, and says so once.
void TFileCopyThread::TJob::KeepFolders(const QString &Path)
{
    for (QString Folder = Path; Folder.lastIndexOf(QLatin1Char('/')) > 0;) {
        Folder.truncate(Folder.lastIndexOf(QLatin1Char('/')));
        KeptFolders.insert(Folder);
    }
}

TFileCopyThread::TJob::TClash TFileCopyThread::TJob::Clash(const QString &Source, const QString &DestPath,
                                                           const struct stat &Existing)
{
    if (SamePath(EncodeFileName(Source), EncodeFileName(DestPath))) {
        Error(Text(TStr::Trans_CopyForm_Log_Error_SameFile, Source, DestPath));
        return TClash::Fail;
    }
    // Where names ignore letter case, IMG.JPG and img.jpg are one file: the second never
    // replaces the first.
    if (WrittenByJob(DestPath, Existing)) {
        Error(Text(TStr::Trans_CopyForm_Log_Error_OwnTarget, Source, DestPath));
        return TClash::Fail;
    }
    switch (Decide(Source, DestPath)) {
    case TOverwriteAnswer::Overwrite:
        if (S_ISDIR(Existing.st_mode)) {
            Error(Text(TStr::Trans_CopyForm_Log_Error_CouldNotCreateTarget, Source, DestPath));
            return TClash::Fail;
        }
        return TClash::Replace;
    case TOverwriteAnswer::RenameExisting:
        return TClash::WriteBeside;
    case TOverwriteAnswer::Cancel:
        return TClash::Cancel;
    default:
        Log(QStringLiteral("MainForm:CopyThread:SkippingFile"), lkNotice, 10);
        return TClash::Skip;
    }
}

namespace {

QString FoldedKey(dev_t Device, const QString &Path)
{
    const QString Name = FileNameOf(Path);
    return QString::number(quint64(Device)) + QLatin1Char(':') + Path.chopped(Name.size()) + Name.toCaseFolded();
}

} // namespace

void TFileCopyThread::TJob::Remember(dev_t Device, ino_t Inode, const QString &Path)
{
    Written.insert({Device, Inode});
    WrittenNames.insert(FoldedKey(Device, Path), Path);
}

bool TFileCopyThread::TJob::WrittenByJob(const QString &Path, const struct stat &St) const
{
    if (Written.count({St.st_dev, St.st_ino}) > 0)
        return true;
    // Another spelling of a name written: the same file when that name shows the same size and
    // times to the nanosecond (a different file would have to be changed in the same instant).
    const QString Spelling = WrittenNames.value(FoldedKey(St.st_dev, Path));
    struct stat Other {};
    return !Spelling.isEmpty() && Spelling != Path && lstat(EncodeFileName(Spelling).constData(), &Other) == 0
        && SameStamp(Other, St);
}

void TFileCopyThread::TJob::NoteReplaced(const struct stat &Replaced, const QString &DestPath)
{
    if (!S_ISDIR(Replaced.st_mode) && Replaced.st_nlink > 1)
        Log(Text(TStr::Trans_CopyForm_Log_ReplacedHardLink, {}, DestPath), lkInformation, 1000);
}

mode_t TFileCopyThread::TJob::ModeForNew(mode_t SourceMode) const
{
    if (T.Kind == ckMove || T.ApplySourceAttr)
        return SourceMode & 07777;
    return SourceMode & 0777 & ~Umask;
}

// A move keeps the moved file's mode, times and owner (as mv); a copy that replaces a file keeps
// that file's mode and owner (as cp), and a new copy gets ModeForNew.
TFileAttributes TFileCopyThread::TJob::AttributesFor(const struct stat &Source, const struct stat *Replaced,
                                                     bool Move) const
{
    TFileAttributes A;
    A.Mode = Replaced && !Move && !T.ApplySourceAttr ? Replaced->st_mode & 07777 : ModeForNew(Source.st_mode);
    A.SetOwner = Move || Replaced;
    A.Uid = Move ? Source.st_uid : Replaced ? Replaced->st_uid : 0;
    A.Gid = Move ? Source.st_gid : Replaced ? Replaced->st_gid : 0;
    A.SetTimes = Move || T.ApplySourceDate;
    A.Times[0] = Source.st_atim;
    A.Times[1] = Source.st_mtim;
    return A;
}

TOverwriteAnswer TFileCopyThread::TJob::Decide(const QString &Source, const QString &Dest,
    const TFileStamp *SourceEntry, const TFileStamp *DestEntry)
{
    if (!T.AskBeforeOverwrite)
        T.FOverwriteMode = omEveryFile;
    if (T.FOverwriteMode == omRenameExisting)
        T.FOverwriteMode = omThisFile;
    const auto StampOf = [](const QString &Path, const TFileStamp *Entry) {
        if (Entry)
            return *Entry;
        struct stat St {};
        TFileStamp Stamp;
        if (stat(EncodeFileName(Path).constData(), &St) == 0) {
            Stamp.Size = St.st_size;
            Stamp.Modified = QDateTime::fromMSecsSinceEpoch(qint64(St.st_mtim.tv_sec) * 1000
                + St.st_mtim.tv_nsec / 1000000);
        }
        return Stamp;
    };
    const TFileStamp SourceStamp = StampOf(Source, SourceEntry);
    const TFileStamp Existing = StampOf(Dest, DestEntry);
    TOverwriteAnswer Answer = DecideOverwrite(T.FOverwriteMode, SourceStamp, Existing, false);
    if (Answer != TOverwriteAnswer::Ask)
        return Answer;
    int Mode = T.FOverwriteMode == omThisFile ? omThisFile : omNotThisFile;
    const TOverwriteQuestion Question{Dest,
                                      Source,
                                      SourceEntry ? SourceEntry->Size : -1,
                                      SourceEntry ? SourceEntry->Modified : QDateTime(),
                                      T.FOverwriteMode,
                                      DestEntry ? DestEntry->Size : -1,
                                      DestEntry ? DestEntry->Modified : QDateTime()};
    // Unanswered (no dialog, or the job was cancelled meanwhile), the existing file stays.
    if (!T.OnAskOverwrite || !T.Synchronize([&] { Mode = T.OnAskOverwrite(Question); }))
        Mode = omNotThisFile;
    T.FOverwriteMode = std::clamp(Mode, 0, OverwriteModeCount - 1);
    return DecideOverwrite(T.FOverwriteMode, SourceStamp, Existing, true);
}

void TFileCopyThread::TJob::CountSkipped(qint64 Size)
{
    T.DoneSize += std::max<qint64>(Size, 0);
    ++T.FilesDone;
}

int TFileCopyThread::TJob::TargetFolderFd(const QByteArray &Folder)
{
    if (TargetFd >= 0 && Folder == TargetPath)
        return TargetFd;
    if (TargetFd >= 0)
        close(TargetFd);
    TargetPath = Folder;
    TargetFd = open(Folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return TargetFd;
}

TFileCopyThread::TJob::TCopyResult TFileCopyThread::TJob::CopyFile(const QString &Source, const QString &TargetFolder,
                                                                   TMovedEntry *Moved)
{
    if (!Gate() || T.FOverwriteMode == omCancel)
        return TCopyResult::Skipped;
    const QByteArray From = EncodeFileName(Source);
    const QString DestPath = WithSlash(TargetFolder) + FileNameOf(Source);
    const QByteArray To = EncodeFileName(DestPath);
    const QByteArray Name = EncodeFileName(FileNameOf(Source));
    struct stat St {};
    const bool Found = lstat(From.constData(), &St) == 0;
    const qint64 Size = Found && S_ISREG(St.st_mode) ? St.st_size : 0;
    T.CurrentSize = Size;
    T.CurrentPos = 0;
    T.SetCurrent(Source, TargetFolder);
    const int FolderFd = TargetFolderFd(EncodeFileName(WithSlash(TargetFolder)));

    // A clash: never onto the source itself (the same folder, a link, a hard link, a bind
    // mount), never onto a file of this job, otherwise as the overwrite rules say.
    bool Replace = false;
    struct stat Existing {};
    if (fstatat(FolderFd, FolderFd >= 0 ? Name.constData() : To.constData(), &Existing, AT_SYMLINK_NOFOLLOW) == 0) {
        switch (Clash(Source, DestPath, Existing)) {
        case TClash::Replace:
            Replace = true;
            break;
        case TClash::WriteBeside:
            break;
        case TClash::Cancel:
            return TCopyResult::Skipped;
        case TClash::Skip:
            CountSkipped(Size);
            return TCopyResult::Skipped;
        case TClash::Fail:
            CountSkipped(Size);
            return TCopyResult::Failed;
        }
    }
    T.RaiseCurrentFileChanged();

    // Written under a temporary name and put in place once complete, so that no failed,
    // stopped or killed copy ever stands under the final name.
    TTargetFile Out(EncodeFileName(TargetFolder), Name, FolderFd);
    struct stat Before = St; // the source before its copy: a move deletes it only unchanged
    bool Complete = false;
    if (S_ISLNK(St.st_mode)) {
        // A link is copied as a link.
        QByteArray LinkTarget(qsizetype(St.st_size) + 1, Qt::Uninitialized);
        const ssize_t N = readlink(From.constData(), LinkTarget.data(), size_t(LinkTarget.size()));
        if (N < 0 || N >= LinkTarget.size()) {
            Error(Text(TStr::Trans_CopyForm_Log_Error_CouldNotOpenSource, Source));
            CountSkipped(Size);
            return TCopyResult::Failed;
        }
        LinkTarget.truncate(N);
        if (!Out.CreateLink(LinkTarget)) {
            Error(Text(TStr::Trans_CopyForm_Log_Error_CouldNotCreateTarget, Source, DestPath));
            CountSkipped(Size);
            return TCopyResult::Failed;
        }
        Complete = true;
    } else {
        Log(QStringLiteral("MainForm:CopyThread:OpenSource:") + Source, lkInformation, 5);
        // Regular files only: a FIFO or a device is never read as data.
        TFd In(Found && S_ISREG(St.st_mode) ? open(From.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW) : -1);
        if (In.Fd < 0 || fstat(In.Fd, &Before) != 0) {
            Error(Text(TStr::Trans_CopyForm_Log_Error_CouldNotOpenSource, Source));
            CountSkipped(Size);
            return TCopyResult::Failed;
        }
        Log(QStringLiteral("MainForm:CopyThread:CreateDest:") + DestPath, lkInformation, 5);
        if (!Out.Create()) {
            Error(Text(TStr::Trans_CopyForm_Log_Error_CouldNotCreateTarget, Source, DestPath));
            CountSkipped(Size);
            return TCopyResult::Failed;
        }
        Complete = CopyData(In.Fd, Out.Fd(), Source, DestPath, Size, qint64(Before.st_blocks) * 512 < Before.st_size);
        // A moved file waits for its batch's sync: the disk starts on it meanwhile.
        if (Complete && Moved)
            Out.StartWriteBack();
    }
    // Only a complete copy gets its attributes. A replacement is on the disk before it
    // replaces; so is a moved file where one sync of the file system would not reach the disk.
    if (Complete && !Out.Finish(AttributesFor(Before, Replace ? &Existing : nullptr, Moved != nullptr),
                                Replace || (Moved && Out.NeedsOwnSync()))) {
        Error(Text(TStr::Trans_CopyForm_Log_Error_WriteError, Source, DestPath));
        Complete = false;
    }
    if (!Complete && !S_ISLNK(St.st_mode)) {
        Log(QStringLiteral("MainForm:CopyThread:SkippedFile:FileIncomplete"), lkError, 15);
        const qint64 Missing = Size - T.CurrentPos.load();
        if (!Stopped() && Missing > 0)
            Error(ReplacePlaceholders(Tr(TStr::Trans_CopyForm_Log_Error_CouldNotFinish),
                                      {SourcePlaceholder, QStringLiteral("%SIZE:DIFFERENCE%")},
                                      {VisibleName(Source), FormatSize(2, true, Missing)}));
    }
    Complete = Complete && Place(Out, Source, DestPath, Before, Replace, Existing, Moved != nullptr);
    ++T.FilesDone;
    T.RaiseFileDone();
    if (!Complete)
        return TCopyResult::Failed; // Out removes its temporary file
    if (Moved) {
        Moved->SourcePath = Source;
        Moved->DestPath = DestPath;
        Moved->Before = Before;
        Moved->TargetFolder = EncodeFileName(TargetFolder);
        Moved->Device = Out.Device();
        Moved->Inode = Out.Inode();
        Moved->Synced = Out.Synced();
    }
    return TCopyResult::Done;
}

bool TFileCopyThread::TJob::Place(TTargetFile &Out, const QString &Source, const QString &DestPath,
                                  const struct stat &Before, bool Replace, struct stat Existing, bool Move)
{
    // A name taken again and again by someone else ends after a few rounds.
    for (int Round = 0; Round < 3 && !Replace; ++Round) {
        switch (Out.PlaceNew()) {
        case TPlaced::Placed:
            Remember(Out.Device(), Out.Inode(), DestPath);
            return true;
        case TPlaced::Failed:
            Error(Text(TStr::Trans_CopyForm_Log_Error_CouldNotCreateTarget, Source, DestPath));
            return false;
        case TPlaced::Taken:
            // Taken while the file was written: a clash like one found before.
            if (lstat(EncodeFileName(DestPath).constData(), &Existing) != 0)
                continue;
            switch (Clash(Source, DestPath, Existing)) {
            case TClash::Replace:
                if (!Out.Finish(AttributesFor(Before, &Existing, Move), true)) {
                    Error(Text(TStr::Trans_CopyForm_Log_Error_WriteError, Source, DestPath));
                    return false;
                }
                Replace = true;
                break;
            case TClash::WriteBeside:
                break;
            default:
                return false;
            }
        }
    }
    if (!Replace || !Out.PlaceOver()) {
        Error(Text(TStr::Trans_CopyForm_Log_Error_CouldNotCreateTarget, Source, DestPath));
        return false;
    }
    NoteReplaced(Existing, DestPath);
    Remember(Out.Device(), Out.Inode(), DestPath);
    return true;
}

bool TFileCopyThread::TJob::CopyData(int Source, int Dest, const QString &SourcePath, const QString &DestPath,
    qint64 Size, bool MayHaveHoles)
{
    const auto Advance = [&](qint64 N) {
        T.CurrentPos += N;
        T.DoneSize += N;
        T.SpeedBytes += N;
        T.RaiseProgress();
    };
    const qint64 Step = T.FBufferSize;
    bool KernelCopy = true;
    bool Unreadable = false;
    // Holes are found with SEEK_DATA and SEEK_HOLE and left as holes (as cp does), so that a
    // sparse disk image does not fill the target; End is where the current data range ends.
    bool Sparse = MayHaveHoles;
    qint64 Pos = 0;
    qint64 End = MayHaveHoles ? 0 : std::numeric_limits<qint64>::max();
    while (T.CheckPause()) {
        if (Sparse && Pos >= End) {
            const off_t Data = lseek(Source, Pos, SEEK_DATA);
            if (Data < 0 && errno == ENXIO)
                break; // only a hole up to the end
            if (Data < 0) {
                Sparse = false; // not offered here: every byte is read
                End = std::numeric_limits<qint64>::max();
            } else {
                Advance(Data - Pos);
                Pos = Data;
                const off_t Hole = lseek(Source, Pos, SEEK_HOLE);
                End = Hole > Pos ? Hole : std::numeric_limits<qint64>::max();
            }
        }
        const qint64 Want = std::min(Block, End - Pos);
        if (KernelCopy) {
            loff_t In = Pos;
            loff_t Out = Pos;
            const ssize_t N = copy_file_range(Source, &In, Dest, &Out, size_t(Want), 0);
            if (N > 0) {
                Pos += N;
                Advance(N);
                continue;
            }
            if (N == 0)
                break;
            if (errno == EINTR)
                continue;
            if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) {
                Error(Text(TStr::Trans_CopyForm_Log_Error_WriteError, SourcePath, DestPath));
                return false;
            }
            // Not offered between these file systems, or an error: the block goes through the
            // buffer, which tells read errors from write errors.
            KernelCopy = false;
        }
        if (!Buffer)
            Buffer.reset(static_cast<char *>(aligned_alloc(4096, size_t((Block + 4095) / 4096 * 4096))));
        if (!Buffer)
            throw std::bad_alloc();
        const qint64 N = ReadFull(Source, Buffer.get(), Want, Pos);
        if (N == 0)
            break;
        if (N > 0) {
            if (!WriteAll(Dest, Buffer.get(), N, Pos)) {
                Error(Text(TStr::Trans_CopyForm_Log_Error_WriteError, SourcePath, DestPath));
                return false;
            }
            Pos += N;
            Advance(N);
            continue;
        }
        // An unreadable block of the setting's size at Pos.
        if (T.CancelOnReadError || Pos >= Size) {
            Log(QStringLiteral("MainForm:CopyThread:ReadError:Skipping file"), lkError, 15);
            Error(ReplacePlaceholders(Tr(TStr::Trams_CopyForm_Log_Error_ReadError),
                {SourcePlaceholder, QStringLiteral("%SOURCEFILEPOS%")}, {VisibleName(SourcePath), QString::number(Pos)}));
            return false;
        }
        Log(QStringLiteral("MainForm:CopyThread:ReadError:Avoiding skipping"), lkNotice, 10);
        const qint64 Gap = std::min(Step, Size - Pos);
        std::fill_n(Buffer.get(), Gap, '\0');
        if (!WriteAll(Dest, Buffer.get(), Gap, Pos)) {
            Error(Text(TStr::Trans_CopyForm_Log_Error_WriteError, SourcePath, DestPath));
            return false;
        }
        Error(ReplacePlaceholders(Tr(TStr::Trans_CopyForm_Log_Error_ReadErrorZeroed),
            {SourcePlaceholder, QStringLiteral("%SOURCEFILEPOS%"), QStringLiteral("%SIZE%")},
            {VisibleName(SourcePath), QString::number(Pos), QString::number(Gap)}));
        Unreadable = true;
        Pos += Gap;
        Advance(Gap);
    }
    // A hole at the end has no data to write: the length makes it.
    struct stat St {};
    if (!Stopped() && Sparse && fstat(Source, &St) == 0 && St.st_size > Pos) {
        if (ftruncate(Dest, St.st_size) != 0) {
            Error(Text(TStr::Trans_CopyForm_Log_Error_WriteError, SourcePath, DestPath));
            return false;
        }
        Advance(St.st_size - Pos);
        Pos = St.st_size;
    }
    // A stop, an unreadable range, or a source that ended early leaves the copy incomplete.
    return !Stopped() && !Unreadable && Pos >= Size;
}

// ---- archives ----

void TFileCopyThread::TJob::ExtractSource(const TArchiveSource &Source)
{
    const auto Listing = KeptArchiveListing(Source.Archive, Source.Type);
    const TEntryIndex Index(*Listing);
    const TStr FailedText = Source.Type == ft7zip ? TStr::Trans_CopyForm_Log_Error_ExtractFrom7zipFailed
                                                  : TStr::Trans_CopyForm_Log_Error_ExtractFromZIPFailed;
    // Every wanted entry that is not extracted is reported: one the archive does not hold, one
    // a damaged or truncated archive never reached.
    const auto Missing = [&](const QString &Name, TExtractFailure Failure) {
        const QString Entry = Source.Archive + QLatin1Char('/') + Name;
        Error(Source.Type == ftRAR ? ExtractFailureText(Failure, Source.Type) + QStringLiteral(": ") + VisibleName(Entry)
                                   : Text(FailedText, Entry) + QLatin1Char(' ') + ExtractFailureText(Failure, Source.Type));
        ++T.FilesDone;
        T.RaiseFileDone();
    };
    QHash<QString, const TArchiveEntry *> Wanted;
    for (const QString &Entry : Source.Entries) {
        // A folder's own entry is taken too, so that an empty folder is created.
        const TArchiveEntry *Found = Index.Find(Entry);
        if (!Found)
            Found = Index.FindFolder(Entry);
        if (Found)
            Wanted.insert(Found->Path, Found);
        else
            Error(ReplacePlaceholders(Tr(TStr::Archive_Change_Error_EntryMissing), {SourcePlaceholder},
                {VisibleName(Source.Archive + QLatin1Char('/') + Entry)}));
    }
    const QString Target = WithSlash(T.Target);
    if (Wanted.isEmpty())
        return;
    QSet<QString> Reached; // the wanted entries the extraction came to
    TExtractJob Job;
    Job.Archive = Source.Archive;
    Job.Type = Source.Type;
    Job.TargetFolder = Target;
    Job.InnerFolder = Source.Root;
    Job.Continue = [this] { return Gate() && T.FOverwriteMode != omCancel; };
    Job.Wanted = [&](const QString &Path) {
        const TArchiveEntry *Entry = Wanted.value(Path);
        if (!Entry)
            return false;
        Reached.insert(Path);
        T.CurrentSize = Entry->Size;
        T.CurrentPos = 0;
        T.SetCurrent(Source.Archive + QLatin1Char('/') + Path, Target);
        Log(QStringLiteral("MainForm:CopyEngine:ReadingDone"), lkNotice, 5);
        T.RaiseCurrentFileChanged();
        return true;
    };
    Job.Replace = [&](const QString &Path, const QString &Place) {
        const TArchiveEntry *Entry = Wanted.value(Path);
        const TFileStamp Stamp{Entry ? Entry->Size : 0, Entry ? Entry->Modified : QDateTime()};
        switch (Decide(Source.Archive + QLatin1Char('/') + Path, Place, &Stamp)) {
        case TOverwriteAnswer::Overwrite:
        case TOverwriteAnswer::RenameExisting:
            return true;
        case TOverwriteAnswer::Cancel:
            return false;
        default:
            Log(QStringLiteral("MainForm:CopyThread:SkippingFile"), lkNotice, 10);
            return false;
        }
    };
    Job.OnWritten = [this](const QString &, const QString &) {
        T.CurrentPos = T.CurrentSize.load();
        T.DoneSize += T.CurrentSize.load();
        T.SpeedBytes += T.CurrentSize.load();
        ++T.FilesDone;
        T.RaiseProgress();
        T.RaiseFileDone();
    };
    // A failed entry counts as done; the others go on.
    Job.OnFailed = Missing;
    if (!CreateFolderPath(Target)) {
        Error(Text(TStr::Trans_CopyForm_Log_Error_CouldNotCreateTarget, {}, Target));
        return;
    }
    if (!ExtractArchive(Job)) {
        const QString Kind = Source.Type == ftRAR ? QStringLiteral("RarFile:Could not open RAR file ")
            : Source.Type == ft7zip               ? QStringLiteral("7zipFile:Could not open 7zip file ")
                                                  : QStringLiteral("ZipFile:Could not open ZIP file ");
        Log(QStringLiteral("MainForm:CopyThread:") + Kind + QLatin1Char('"') + Source.Archive + QLatin1Char('"'), lkError, 1000);
    }
    // A stopped job reports nothing it did not come to; a finished one every entry it missed.
    if (!Stopped() && T.FOverwriteMode != omCancel)
        for (auto Entry = Wanted.cbegin(); Entry != Wanted.cend(); ++Entry)
            if (!Reached.contains(Entry.key()))
                Missing(Entry.key(), efNotReached);
}

void TFileCopyThread::TJob::AddToArchive(const TFolderLocation &Into)
{
    QStringList Lines;
    const int Holder = CountWalk.TopHolding(EncodeFileName(Into.ArchiveFile));
    for (int I = 0; I < T.List.size(); ++I) {
        const QString &Line = T.List[I];
        if (IsArchiveLine(Line))
            continue;
        // The archive itself, or a folder holding it, would be written into itself (and a move
        // would delete it).
        if (I == Holder || SamePath(EncodeFileName(Line), EncodeFileName(Into.ArchiveFile))) {
            Error(Text(TStr::Trans_CopyForm_Log_Error_FolderIntoItself, Line, Into.ArchiveFile));
            continue;
        }
        Lines << Line;
    }
    // The clashes are decided on this listing, and the change is refused when the archive is no
    // longer the one it was read from.
    const auto Listing = KeptArchiveListing(Into.ArchiveFile, Into.FolderType);
    const TEntryIndex Index(*Listing);
    const QString Inner = Into.ArchiveFile + QLatin1Char('/') + Into.InnerFolder;
    QStringList Skipped;
    const std::vector<TArchiveAddition> Additions = CollectAdditions(Lines, Into.InnerFolder, &Skipped);
    // A FIFO, socket or device has no data to store; it stays where it is, also in a move.
    for (const QString &Path : Skipped)
        Error(Text(TStr::Archive_Change_Skipped_Special, Path));
    std::vector<TArchiveAddition> Taken;
    QHash<QString, size_t> TakenByName; // the file entries of this change, by exact name
    qint64 Total = 0;
    for (const TArchiveAddition &Addition : Additions) {
        if (!Gate() || T.FOverwriteMode == omCancel)
            return; // nothing is written
        struct stat St {};
        const bool Found = lstat(EncodeFileName(Addition.SourcePath).constData(), &St) == 0;
        if (Found && S_ISDIR(St.st_mode)) {
            Taken.push_back(Addition);
            continue;
        }
        const qint64 Size = Found && S_ISREG(St.st_mode) ? St.st_size : 0;
        T.CurrentSize = Size;
        T.CurrentPos = 0;
        T.SetCurrent(Addition.SourcePath, Inner);
        // Two sources of one name in this change clash as with an entry that is there already.
        const QString Name = NormalizedEntryPath(Addition.EntryName);
        const auto Earlier = TakenByName.constFind(Name);
        const TArchiveEntry *Existing = Earlier == TakenByName.cend() ? Index.Find(Name) : nullptr;
        if (Earlier != TakenByName.cend() || Existing) {
            // The existing entry (or the earlier source, shown by its own stamp) cannot be renamed
            // by the dialog: that answer keeps it.
            const TFileStamp Stamp = Existing ? TFileStamp{Existing->Size, Existing->Modified} : TFileStamp{};
            const TOverwriteAnswer Answer = Existing
                ? Decide(Addition.SourcePath, Into.ArchiveFile + QLatin1Char('/') + Name, nullptr, &Stamp)
                : Decide(Addition.SourcePath, Taken[*Earlier].SourcePath);
            if (Answer == TOverwriteAnswer::Cancel)
                return;
            if (Answer != TOverwriteAnswer::Overwrite) {
                Log(QStringLiteral("MainForm:CopyThread:SkippingFile"), lkNotice, 10);
                CountSkipped(Size);
                continue;
            }
            if (Earlier != TakenByName.cend()) {
                // The earlier source is not added, and a move keeps it.
                Taken[*Earlier].SourcePath.clear();
            }
        }
        T.RaiseCurrentFileChanged();
        Log(QStringLiteral("MainForm:CopyEngine:Adding file to ") + Addition.EntryName, lkInformation, 5);
        TakenByName.insert(Name, Taken.size());
        Taken.push_back(Addition);
        Total += Size;
    }
    std::erase_if(Taken, [](const TArchiveAddition &Addition) { return Addition.SourcePath.isEmpty(); });
    if (Taken.empty() || Stopped())
        return;
    // Progress moves while the archive is written, and a stop (or Cancel) ends the write with the
    // archive as it was.
    const qint64 DoneBefore = T.DoneSize.load();
    TChangeProgress Progress;
    Progress.Continue = [this] { return Gate() && T.FOverwriteMode != omCancel; };
    Progress.Progress = [&](double Done) {
        T.DoneSize = DoneBefore + qint64(Done * double(Total));
        T.CurrentPos = qint64(Done * double(T.CurrentSize.load()));
        T.RaiseProgress();
    };
    QString Why;
    if (!WriteIntoArchive(Into.ArchiveFile, Into.FolderType, Taken, Why, &Listing->Stamp, &Progress)) {
        const TStr Failed = Into.FolderType == ft7zip ? TStr::Trans_CopyForm_Log_Error_AddTo7ZipFailed
                                                      : TStr::Trans_CopyForm_Log_Error_AddToZipFailed;
        for (const QString &Line : Lines)
            Log(Text(Failed, Line), lkError, 1000);
        Error(Why);
        return;
    }
    Log(QStringLiteral("MainForm:CopyEngine:AddingDone"), lkInformation, 5);
    for (const TArchiveAddition &Addition : Taken) {
        struct stat St {};
        if (lstat(EncodeFileName(Addition.SourcePath).constData(), &St) != 0 || S_ISDIR(St.st_mode))
            continue;
        ++T.FilesDone;
    }
    T.DoneSize = DoneBefore + Total;
    T.CurrentPos = T.CurrentSize.load();
    T.RaiseProgress();
    T.RaiseFileDone();
    if (T.Kind == ckMove)
        RemoveAddedSources(Taken);
}

void TFileCopyThread::TJob::DeleteEntries(const TArchiveSource &Source)
{
    if (Source.Type != ftZIP) {
        Error(Tr(Source.Type == ftRAR ? TStr::Trans_MainForm_Delete_RARIsReadOnly : TStr::Trans_MainForm_Delete_7zCanNotDelete));
        return;
    }
    const auto Listing = KeptArchiveListing(Source.Archive, Source.Type);
    TZipChange Change(Source.Archive, &Listing->Stamp);
    if (!Change.Opened()) {
        Error(Change.Error());
        return;
    }
    for (const QString &Entry : Source.Entries) {
        if (!Gate())
            return; // a stopped delete leaves the archive as it was
        T.SetCurrent(Source.Archive + QLatin1Char('/') + Entry, {});
        T.RaiseCurrentFileChanged();
        if (!Change.Delete(Entry))
            Error(Change.Error());
        ++T.FilesDone;
        T.RaiseProgress();
    }
    if (!Change.Commit())
        Error(Change.Error());
}

// ---- delete ----

void TFileCopyThread::TJob::DeletePass()
{
    T.RaiseState(csDeleting);
    // The two header lines of an archive list are neither counted nor listed.
    QStringList Doomed;
    for (int I = 0; I < T.List.size(); ++I)
        if (I >= 2 || !IsArchiveLine(T.List[I]))
            Doomed << T.List[I];
    if (T.AskBeforeDelete && !Doomed.isEmpty()) {
        QString Names;
        if (Doomed.size() < 5) {
            Names = QStringLiteral("\n");
            for (const QString &Line : Doomed)
                Names += VisibleName(FileNameOf(Line)) + QLatin1Char('\n');
        }
        const QString Message =
            ReplacePlaceholders(Tr(Sources.empty() ? TStr::Trans_CopyForm_CopyThread_RemoveFromDisc
                                                   : TStr::Trans_CopyForm_CopyThread_RemoveFromArchive),
                                {QStringLiteral("%DELETE:COUNT%")}, {QString::number(Doomed.size())}) +
            Names;
        bool Yes = false;
        if (!T.OnConfirmDelete || !T.Synchronize([&] { Yes = T.OnConfirmDelete(Message); }) || !Yes)
            return;
    }
    for (const TArchiveSource &Source : Sources)
        if (!Stopped())
            DeleteEntries(Source);
    for (const QString &Line : T.List) {
        if (Stopped())
            return;
        if (IsArchiveLine(Line))
            continue;
        // Named by its whole path from AT_FDCWD: a final link is removed, never followed.
        const auto Entry = TFolderWalker::Examine(EncodeFileName(Line));
        if (!Entry) {
            Error(Text(TStr::Trans_CopyForm_Log_Error_CouldNotDelete, Line));
            continue;
        }
        DeleteEntry(AT_FDCWD, *Entry, Line);
    }
}

bool TFileCopyThread::TJob::DeleteEntry(int ParentFd, const TWalkEntry &Entry, const QString &Path)
{
    if (Entry.Kind == wkFolder)
        return DeleteFolderAt(ParentFd, Entry, Path);
    if (!Gate())
        return false;
    T.SetCurrent(Path, {});
    T.RaiseCurrentFileChanged();
    if (unlinkat(ParentFd, Entry.Name.constData(), 0) != 0) {
        Error(Text(TStr::Trans_CopyForm_Log_Error_CouldNotDelete, Path));
        return false;
    }
    ++T.FilesDone;
    T.RaiseProgress();
    return true;
}

// Deletes a folder tree through descriptors, so a folder swapped for a link meanwhile is never
// followed; a mount root (another file system, or a bind mount of this one) is left with all it
// holds, also when it was selected itself.
bool TFileCopyThread::TJob::DeleteFolderAt(int ParentFd, const TWalkEntry &Entry, const QString &Path)
{
    TWalkFolder Folder;
    switch (PassWalk.Enter(ParentFd, Entry, Folder)) {
    case TFolderWalker::weEntered:
        break;
    case TFolderWalker::weMountRoot:
        LeaveMountRoot(Path);
        return false;
    default:
        Error(Text(TStr::Trans_CopyForm_Log_Error_CouldNotDeleteFolder, Path));
        return false;
    }
    const auto Entries = Listing(Folder);
    if (!Entries) {
        Error(Text(TStr::Trans_CopyForm_Log_Error_CouldNotListFolder, Path));
        return false;
    }
    bool AllDone = true;
    for (const TWalkEntry &E : *Entries) {
        if (Stopped())
            return false;
        AllDone = DeleteEntry(Folder.Fd(), E, WithSlash(Path) + DecodeFileName(E.Name)) && AllDone;
    }
    if (!AllDone)
        return false;
    if (unlinkat(ParentFd, Entry.Name.constData(), AT_REMOVEDIR) != 0) {
        Error(Text(TStr::Trans_CopyForm_Log_Error_CouldNotDeleteFolder, Path));
        return false;
    }
    return true;
}

// ---- the thread ----

TFileCopyThread::TFileCopyThread(int BufferSize, bool AskBeforeOverwrite, QObject *Owner)
    : TWorkerThread(Owner)
    , AskBeforeOverwrite(AskBeforeOverwrite)
    , StartTime(QDateTime::currentDateTime())
    , FBufferSize(std::max(BufferSize, 10))
{
}

TFileCopyThread::~TFileCopyThread() = default;

TFileCopyThread *TFileCopyThread::NewSilentDelete(const QStringList &List, QObject *Owner)
{
    auto *Job = new TFileCopyThread(8124, false, Owner);
    Job->Kind = ckDelete;
    Job->AskBeforeDelete = false;
    Job->List = List;
    Job->FRunsToEnd = true;
    Job->SetThreadPriority(tpLower);
    return Job;
}

void TFileCopyThread::Execute()
{
    TJob(*this).Run();
}

QString TFileCopyThread::CurrentFile() const
{
    std::lock_guard Guard(FCurrentLock);
    return FCurrentFile;
}

QString TFileCopyThread::CurrentTargetFolder() const
{
    std::lock_guard Guard(FCurrentLock);
    return FCurrentTargetFolder;
}

void TFileCopyThread::SetCurrent(const QString &File, const QString &TargetFolder)
{
    std::lock_guard Guard(FCurrentLock);
    FCurrentFile = File;
    FCurrentTargetFolder = TargetFolder;
}

void TFileCopyThread::RaiseState(int NewState)
{
    RaiseCoalesced(0, true); // what changed before the state is reported before it
    State = NewState;
    if (OnCopyStateChanged && !Terminated())
        Queue([this, NewState] {
            if (!Terminated())
                OnCopyStateChanged(this, NewState);
        });
}

// Every error is a message to the user in the program log too, also when no window shows it
// any more (after a stop), and the window lists it.
void TFileCopyThread::RaiseError(const QString &Text)
{
    Log(Text, lkError, 1000);
    if (OnCopyError && !Terminated())
        Queue([this, Text] {
            if (!Terminated())
                OnCopyError(this, Text);
        });
}

// One hand-over for the three frequent events: a tree of small files would otherwise wake the
// user-interface thread several times per file.
void TFileCopyThread::RaiseCoalesced(unsigned Events, bool Now)
{
    FCoalesced |= Events;
    if (Terminated() || FCoalesced == 0 || FCoalescedPending)
        return;
    if (!Now && FSincePosted.isValid() && !FSincePosted.hasExpired(CoalesceMs))
        return;
    FCoalescedPending = true;
    FSincePosted.start();
    Queue([this] {
        // Cleared before the bits are taken, so that bits set meanwhile are taken here or posted anew.
        FCoalescedPending = false;
        const unsigned Taken = FCoalesced.exchange(0);
        if (Terminated())
            return;
        if (Taken & ceCurrentFile)
            OnCurrentFileChanged(this, CurrentFile());
        if (Taken & ceProgress)
            OnCopyProgress(this, CurrentFile(), CurrentTargetFolder(), CurrentPos.load(), CurrentSize.load());
        if (Taken & ceFileDone) {
            const QString Done = [this] {
                std::lock_guard Guard(FCurrentLock);
                return FDoneFile;
            }();
            OnFileDone(this, Done);
        }
    });
}

void TFileCopyThread::RaiseCurrentFileChanged()
{
    if (OnCurrentFileChanged)
        RaiseCoalesced(ceCurrentFile);
}

void TFileCopyThread::RaiseProgress()
{
    if (OnCopyProgress)
        RaiseCoalesced(ceProgress);
}

void TFileCopyThread::RaiseFileDone()
{
    if (!OnFileDone)
        return;
    {
        std::lock_guard Guard(FCurrentLock);
        FDoneFile = FCurrentFile;
    }
    RaiseCoalesced(ceFileDone);
}
