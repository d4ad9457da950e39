/*
 * Walks the tree below each folder record on a worker thread and adds up sizes and counts. Execute
 * takes the records in order and has Count walk each with an explicit stack of open directories
 * instead of recursion. Show passes the current record to the user-interface thread, from Count
 * when the interval has run out and from Execute at the end, and restarts the clock both share.
 */
#include "CalcListViewFolderSize.h"

#include "core/FileNameCodec.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TCalcListViewFolderSize::TCalcListViewFolderSize(const QString &Folder, std::vector<TFolderSizeRecord> Records,
                                                 QObject *Owner)
    : TWorkerThread(Owner)
    , FFolder(Folder)
    , FRecords(std::move(Records))
{
    SetThreadPriority(tpLower);
}

void TCalcListViewFolderSize::Execute()
{
    FSinceShown.start();
    for (TFolderSizeRecord &Record : FRecords) {
        if (Terminated())
            return;
        Record.State = TFolderSizeRecord::fsCounting;
        Count(Record);
        // Termination also ends Count early, and a partial sum must not be reported as done.
        if (Terminated())
            return;
        Record.State = TFolderSizeRecord::fsDone;
        Show(Record);
    }
}

void TCalcListViewFolderSize::Show(const TFolderSizeRecord &Record)
{
    FSinceShown.start();
    if (!Terminated())
        Synchronize([&] {
            if (OnShow)
                OnShow(Record);
        });
}

void TCalcListViewFolderSize::Count(TFolderSizeRecord &Record)
{
    struct TLevel {
        DIR *Dir;
        dev_t Device;
        ino_t Inode;
    };
    std::vector<TLevel> Path; // the open folders from the record's folder down to the current one
    // Opens Name relative to its parent's descriptor and makes it the new top of Path; a folder
    // that cannot be opened is not pushed, so the walk goes on in its parent.
    const auto Enter = [&Path](int ParentFd, const char *Name) {
        const int Fd = openat(ParentFd, Name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (Fd < 0)
            return;
        struct stat St {
        };
        const bool Seen = fstat(Fd, &St) != 0 || std::any_of(Path.begin(), Path.end(), [&](const TLevel &Level) {
                              return Level.Device == St.st_dev && Level.Inode == St.st_ino;
                          });
        DIR *Dir = Seen ? nullptr : fdopendir(Fd);
        // fdopendir takes over Fd only when it succeeds, so in the other cases Fd is closed here.
        if (!Dir) {
            close(Fd);
            return;
        }
        Path.push_back({Dir, St.st_dev, St.st_ino});
    };
    Enter(AT_FDCWD, EncodeFileName(FFolder + Record.Name).constData());
    while (!Path.empty() && !Terminated()) {
        DIR *Dir = Path.back().Dir;
        const dirent *Found = readdir(Dir);
        if (!Found) {
            closedir(Dir);
            Path.pop_back();
            continue;
        }
        const char *Name = Found->d_name;
        if (Name[0] == '.' && (Name[1] == '\0' || (Name[1] == '.' && Name[2] == '\0')))
            continue;
        struct stat St {
        };
        // Some file systems leave d_type unknown, so an entry not marked as a folder is checked by
        // its status, which also gives the size.
        const bool Stated = Found->d_type != DT_DIR && fstatat(dirfd(Dir), Name, &St, AT_SYMLINK_NOFOLLOW) == 0;
        if (Found->d_type == DT_DIR || (Stated && S_ISDIR(St.st_mode))) {
            ++Record.Folders;
            Enter(dirfd(Dir), Name);
        } else {
            ++Record.Files;
            if (Stated)
                Record.Size += St.st_size;
        }
        if (FSinceShown.hasExpired(ShowEveryMs))
            Show(Record);
    }
    for (const TLevel &Level : Path) // terminated part-way
        closedir(Level.Dir);
}
