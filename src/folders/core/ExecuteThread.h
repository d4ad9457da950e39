#pragma once

#include "core/WorkerThread.h"

#include <QString>
#include <QStringList>

// Results of opening a file, in the shell's numbering: above 32 is success; 0, 2, 3, 5, 8, 11,
// 26 to 32 name a failure; a negative value is a system error number (negated) that has no
// number of its own.
enum TShellResult : int {
    seOutOfResources = 0,
    seFileNotFound = 2,
    sePathNotFound = 3,
    seAccessDenied = 5,
    seOutOfMemory = 8,
    seBadFormat = 11,
    seSharingViolation = 26,
    seNoAssociation = 31,
    seSuccess = 33,
};

// Logs "MainForm:ShellExecute:Executing <file> - <parameters> - <folder> - <show command>" and
// opens File on a TExecuteThread; returns 32 at once. Callable from any thread: the worker is
// made on the user-interface thread. The show command is only logged.
int StartShellExecute(const QString &File, const QString &Parameters, const QString &Folder, int ShowCommand);

// Opens File and waits only for the start: a URL ("scheme://...") or a document goes to its
// default application through GIO; an executable (a regular file with an x bit that starts with
// an ELF header or "#!") is started detached, with Parameters split into arguments by
// QProcess::splitCommand and never through a shell. A name without "/" opens the document of
// that name in Folder (the working folder when Folder is empty); any other bare name runs the
// program of that name on PATH, never one in Folder. Folder, when given, must exist and is the
// working folder of a started program.
// Paths and arguments reach the system as their own bytes (EncodeFileName).
int ShellOpen(const QString &File, const QString &Parameters, const QString &Folder);

// Starts Program with exactly these Arguments in Folder (the working folder when empty) and waits
// only for the start: no shell and no splitting, each argument reaches the program as its own
// bytes. A Program without "/" is looked up on PATH only.
int RunProgram(const QString &Program, const QStringList &Arguments, const QString &Folder);

// The desktop's terminal program: x-terminal-emulator, else the first of the common terminal
// programs found on PATH; empty when none is installed.
QString TerminalProgram();

// The log text of a failed start: the code's language string, two blanks and "File name: "
// with File (its control characters shown visibly).
QString ShellExecuteErrorText(int Code, const QString &File);

// Wraps one argument in double quotes so that QProcess::splitCommand gives it back whole.
QString QuoteArgument(const QString &Argument);

// Runs ShellOpen once, or RunProgram when made with an argument list; a failure goes to the log
// (kind 1, importance 1000) through Synchronize.
class TExecuteThread : public TWorkerThread
{
    Q_OBJECT
public:
    TExecuteThread(const QString &File, const QString &Folder, const QString &Parameters, QObject *Owner = nullptr);
    TExecuteThread(const QString &Program, const QStringList &Arguments, const QString &Folder,
                   QObject *Owner = nullptr);

protected:
    void Execute() override;

private:
    // Set at construction, read by the worker.
    const QString FFile;
    const QString FFolder;
    const QString FParameters;
    const QStringList FArguments;
    const bool FArgumentList = false;
};
