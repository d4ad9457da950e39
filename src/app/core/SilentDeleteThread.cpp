#include "SilentDeleteThread.h"

#include "platform/TempFolder.h"

#include <QEventLoop>
#include <QTimer>

TSilentDeleteThread::TSilentDeleteThread(const QString &Folder, QObject *Owner)
    : TWorkerThread(Owner)
    , FFolder(Folder)
{
    SetThreadPriority(tpLower);
}

void TSilentDeleteThread::Execute()
{
    RemoveTree(FFolder);
}

void TSilentDeleteThread::StartSilentDelete(const QString &Folder)
{
    if (Folder.isEmpty())
        return;
    (new TSilentDeleteThread(Folder))->Start();
}

bool TSilentDeleteThread::SilentDeleteAndWait(const QString &Folder, std::chrono::milliseconds Limit)
{
    if (Folder.isEmpty())
        return true;
    auto *Worker = new TSilentDeleteThread(Folder);
    QEventLoop Loop;
    bool Ended = false;
    // The thread's end, not OnTerminate: a detach on the way (a second TerminateAll) drops that.
    QObject::connect(Worker, &QThread::finished, &Loop, [&] {
        Ended = true;
        Loop.quit();
    });
    QTimer::singleShot(Limit, &Loop, &QEventLoop::quit);
    Worker->Start();
    Loop.exec(QEventLoop::ExcludeUserInputEvents);
    return Ended;
}
