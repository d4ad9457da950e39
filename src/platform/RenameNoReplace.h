#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// What a rename that must never replace does where the file system refuses both
// RENAME_NOREPLACE and hard links (exFAT and other FUSE file systems).
enum TRenameFallback : std::uint8_t {
    rfCheckedRename, // rename after an lstat found the name free (a small race remains)
    rfCopyInstead,   // do nothing: the caller copies and deletes instead (a move)
};

struct TRenameResult {
    int Error = 0;            // 0 when renamed; EEXIST when To is taken; else the errno
    bool CopyInstead = false; // rfCopyInstead only: nothing was done, copy and delete instead
};

// Renames From to To without ever replacing an existing entry: renameat2 RENAME_NOREPLACE; where
// a file system answers EINVAL or ENOSYS (FUSE, NFS), link and unlink; where hard links are
// refused too, the fallback. A change of letter case only, on a file system that ignores case,
// goes through a free temporary name, because there To already names From itself.
TRenameResult RenameNoReplace(const QByteArray &From, const QByteArray &To, TRenameFallback Fallback);
// The same for names relative to the open folder Dir (AT_FDCWD: the working folder).
TRenameResult RenameNoReplaceAt(int Dir, const QByteArray &From, const QByteArray &To, TRenameFallback Fallback);
// The same for lossless paths (FileNameCodec) with the checked rename; returns 0 or the errno.
int RenameNoReplace(const QString &From, const QString &To);
