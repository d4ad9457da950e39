#pragma once

#include "core/WorkerThread.h"

#include <QString>

// Unpacks a ZIP archive into a folder (ExtractArchive: nothing is written outside it) and then opens one of its files: with Program, Program
// gets the file's path as its quoted parameter and the folder as working folder; without, the
// file itself is opened (both through StartShellExecute, handed over with Queue, so nothing is
// opened after a Detach). A missing archive, or a folder that cannot be made, ends the worker
// without a word; failed entries and an unreadable archive are logged (kind 1, importance 1000)
// through Synchronize.
class TZIPExtractAndExecuteThread : public TWorkerThread
{
    Q_OBJECT
public:
    TZIPExtractAndExecuteThread(const QString &ZipFile, const QString &TargetFolder, const QString &FileToOpen,
        const QString &Program, QObject *Owner = nullptr);

protected:
    void Execute() override;

private:
    // Set at construction, read by the worker.
    const QString FZipFile;
    const QString FTargetFolder;
    const QString FFileToOpen;
    const QString FProgram;
};
