#pragma once

#include "core/WorkerThread.h"

#include <QString>

#include <functional>

// Unpacks every entry of a ZIP archive, in archive order, below TargetFolder (which must exist),
// creating folders as needed and replacing existing files only once an entry's data is complete.
// Nothing is ever written outside TargetFolder: an entry with an absolute name or a ".."
// component, or whose place resolves outside the folder through a link already there, is
// refused and reported through OnFailed like an entry that cannot be read or written.
// Continue is asked before each entry. Returns false when the archive cannot be opened.
bool ExtractZipArchive(const QString &ZipFile, const QString &TargetFolder,
    const std::function<void(const QString &Entry)> &OnFailed, const std::function<bool()> &Continue = {});

// Unpacks a ZIP archive into a folder and then opens one of its files: with Program, Program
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
