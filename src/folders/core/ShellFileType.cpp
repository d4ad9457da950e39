#include "ShellFileType.h"

#include "platform/ProgramFolders.h"

#include <QFileInfo>
#include <QMimeDatabase>

TShellFileType GetShellFileType(const QString &Path, bool ByExtension, bool IsFolder)
{
    const QMimeDatabase Database;
    QMimeType Type;
    if (ByExtension && IsFolder)
        Type = Database.mimeTypeForName(QStringLiteral("inode/directory"));
    else if (ByExtension)
        Type = Database.mimeTypeForFile(QFileInfo(Path).fileName(), QMimeDatabase::MatchExtension);
    else
        Type = Database.mimeTypeForFile(ExcludeBackslash(Path));
    TShellFileType Result{Type.comment(), Type.iconName(), Type.genericIconName()};
    if (Type.inherits(QStringLiteral("inode/directory")))
        Result.IconName = QStringLiteral("folder");
    return Result;
}
