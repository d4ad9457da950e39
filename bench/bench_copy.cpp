// bench_copy <copy|move|delete> <target folder or -> <path>...: runs one copy engine job the way the
// progress window does (events handled on this thread, numbers only stored) and prints
// "<files done> <milliseconds>".
#include "fileops/core/Copy_thread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

int main(int Argc, char **Argv)
{
    QCoreApplication App(Argc, Argv);
    const QStringList Args = App.arguments();
    if (Args.size() < 4) {
        QTextStream(stderr) << "usage: bench_copy <copy|move|delete> <target|-> <path>...\n";
        return 2;
    }
    auto *Job = new TFileCopyThread(8124, false);
    Job->Kind = Args[1] == QLatin1String("delete") ? ckDelete : Args[1] == QLatin1String("move") ? ckMove : ckCopy;
    Job->AskBeforeDelete = false;
    Job->Target = Args[2];
    Job->List = Args.mid(3);
    qint64 Seen = 0; // what a window would copy out of the events
    Job->OnCopyProgress = [&](TFileCopyThread *, const QString &, const QString &, qint64 Pos, qint64) { Seen = Pos; };
    Job->OnCurrentFileChanged = [&](TFileCopyThread *, const QString &File) { Seen += File.size(); };
    Job->OnFileDone = [&](TFileCopyThread *Sender, const QString &) { Seen = Sender->FilesDone; };
    Job->OnCopyError = [](TFileCopyThread *, const QString &Text) { QTextStream(stderr) << Text << '\n'; };
    qint64 Files = 0;
    Job->OnTerminate = [&](TWorkerThread *) {
        Files = Job->FilesDone;
        App.quit();
    };
    QElapsedTimer Clock;
    Clock.start();
    Job->Start();
    App.exec();
    QTextStream(stdout) << Files << ' ' << Clock.elapsed() << '\n';
    return 0;
}
