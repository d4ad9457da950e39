#include "StartupOptions.h"

#include "core/FileNameCodec.h"
#include "platform/ProgramFolders.h"

#include <QDir>

#include <cstdlib>
#include <unistd.h>

namespace {

TStartupOptions Current;

// A relative start folder would be read against whatever the working folder is when a list
// loads, and going up from "Documents/" would lead nowhere; so it is made absolute once, here.
QString AbsoluteFolder(const QString &Folder)
{
    if (Folder.isEmpty() || Folder.startsWith(QLatin1String("smb://"), Qt::CaseInsensitive))
        return Folder;
    QString Path = Folder;
    if (!Path.startsWith(QLatin1Char('/'))) {
        char *Here = getcwd(nullptr, 0); // its own bytes, which QDir::currentPath() may not keep
        if (!Here)
            return Folder;
        Path = DecodeFileName(Here) + QLatin1Char('/') + Path;
        free(Here);
    }
    return IncludeBackslash(QDir::cleanPath(Path));
}

} // namespace

TStartupOptions ParseCommandLine(const QStringList &Arguments)
{
    TStartupOptions Options;
    QStringList Words;
    for (const QString &Argument : Arguments) {
        if (Argument == QLatin1String("-|DEBUGMODE|"))
            Options.DebugMode = true;
        else if (Argument == QLatin1String("-|DEVELOPER|"))
            Options.DeveloperMode = true;
        else if (Argument.startsWith(QLatin1String("-|SCRIPT|=")))
            Options.Script = Argument.mid(10);
        else if (Argument != QLatin1String("-|NOINFO|"))
            Words << Argument;
    }
    Options.StartFolder = AbsoluteFolder(Words.join(QLatin1Char(' ')));
    return Options;
}

void SetStartupOptions(const TStartupOptions &Options)
{
    Current = Options;
}

const TStartupOptions &StartupOptions()
{
    return Current;
}
