#include "SilentDeleteThread.h"

#include "platform/TempFolder.h"

#include <QEventLoop>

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

void TSilentDeleteThread::SilentDeleteAndWait(const QString &Folder)
{
    if (Folder.isEmpty())
        return;
    auto *Worker = new TSilentDeleteThread(Folder);
    QEventLoop Loop;
    Worker->OnTerminate = [&Loop](TWorkerThread *) { Loop.quit(); };
    Worker->Start();
    Loop.exec();
}
