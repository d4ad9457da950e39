#pragma once

#include <QByteArray>
#include <sys/stat.h>

// Every temporary file the archive code creates in a user's folder: a new archive written
// beside the old one, an entry extracted beside its place. The names are short
// (".ovtmp-" and 10 characters), so that a 255-byte name beside them never overflows.

// The folder part of Path ("." for a bare name).
QByteArray FolderOfPath(const QByteArray &Path);
// Creates a new empty file (0600) in Folder and opens it for reading and writing; -1 with errno
// on failure. Path receives its name.
int CreateTempFile(const QByteArray &Folder, QByteArray &Path);
// Closes Fd (when not -1) and removes the temporary file Path.
void DiscardTempFile(int Fd, const QByteArray &Path);
// Renames the complete temporary file Path over Target (closed by the caller); on failure Path
// is removed and errno says why.
bool RenameTempFile(const QByteArray &Path, const QByteArray &Target);

// A new archive takes the old one's permissions (and owner, where allowed); a first archive
// (Old null) gets 0666 masked by the umask.
void GiveArchiveMode(int Fd, const struct stat *Old);

struct TFileIdentity;
enum class TArchivePlaced { Done, Replaced, Failed };
// Syncs the finished temporary file Fd, renames Path over Target and syncs the folder, so that
// the new file is on disk before anything relies on it (a move deletes its sources next). With
// Expected, Target must still be that file right before the rename (else Replaced: another
// program wrote it meanwhile, and theirs stays). Closes Fd either way; unless Done, Path is
// removed (Failed: errno says why).
TArchivePlaced PlaceTempFile(int Fd, const QByteArray &Path, const QByteArray &Target,
                      const TFileIdentity *Expected = nullptr);

// The identity of a file a change was read from: its device, inode, size and modification
// time to the nanosecond. Exists is false for a file that was not there.
struct TFileIdentity {
    bool Exists = false;
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    struct timespec Modified {
    };
    static TFileIdentity Of(const struct stat &St);
    static TFileIdentity OfPath(const QByteArray &Path); // follows links
    bool operator==(const TFileIdentity &Other) const;
};
