#include "StartupOptions.h"

namespace {
TStartupOptions Current;
}

TStartupOptions ParseCommandLine(const QStringList &Arguments)
{
    TStartupOptions Options;
    QStringList Words;
    for (const QString &Argument : Arguments) {
        if (Argument == QLatin1String("-|DEBUGMODE|"))
            Options.DebugMode = true;
        else if (Argument == QLatin1String("-|DEVELOPER|"))
            Options.DeveloperMode = true;
        else if (Argument != QLatin1String("-|NOINFO|"))
            Words << Argument;
    }
    Options.StartFolder = Words.join(QLatin1Char(' '));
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
