#include "ShellLink.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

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
    const QUrl Parsed(Url);
    return Parsed.isLocalFile() ? Parsed.toLocalFile() : Url;
}

QString ExecProgram(const QString &Exec)
{
    gint Count = 0;
    g_auto(GStrv) Arguments = nullptr;
    if (!g_shell_parse_argv(Exec.toUtf8().constData(), &Count, &Arguments, nullptr) || Count < 1)
        return QString();
    const QString Program = QString::fromUtf8(Arguments[0]);
    if (Program.contains(QLatin1Char('/')))
        return Program;
    const QString OnPath = QStandardPaths::findExecutable(Program);
    return OnPath.isEmpty() ? Program : OnPath;
}

QString DesktopFileTarget(const QString &FileName)
{
    g_autoptr(GKeyFile) Entry = g_key_file_new();
    if (!g_key_file_load_from_file(Entry, QFile::encodeName(FileName).constData(), G_KEY_FILE_NONE, nullptr))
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
    const QFileInfo Info(LinkFile);
    if (Info.isSymLink())
        return Info.symLinkTarget();
    if (Info.isFile() && LinkFile.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive))
        return DesktopFileTarget(LinkFile);
    return QString();
}
