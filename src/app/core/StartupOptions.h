#pragma once

#include <QString>
#include <QStringList>

// What the command line says. Set once at start-up, read everywhere.
struct TStartupOptions {
    bool DebugMode = false;     // "-|DEBUGMODE|"
    bool DeveloperMode = false; // "-|DEVELOPER|"
    QString Script;             // "-|SCRIPT|=<file>": a console script run once the lists have loaded
    QString StartFolder;        // every other word, joined with blanks; made absolute and clean, with "/" at the end
};

// Arguments without the program name. "-|NOINFO|" is accepted and ignored.
TStartupOptions ParseCommandLine(const QStringList &Arguments);

void SetStartupOptions(const TStartupOptions &Options);
const TStartupOptions &StartupOptions();
