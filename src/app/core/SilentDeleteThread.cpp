/*
 * Cleans a list of paths and hands it to a delete job on its own thread, either without waiting or
 * with a local event loop that ends with the job or at the time limit.
 */
#include "SilentDeleteThread.h"

#include "fileops/core/Copy_thread.h"

#include <QEventLoop>
#include <QTimer>

namespace {

TFileCopyThread *NewJob(QStringList Paths)
{
    Paths.removeAll(QString());
    if (Paths.isEmpty())
        return nullptr;
    // "/a//" becomes "/a"; the size check keeps "/" from becoming empty.
    for (QString &Path : Paths)
        while (Path.size() > 1 && Path.endsWith(QLatin1Char('/')))
            Path.chop(1);
    return TFileCopyThread::NewSilentDelete(Paths);
}

} // namespace

void StartSilentDelete(const QStringList &Paths)
{
    if (TFileCopyThread *Job = NewJob(Paths))
        Job->Start();
}

bool SilentDeleteAndWait(const QStringList &Paths, std::chrono::milliseconds Limit)
{
    TFileCopyThread *Job = NewJob(Paths);
    if (!Job)
        return true;
    // Connected before Start, so a quick end is not missed.
    QEventLoop Loop;
    bool Ended = false;
    // The thread's end, not OnTerminate: a detach on the way (a second TerminateAll) drops that.
    QObject::connect(Job, &QThread::finished, &Loop, [&] {
        Ended = true;
        Loop.quit();
    });
    QTimer::singleShot(Limit, &Loop, &QEventLoop::quit);
    Job->Start();
    Loop.exec(QEventLoop::ExcludeUserInputEvents);
    // False means the limit came first; the job is not stopped here.
    return Ended;
}
