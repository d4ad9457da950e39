#pragma once

#include "ArchiveListing.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// Whether an existing archive file refuses changes: its owner's write right is missing (the
// read-only attribute, which holds for root too) or the file cannot be written.
bool ArchiveReadOnly(const QString &Archive);

// Changes to a ZIP archive, collected and then written at once by Commit(): the whole new
// archive goes to a temporary file beside the old one and is renamed over it, so that a failed
// or stopped change (a full disk, a source that vanished) leaves the original byte-identical.
// Entry names are "/"-separated; lookups take the exact name first, then one that differs only
// in case. Each call returns false with Error() set.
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

    // Whether the entry (exact, then any case) is there; Name may be a folder without "/".
    bool Contains(const QString &Name) const;
    // Adds (or replaces) Name with the file's data, stamped with the current time and stored
    // with maximum compression.
    bool AddFile(const QString &Name, const QString &SourceFile);
    // Adds the folder entry "Name/".
    bool AddFolder(const QString &Name);
    // Renames a file entry, or a folder and every entry below it.
    bool Rename(const QString &OldName, const QString &NewName);
    // Deletes a file entry, or a folder's entry and every entry below it; a missing one fails.
    bool Delete(const QString &Name);
    // Writes the new archive and renames it over the old one.
    bool Commit();

private:
    // Indices of the entry Name, or of Name's folder entry and all entries below it.
    std::vector<quint64> Matching(const QString &Name) const;
    qint64 RemainingEntries() const;
    bool Fail(const QString &Text);

    QString FArchiveFile;
    struct zip *FArchive = nullptr;
    QString FError;
};

// One plain file or folder to put into an archive, under its path inside the archive.
struct TArchiveAddition {
    QString SourcePath;
    QString EntryName; // "/"-separated
};
// The additions for plain files and folders (a folder with everything below it, at their paths
// relative to the folder above the source) placed under InnerFolder ("docs/" or empty).
std::vector<TArchiveAddition> CollectAdditions(const QStringList &Sources, const QString &InnerFolder);

// Writes a new 7-Zip archive beside Archive that holds its entries plus the additions (an addition
// replaces an entry of the same name) and renames it over the old one; a missing Archive is made.
// On failure the old archive is left as it was, Error says why.
bool AddTo7zip(const QString &Archive, const std::vector<TArchiveAddition> &Additions, QString &Error,
    const TArchiveStamp *Expected = nullptr);

// Writes the additions into a ZIP or 7-Zip archive in one change (an existing entry of the same
// name is replaced). False with Error when the archive was left as it was.
bool WriteIntoArchive(const QString &Archive, TFolderType Type, const std::vector<TArchiveAddition> &Additions,
    QString &Error, const TArchiveStamp *Expected = nullptr);
// Deletes the sources of additions that are now in an archive; folders only once empty.
void RemoveAddedSources(const std::vector<TArchiveAddition> &Additions);

// Moves plain files and folders into a ZIP or 7-Zip archive: the sources are deleted only after
// the new archive is in place, and only those that were added. Returns false with Error when the
// archive was not changed (then nothing is deleted).
bool MoveIntoArchive(const QString &Archive, TFolderType Type, const QStringList &Sources,
    const QString &InnerFolder, QString &Error, const TArchiveStamp *Expected = nullptr);
