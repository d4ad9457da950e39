// Live lists, the way a window keeps them current:
//   bench_live burst <empty folder> <files>: a watched list while another process creates the
//     files in one burst; prints how long after the burst's end the list showed them all, how
//     many refreshes that took and the longest stretch the user-interface thread was busy.
//   bench_live sizes <folder> [runs]: counts every sub-folder of the folder as the list does with
//     folder sizes on; prints the best wall time and the entries counted.
#include "base/Log.h"
#include "browser/core/CalcListViewFolderSize.h"
#include "browser/core/FileList.h"
#include "platform/TimeZone.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTextStream>
#include <QTimer>

#include <algorithm>

namespace {

// The longest gap between the ticks of a 1 ms timer: how long the thread was busy at a stretch.
class TStretchMeter
{
  public:
    TStretchMeter()
    {
        QObject::connect(&FTick, &QTimer::timeout, [this] {
            Longest = std::max(Longest, FGap.nsecsElapsed());
            FGap.restart();
        });
        FGap.start();
        FTick.start(1);
    }
    qint64 Longest = 0;

  private:
    QTimer FTick;
    QElapsedTimer FGap;
};

int Burst(const QString &Folder, int Files)
{
    TFileList List(1);
    QEventLoop Loaded;
    QObject::connect(&List, &TFileList::FolderLoadDone, &Loaded, &QEventLoop::quit);
    List.SetCurrentFolder(Folder);
    Loaded.exec();
    while (!List.Watching())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    TStretchMeter Meter;
    int Refreshes = 0;
    bool WasRefreshing = false;
    QElapsedTimer SinceBurstEnd;
    QProcess Maker; // another process, as a copy or a download would be
    QEventLoop Wait;
    QTimer Poll;
    QObject::connect(&Poll, &QTimer::timeout, [&] {
        if (List.Refreshing() && !WasRefreshing)
            ++Refreshes;
        WasRefreshing = List.Refreshing();
        if (SinceBurstEnd.isValid() && List.Model()->rowCount() == Files && !List.Refreshing())
            Wait.quit();
        if (SinceBurstEnd.isValid() && SinceBurstEnd.hasExpired(30000))
            Wait.quit();
    });
    QObject::connect(&Maker, &QProcess::finished, [&] { SinceBurstEnd.start(); });
    Poll.start(1);
    Maker.start(QStringLiteral("sh"),
                {QStringLiteral("-c"),
                 QStringLiteral("cd \"$1\" && seq -f 'burst-%06g.dat' 0 $(($2 - 1)) | xargs touch"),
                 QStringLiteral("sh"), Folder, QString::number(Files)});
    Wait.exec();
    QTextStream(stdout) << "shown " << List.Model()->rowCount() << " after_burst_ms " << SinceBurstEnd.elapsed()
                        << " refreshes " << Refreshes << " longest_ui_stretch_ms " << Meter.Longest / 1e6 << "\n";
    return List.Model()->rowCount() == Files ? 0 : 1;
}

int Sizes(const QString &Folder, int Runs)
{
    std::vector<TFolderSizeRecord> Records;
    for (const QString &Name : QDir(Folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        Records.push_back({quint64(Records.size()), Name});
    qint64 BestNs = std::numeric_limits<qint64>::max(), Files = 0;
    for (int Run = 0; Run < Runs; ++Run) {
        QObject Owner;
        auto *Thread = new TCalcListViewFolderSize(QDir(Folder).absolutePath() + '/', Records, &Owner);
        qint64 Sum = 0;
        Thread->OnShow = [&](const TFolderSizeRecord &Record) {
            if (Record.State == TFolderSizeRecord::fsDone)
                Sum += Record.Files + Record.Folders;
        };
        QEventLoop Wait;
        Thread->OnTerminate = [&](TWorkerThread *) { Wait.quit(); };
        QElapsedTimer Clock;
        Clock.start();
        Thread->Start();
        Wait.exec();
        BestNs = std::min(BestNs, Clock.nsecsElapsed());
        Files = Sum;
    }
    QTextStream(stdout) << "best_ms " << BestNs / 1e6 << " entries " << Files << "\n";
    return 0;
}

} // namespace

int main(int Argc, char **Argv)
{
    PinLocalTimeZone();
    QCoreApplication App(Argc, Argv);
    const QStringList Arguments = App.arguments();
    if (Arguments.size() < 3 ||
        (Arguments.at(1) != QLatin1String("burst") && Arguments.at(1) != QLatin1String("sizes"))) {
        QTextStream(stderr) << "usage: bench_live burst <empty folder> <files> | sizes <folder> [runs]\n";
        return 2;
    }
    TLog::Create(false);
    const int Number = Arguments.size() > 3 ? Arguments.at(3).toInt() : 3;
    const int Result =
        Arguments.at(1) == QLatin1String("burst") ? Burst(Arguments.at(2), Number) : Sizes(Arguments.at(2), Number);
    TLog::Shutdown(QDir::temp().filePath(QStringLiteral("bench_live-log.txt")));
    return Result;
}
