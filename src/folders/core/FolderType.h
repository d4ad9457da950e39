#pragma once

#include <QString>

#include <cstdint>

// The kind of location a file list shows.
enum TFolderType : std::uint8_t { ftFolder, ftNetwork, ftZIP, ftRAR, ft7zip };

struct TFolderLocation {
    TFolderType FolderType = ftFolder;
    QString ArchiveFile; // the file the path runs through (the archive for ftZIP, ftRAR, ft7zip); else empty
    QString InnerFolder; // the rest of the path below that file, with its trailing "/"; empty for the file
};

// Classifies a location path: empty or "/" is a folder; "smb://" and "smb://server/" are the
// network (scheme without regard to case); otherwise the path (one trailing "/" dropped) is
// looked up, following links, dropping components until something exists: a directory is a
// folder, a file an archive by its extension (".zip", ".gro", ".pkr", ".rar", ".7z", any case),
// any other file a folder that lists nothing; whenever the walk ends at a file, archive or not,
// ArchiveFile and InnerFolder say where. Only a regular file is taken for an archive: a FIFO
// or a device with an archive's name is a folder too, so that no engine ever reads from it.
// Safe on any thread.
TFolderLocation GetFolderType(const QString &Path);
// The archive type of a file name by its extension; ftFolder for any other name.
TFolderType ArchiveTypeOfName(const QString &FileName);
