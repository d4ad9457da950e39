#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <sys/types.h>

// How a file the program writes whole (its own files, saved logs, text saves, joins, downloads)
// reaches the disk, so that a reader finds either the old file or the complete new one:
// the data goes to a temporary file ".ovtmp-" + 10 random base-36 characters beside the real
// file (created O_EXCL, mode 0600), every write is checked, the file is given its mode,
// fsync'ed, closed with its error checked, renamed over the real file, and the folder fsync'ed.
// A symbolic link at the path is followed to the end of its chain and the real file is
// replaced, so the link stays a link. The replaced file's other hard links keep the old data.
//
// Every failure (folder, create, write, short write, fsync, mode, close, rename) removes the
// temporary file, is reported once through the failure reporter, and leaves the old file
// byte-identical; Write and Commit return false from then on. Only a failed sync of the folder
// comes after the rename: it is reported and returns false too, with the new file in place. Destroyed without Commit,
// the save is abandoned silently (a cancelled job): the temporary file goes, the old file stays.
//
// One owner at a time; different saves may run on different threads.
struct TSaveOptions {
    mode_t NewFileMode = 0666; // a file that does not exist yet; masked by the umask
    mode_t ModeMask = 07777;   // the saved file never has more permission bits than these
    bool MakeFolders = false;  // creates the missing folders of the path first
};

class TSafeSave
{
  public:
    // FileName carries the path's bytes losslessly (FileNameCodec). An existing file keeps its
    // permission bits and, where the process may give them, its owner and group.
    explicit TSafeSave(const QString &FileName, const TSaveOptions &Options = {});
    ~TSafeSave();
    TSafeSave(const TSafeSave &) = delete;
    TSafeSave &operator=(const TSafeSave &) = delete;

    bool Write(QByteArrayView Chunk);
    // Puts the file in place; true once it is there and synced.
    bool Commit();
    bool Failed() const { return FErrorCode != 0; }
    // The errno of the failure, 0 while none.
    int ErrorCode() const { return FErrorCode; }
    const QString &FileName() const { return FFileName; }

    // Receives every failure with the path (as given) and the system's text of the error, on
    // the saving thread; set once at start-up (the log sets it when it is created).
    using TFailureReporter = void (*)(const QString &FileName, const QString &ErrorText);
    static void SetFailureReporter(TFailureReporter Reporter);

  private:
    bool Open(const TSaveOptions &Options);
    bool Fail(int Code);
    void RemoveTemporary();

    QString FFileName;
    QByteArray FTarget;    // the real file: the end of a link chain
    QByteArray FTemporary; // beside FTarget; empty once renamed or removed
    int FDescriptor = -1;
    mode_t FMode = 0;
    uid_t FOwner = uid_t(-1); // the old file's owner and group; -1 keeps the process's own
    gid_t FGroup = gid_t(-1);
    int FErrorCode = 0;
};

// A whole file in one call, through TSafeSave.
bool SaveFileWhole(const QString &FileName, QByteArrayView Data, const TSaveOptions &Options = {});

// Creates every missing folder of Folder (a path's bytes); false with errno set when one cannot
// be made.
bool MakeFolders(const QByteArray &Folder);
