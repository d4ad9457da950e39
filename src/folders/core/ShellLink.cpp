/*
 * Finds what a link file points at. ResolveShellLink looks at the entry with lstat, so a symbolic
 * link is seen as itself, and hands it to the symbolic link or desktop entry reader. The helpers
 * keep no state, and a step that fails gives an empty string.
 */
#include "ShellLink.h"

#include "core/FileNameCodec.h"
#include "core/TransferList.h"

#include <QDir>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

#pragma push_macro("signals")
#undef signals
#include <glib.h>
#pragma pop_macro("signals")

namespace {

QString DesktopEntryValue(GKeyFile *Entry, const char *Key)
{
    g_autofree gchar *Value = g_key_file_get_string(Entry, G_KEY_FILE_DESKTOP_GROUP, Key, nullptr);
    return Value ? QString::fromUtf8(Value) : QString();
}

QString LinkUrlTarget(const QString &Url)
{
    // An empty result from PathOfFileUrl selects the URL text itself, so a web address comes back
    // unchanged.
    const QString Path = PathOfFileUrl(EncodeFileName(Url));
    return Path.isEmpty() ? Url : Path;
}

// The target as an absolute, clean path: a relative one counts from the link's folder.
QString SymbolicLinkTarget(const QString &LinkFile, const QByteArray &Link, const struct stat &St)
{
    // Some file systems report a link size of 0, hence the floor of 255. The extra byte exposes
    // truncation: readlink cuts silently, so a completely filled buffer counts as a failure.
    QByteArray Target(qMax<qsizetype>(St.st_size, 255) + 1, Qt::Uninitialized);
    const ssize_t Size = readlink(Link.constData(), Target.data(), size_t(Target.size()));
    if (Size < 0 || Size >= Target.size())
        return QString();
    Target.truncate(Size);
    QString Path = DecodeFileName(Target);
    // For /home/a/link holding ../b, the folder part /home/a/ is put in front and cleanPath turns
    // /home/a/../b into /home/b.
    if (!Path.startsWith(QLatin1Char('/')))
        Path = LinkFile.left(LinkFile.lastIndexOf(QLatin1Char('/')) + 1) + Path;
    return QDir::cleanPath(Path);
}

QString ExecProgram(const QString &Exec)
{
    gint Count = 0;
    g_auto(GStrv) Arguments = nullptr;
    if (!g_shell_parse_argv(Exec.toUtf8().constData(), &Count, &Arguments, nullptr) || Count < 1)
        return QString();
    // The first argument is the program; the rest, including field codes such as %f, is dropped.
    const QString Program = QString::fromUtf8(Arguments[0]);
    if (Program.contains(QLatin1Char('/')))
        return Program;
    const QString OnPath = QStandardPaths::findExecutable(Program);
    return OnPath.isEmpty() ? Program : OnPath;
}

QString DesktopFileTarget(const QString &FileName)
{
    g_autoptr(GKeyFile) Entry = g_key_file_new();
    if (!g_key_file_load_from_file(Entry, EncodeFileName(FileName).constData(), G_KEY_FILE_NONE, nullptr))
        return QString();
    const QString Type = DesktopEntryValue(Entry, G_KEY_FILE_DESKTOP_KEY_TYPE);
    if (Type == QLatin1String(G_KEY_FILE_DESKTOP_TYPE_LINK))
        return LinkUrlTarget(DesktopEntryValue(Entry, G_KEY_FILE_DESKTOP_KEY_URL));
    if (Type == QLatin1String(G_KEY_FILE_DESKTOP_TYPE_APPLICATION))
        return ExecProgram(DesktopEntryValue(Entry, G_KEY_FILE_DESKTOP_KEY_EXEC));
    return QString();
}

} // namespace

QString ResolveShellLink(const QString &LinkFile)
{
    const QByteArray Link = EncodeFileName(LinkFile);
    struct stat St {
    };
    if (lstat(Link.constData(), &St) != 0)
        return QString();
    if (S_ISLNK(St.st_mode))
        return SymbolicLinkTarget(LinkFile, Link, St);
    // S_ISREG comes from lstat, so a symbolic link to a .desktop file was answered above with that
    // file's path, not its contents.
    if (S_ISREG(St.st_mode) && LinkFile.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive))
        return DesktopFileTarget(LinkFile);
    return QString();
}
