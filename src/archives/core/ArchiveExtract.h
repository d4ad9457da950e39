#pragma once

#include "folders/core/FolderType.h"

#include <QString>
#include <functional>

// Why one entry was not extracted.
enum TExtractFailure : int {
    efUnsafeName, // absolute, "..", or its place runs through a symbolic link: never written
    efEncrypted,  // its data needs a password
    efNoSpace,    // larger than the free space of the target
    efExpanded,   // its data grew past its declared size or the free space: stopped
    efUnreadable, // the archive's data for it is damaged
    efUnwritable, // the target refused it (rights, a folder in the way, a full disk)
    efBusy,       // a job holds the archive
    efOwnArchive, // its place is the archive being read: never written
    efNotReached, // the archive ended, or was damaged, before the entry
};
QString ExtractFailureText(TExtractFailure Failure, TFolderType Type = ftZIP);

// What to extract and what to ask while doing so.
struct TExtractJob {
    QString Archive;
    TFolderType Type = ftZIP;
    QString TargetFolder; // an existing folder; nothing is ever written outside it
    // Only entries below this archive folder ("docs/", or empty for all) are taken, at their
    // paths relative to it.
    QString InnerFolder;
    // Asked with each entry's path inside the archive (below InnerFolder); empty takes all.
    std::function<bool(const QString &EntryPath)> Wanted;
    // Asked with the entry's path inside the archive when a file of the same name is there
    // already; false keeps it (the entry is skipped).
    std::function<bool(const QString &EntryPath, const QString &Place)> Replace;
    // With the entry's name as stored in the archive.
    std::function<void(const QString &EntryName, TExtractFailure Failure)> OnFailed;
    std::function<void(const QString &EntryPath, const QString &Place)> OnWritten;
    std::function<bool()> Continue; // asked before each entry and while writing
    int FileMode = -1;              // of extracted files, set through their descriptor; -1: 0666 less the umask
};

// Extracts the archive's entries, in archive order, below the target folder. An entry is
// refused before anything is created, deleted or written when its name is absolute or has a ".."
// component, when any existing part of its place (including the place itself) is a symbolic
// link (a link entry extracted earlier, or one that was in the target already), when its place
// is the archive itself, or when it is a link whose target is absolute or climbs above the
// target folder. A file is checked
// against the free space before it is written and stopped as soon as it grows past its declared
// size; it replaces an existing file only once complete. Failed entries go to OnFailed and the
// rest goes on where the format allows (a damaged entry of a RAR archive is skipped; a
// truncated archive ends the extraction: the caller reports what it wanted and did not get). Returns false when the
// archive cannot be opened at all.
bool ExtractArchive(const TExtractJob &Job);

// Extracts one entry (a file) to a fresh folder below the private temporary folder and returns
// its path there; empty on failure (Failure says why; efBusy while a job holds the archive; a
// link entry opens nothing: efUnsafeName). An extracted archive is made read-only (through its
// descriptor), so that an archive opened inside an archive refuses changes that would be lost.
QString ExtractEntryToTemp(const QString &Archive, TFolderType Type, const QString &EntryPath,
                           TExtractFailure *Failure = nullptr);
// Extracts the whole archive to a fresh folder below the private temporary folder and returns it
// (ending in "/"); empty when the archive cannot be opened or a job holds it. OnFailed as in ExtractArchive.
QString
ExtractArchiveToTemp(const QString &Archive, TFolderType Type,
                     const std::function<void(const QString &EntryPath, TExtractFailure Failure)> &OnFailed = {});
