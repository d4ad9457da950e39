/*
 * Unpacks an archive on a worker thread and then has one of its files opened. Execute runs the
 * steps in order and stops at the first that fails; single failed entries are only logged, through
 * a callback given to ExtractArchive. Opening comes last and is queued.
 */
#include "ZipExtractAndExecuteThread.h"

#include "ExecuteThread.h"
#include "archives/core/ArchiveExtract.h"
#include "base/Log.h"
#include "base/TranslationStrings.h"
#include "core/FileNameCodec.h"
#include "helper_functions.h"
#include "platform/ProgramFolders.h"

#include <sys/stat.h>

TZIPExtractAndExecuteThread::TZIPExtractAndExecuteThread(const QString &ZipFile, const QString &TargetFolder,
                                                         const QString &FileToOpen, const QString &Program,
                                                         QObject *Owner)
    : TWorkerThread(Owner)
    , FZipFile(ZipFile)
    , FTargetFolder(TargetFolder)
    , FFileToOpen(FileToOpen)
    , FProgram(Program)
{
}

void TZIPExtractAndExecuteThread::Execute()
{
    struct stat St;
    // Checked before the target folder is made, so a missing archive leaves no new folder behind.
    if (::stat(EncodeFileName(FZipFile).constData(), &St) != 0 || !S_ISREG(St.st_mode))
        return;
    const QString Target = IncludeBackslash(FTargetFolder);
    if (!CreateFolderPath(Target))
        return;
    TExtractJob Job;
    Job.Archive = FZipFile;
    Job.TargetFolder = Target;
    // Target is captured by reference, so Job must not be used after Execute returns.
    Job.OnFailed = [this, &Target](const QString &Entry, TExtractFailure Failure) {
        const QString Text = ReplacePlaceholders(Tr(TStr::FileListView_Zip_Decompress_Error),
                                                 {QStringLiteral("%SOURCEFILENAME%"), QStringLiteral("%DESTFILENAME%")},
                                                 {VisibleName(Entry), VisibleName(Target)}) +
                             QStringLiteral(": ") + ExtractFailureText(Failure);
        Synchronize([Text] { Log(Text, lkError, 1000); });
    };
    Job.Continue = [this] { return !Terminated(); };
    if (!ExtractArchive(Job)) {
        const QString Text = Tr(TStr::FileListView_Zip_CorruptZipFile) + QStringLiteral(": ") + FZipFile;
        Synchronize([Text] { Log(Text, lkError, 1000); });
        return;
    }
    const QString File = Target + FFileToOpen;
    // With an empty FFileToOpen, File would be the target folder itself, which exists and would be
    // opened.
    if (Terminated() || FFileToOpen.isEmpty() || !PathExists(File))
        return;
    // Through the hand-over: an owner that detached (or a program that exits) opens nothing.
    const QString Program = FProgram;
    // The call may run after Execute has returned, so it holds copies and does not touch the
    // thread object.
    Queue([File, Target, Program] {
        if (Program.isEmpty())
            StartShellExecute(File, QString(), Target, 5);
        else
            StartShellExecute(Program, QuoteArgument(File), ExcludeBackslash(Target), 5);
    });
}
