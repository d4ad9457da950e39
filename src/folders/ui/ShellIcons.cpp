#include "ShellIcons.h"

#include "folders/core/ShellFileType.h"

#include <QFileIconProvider>
#include <QStandardPaths>

void EnsureIconTheme()
{
    static const bool Done = [] {
        // Without a desktop, Qt may search no system icon folder at all.
        QStringList Paths = QIcon::themeSearchPaths();
        for (const QString &Folder : QStandardPaths::locateAll(
                 QStandardPaths::GenericDataLocation, QStringLiteral("icons"), QStandardPaths::LocateDirectory))
            if (!Paths.contains(Folder))
                Paths << Folder;
        QIcon::setThemeSearchPaths(Paths);
        // "hicolor" is the base every theme inherits, not a theme a desktop chose.
        if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
            QIcon::setThemeName(QStringLiteral("Adwaita"));
        return true;
    }();
    Q_UNUSED(Done)
}

TShellIconAndType GetShellIconAndType(const QString &Path, bool ByExtension, bool IsFolder)
{
    EnsureIconTheme();
    const TShellFileType Type = GetShellFileType(Path, ByExtension, IsFolder);
    QIcon Icon = QIcon::fromTheme(Type.IconName);
    if (Icon.isNull())
        Icon = QIcon::fromTheme(Type.GenericIconName);
    if (Icon.isNull())
        Icon = QFileIconProvider().icon(IsFolder ? QFileIconProvider::Folder : QFileIconProvider::File);
    return {Icon, Type.TypeName};
}
