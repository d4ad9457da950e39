#include "Trash.h"

#include "Gio.h"
#include "core/FileNameCodec.h"

#include <cerrno>
#include <sys/statvfs.h>

namespace {

// Blocks the restore information may need: the file, and a new block of its folder.
constexpr fsblkcnt_t RestoreInfoBlocks = 2;

bool RoomForRestoreInfo(const QByteArray &Path)
{
    const qsizetype Slash = Path.lastIndexOf('/');
    const QByteArray Folder = Slash > 0 ? Path.left(Slash) : QByteArray("/");
    struct statvfs Fs {
    };
    return statvfs(Folder.constData(), &Fs) != 0 || Fs.f_bavail >= RestoreInfoBlocks;
}

} // namespace

bool MoveToTrash(const QString &Path, QString &Error)
{
    // The path's own bytes: Qt's trash would re-encode a name that is not UTF-8 and so move
    // another file, or none.
    const QByteArray Bytes = EncodeFileName(Path);
    // GLib moves the entry even when it could not write the information that restores it (a
    // full disk leaves an empty one) and reports success. Its trash is always on the entry's own
    // file system, so a file system without room for that information refuses first.
    if (!RoomForRestoreInfo(Bytes)) {
        Error = qt_error_string(ENOSPC);
        return false;
    }
    g_autoptr(GFile) File = g_file_new_for_path(Bytes.constData());
    g_autoptr(GError) Failure = nullptr;
    if (g_file_trash(File, nullptr, &Failure))
        return true;
    Error = QString::fromUtf8(Failure ? Failure->message : "");
    return false;
}
