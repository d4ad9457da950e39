#pragma once

#include <QByteArray>
#include <QString>

// Temporary files the program creates in users' folders (copies under way, archives being
// rewritten) carry one prefix, and each process records them, by exact path, in a journal of
// its own in the program's data folder (the folder that holds Logs/). A process that was
// killed leaves its journal behind; the next start removes exactly the files listed there,
// never anything found by its name alone.
//
// Record a path before the file is created, Forget it once it was renamed into place or
// removed. Any thread. Without a data folder (ProgramFolders() unset) nothing is recorded.
class TTempJournal
{
  public:
    // Path: absolute bytes (a relative one is taken from the working folder). False when the
    // journal could not be written.
    static bool Record(const QByteArray &Path);
    static void Forget(const QByteArray &Path);

    // At start-up, once: for every journal whose process no longer runs, removes the files it
    // still lists, then the journal. Returns the paths it removed.
    static QList<QByteArray> CleanUpAfterEndedProcesses();

    // The journals' folder, ending in "/"; empty when there is no data folder.
    static QString Folder();
};
