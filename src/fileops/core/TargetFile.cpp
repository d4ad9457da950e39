#include "TargetFile.h"

#include "core/TempName.h"
#include "platform/RenameNoReplace.h"
#include "platform/TempJournal.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <utility>

namespace {

// How many fresh temporary names are tried before giving up: ten clashes of 36^10 names mean
// something else is wrong.
constexpr int NameTries = 10;

// File systems whose syncfs does not promise the data is on the disk: the data lives in
// another process (FUSE) or on another machine.
bool SyncfsIsNotEnough(int Fd)
{
    struct statfs Fs {};
    if (fstatfs(Fd, &Fs) != 0)
        return true;
    switch (static_cast<unsigned long>(Fs.f_type)) {
    case 0x65735546: // FUSE
    case 0x6969:     // NFS
    case 0xFF534D42: // CIFS
    case 0xFE534D42: // SMB2
    case 0x517B:     // SMB
        return true;
    default:
        return false;
    }
}

} // namespace

TTargetFile::TTargetFile(const QByteArray &Folder, const QByteArray &Name, int FolderFd)
    : FFolder(Folder.endsWith('/') ? Folder : Folder + '/')
    , FName(Name)
    , FDirFd(FolderFd)
    , FOwnsDirFd(FolderFd < 0)
{
}

TTargetFile::~TTargetFile()
{
    Discard();
    if (FDirFd >= 0 && FOwnsDirFd)
        close(FDirFd);
}

bool TTargetFile::OpenFolder()
{
    if (FDirFd < 0)
        FDirFd = open(FFolder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return FDirFd >= 0;
}

bool TTargetFile::MakeTemporary(const std::function<bool(const QByteArray &Name)> &Make)
{
    if (!OpenFolder())
        return false;
    for (int Try = 0; Try < NameTries; ++Try) {
        const QByteArray Name = NewTempName();
        // Journalled before it exists, so that no kill can leave it unlisted.
        TTempJournal::Record(FFolder + Name);
        if (Make(Name)) {
            FTemp = Name;
            FJournalled = FFolder + Name;
            return true;
        }
        const int Error = errno;
        TTempJournal::Forget(FFolder + Name);
        errno = Error;
        if (Error != EEXIST)
            return false;
    }
    return false;
}

bool TTargetFile::Create()
{
    return MakeTemporary([this](const QByteArray &Name) {
        FFd = openat(FDirFd, Name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (FFd < 0)
            return false;
        fstat(FFd, &FWritten);
        return true;
    });
}

bool TTargetFile::CreateLink(const QByteArray &LinkTarget)
{
    return MakeTemporary([&](const QByteArray &Name) {
        if (symlinkat(LinkTarget.constData(), FDirFd, Name.constData()) != 0)
            return false;
        FLink = true;
        fstatat(FDirFd, Name.constData(), &FWritten, AT_SYMLINK_NOFOLLOW);
        return true;
    });
}

bool TTargetFile::NeedsOwnSync() const
{
    return FFd < 0 || SyncfsIsNotEnough(FFd);
}

void TTargetFile::StartWriteBack()
{
    if (FFd >= 0)
        sync_file_range(FFd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

bool TTargetFile::Finish(const TFileAttributes &Attributes, bool Sync)
{
    if (FTemp.isEmpty())
        return false;
    if (FLink) {
        // A link has no mode of its own; where the owner or times cannot be set it stays a link.
        if (Attributes.SetOwner)
            fchownat(FDirFd, FTemp.constData(), Attributes.Uid, Attributes.Gid, AT_SYMLINK_NOFOLLOW);
        if (Attributes.SetTimes)
            utimensat(FDirFd, FTemp.constData(), Attributes.Times, AT_SYMLINK_NOFOLLOW);
        return true;
    }
    // After a clash found when placing, the closed file is opened again to take its new role.
    const int Fd =
        FFd >= 0 ? std::exchange(FFd, -1) : openat(FDirFd, FTemp.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (Fd < 0)
        return false;
    mode_t Mode = Attributes.Mode & 07777;
    // The owner first: a change of owner clears the set-id bits. Where the owner cannot be set
    // (not permitted), the file must not carry set-id bits for the wrong user.
    if (Attributes.SetOwner && fchown(Fd, Attributes.Uid, Attributes.Gid) != 0)
        Mode &= ~mode_t(06000);
    // File systems without modes (FAT) refuse or ignore this; the data is what counts.
    fchmod(Fd, Mode);
    if (Attributes.SetTimes)
        futimens(Fd, Attributes.Times);
    bool Done = true;
    int Error = 0;
    if (Sync && !FSynced) {
        Done = fdatasync(Fd) == 0;
        Error = errno;
        FSynced = Done;
    }
    // A network or FUSE file system reports a failed write-back only here.
    if (close(Fd) != 0 && Done) {
        Done = false;
        Error = errno;
    }
    errno = Error;
    return Done;
}

TPlaced TTargetFile::PlaceNew()
{
    const auto Placed = [this] {
        TTempJournal::Forget(FJournalled);
        FTemp.clear();
        return TPlaced::Placed;
    };
    // Where a file system offers neither RENAME_NOREPLACE nor hard links (FAT, exFAT), the rename
    // follows a look; another program taking the name between the two would be replaced.
    const TRenameResult Renamed = RenameNoReplaceAt(FDirFd, FTemp, FName, rfCheckedRename);
    if (Renamed.Error == 0)
        return Placed();
    errno = Renamed.Error;
    return Renamed.Error == EEXIST ? TPlaced::Taken : TPlaced::Failed;
}

bool TTargetFile::PlaceOver()
{
    if (renameat(FDirFd, FTemp.constData(), FDirFd, FName.constData()) != 0)
        return false;
    TTempJournal::Forget(FJournalled);
    FTemp.clear();
    return true;
}

void TTargetFile::Discard()
{
    if (FFd >= 0)
        close(std::exchange(FFd, -1));
    if (FTemp.isEmpty())
        return;
    // A file that could not be removed stays journalled, so the next start tries again.
    if (unlinkat(FDirFd, FTemp.constData(), 0) == 0 || errno == ENOENT)
        TTempJournal::Forget(FJournalled);
    FTemp.clear();
}
