#pragma once

#include "ArchiveListing.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// Asked while a change writes its new archive: Continue false stops it (the archive stays as it
// was), Progress gets the part written so far (0 to 1).
struct TChangeProgress {
    std::function<bool()> Continue;
    std::function<void(double Done)> Progress;
};

class TZipFileSource;

// Whether an existing archive file refuses changes: its owner's write right is missing (the
// read-only attribute, which holds for root too) or the file cannot be written.
bool ArchiveReadOnly(const QString &Archive);

// Changes to a ZIP archive, collected and then written at once by Commit(): the whole new
// archive goes to a temporary file beside the old one (beside the real file when the archive is
// a link), is synced, and is renamed over it only when the old one is still the file the change
// read; so a failed, stopped or overtaken change (a full disk, a source that vanished, another
// program writing the archive) leaves the archive as it was. Entry names are "/"-separated and
// looked up exactly: names that differ only in case are different entries. Each call returns
// false with Error() set.
class TZipChange
{
  public:
    // Refuses a read-only archive file (with the read-only paste text) and, when Expected is
    // given, an archive whose size or modification time differ from it (a stale listing).
    explicit TZipChange(const QString &Archive, const TArchiveStamp *Expected = nullptr);
    ~TZipChange();
    TZipChange(const TZipChange &) = delete;
    TZipChange &operator=(const TZipChange &) = delete;

    bool Opened() const { return FArchive != nullptr; }
    const QString &Error() const { return FError; }

    // Whether the entry is there; Name may be a folder without "/".
    bool Contains(const QString &Name) const;
    // Adds (or replaces) Name with a regular file's data (read when the archive is written, never
    // through a link or from a FIFO) or a link's target (stored as a link), stamped with the
    // change's time and stored with maximum compression.
    bool AddFile(const QString &Name, const QString &SourceFile);
    // Adds the folder entry "Name/" (0755); a "." or ".." component is refused.
    bool AddFolder(const QString &Name);
    // Renames a file entry, or a folder and every entry below it.
    bool Rename(const QString &OldName, const QString &NewName);
    // Deletes a file entry, or a folder's entry and every entry below it; a missing one fails.
    bool Delete(const QString &Name);
    // Asked while Commit() writes.
    void SetProgress(const TChangeProgress &Progress);
    // Writes the new archive and renames it over the old one.
    bool Commit();

  private:
    // Indices of the entry Name, or of Name's folder entry and all entries below it.
    std::vector<quint64> Matching(const QString &Name) const;
    // The index of the file (or folder) entry whose normalised name is Entry; -1 when none.
    qint64 Locate(const QString &Entry, bool Folder) const;
    // Sets the change's time and the Unix mode Mode (with its kind) on an entry.
    bool Stamp(quint64 Index, quint32 Mode);
    bool Fail(const QString &Text);
    bool FailZip();

    QString FArchiveFile;
    struct zip *FArchive = nullptr;
    TZipFileSource *FSource = nullptr; // owned by FArchive
    QString FError;
    qint64 FNow = 0;
    TChangeProgress FProgress;
};

// One plain file or folder to put into an archive, under its path inside the archive.
struct TArchiveAddition {
    QString SourcePath;
    QString EntryName; // "/"-separated
};
// The additions for plain files and folders (a folder with everything below it, at their paths
// relative to the folder above the source) placed under InnerFolder ("docs/" or empty).
// FIFOs, sockets and devices are left out and go to Skipped; links are taken as links.
std::vector<TArchiveAddition> CollectAdditions(const QStringList &Sources, const QString &InnerFolder,
                                               QStringList *Skipped = nullptr);

// Writes a new 7-Zip archive beside Archive that holds its entries plus the additions (an addition
// replaces an entry of exactly its name) and renames it over the old one as TZipChange does; a
// missing Archive is made. On failure the old archive is left as it was, Error says why.
bool AddTo7zip(const QString &Archive, const std::vector<TArchiveAddition> &Additions, QString &Error,
               const TArchiveStamp *Expected = nullptr, const TChangeProgress *Progress = nullptr);

// Writes the additions into a ZIP or 7-Zip archive in one change (an existing entry of the same
// name is replaced). False with Error when the archive was left as it was.
bool WriteIntoArchive(const QString &Archive, TFolderType Type, const std::vector<TArchiveAddition> &Additions,
                      QString &Error, const TArchiveStamp *Expected = nullptr,
                      const TChangeProgress *Progress = nullptr);
// Deletes the sources of additions that are now in an archive; folders only once empty.
void RemoveAddedSources(const std::vector<TArchiveAddition> &Additions);

// Moves plain files and folders into a ZIP or 7-Zip archive: the sources are deleted only after
// the new archive is in place, and only those that were added. Returns false with Error when the
// archive was not changed (then nothing is deleted).
bool MoveIntoArchive(const QString &Archive, TFolderType Type, const QStringList &Sources, const QString &InnerFolder,
                     QString &Error, const TArchiveStamp *Expected = nullptr, QStringList *Skipped = nullptr);
