// Lists one folder through a file list, the way a window does: from SetCurrentFolder until the
// list is complete and sorted. Prints the best wall time of several runs and the longest stretch
// the user-interface thread was busy meanwhile (measured as the largest gap between the ticks of
// a 1 ms timer).
#include "BusyStretch.h"
#include "base/Log.h"
#include "browser/core/FileList.h"
#include "platform/TimeZone.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QTextStream>

#include <algorithm>

int main(int Argc, char **Argv)
{
    PinLocalTimeZone(); // as the program does
    QCoreApplication App(Argc, Argv);
    const QStringList Arguments = App.arguments();
    if (Arguments.size() < 2) {
        QTextStream(stderr) << "usage: bench_listing <folder> [runs]\n";
        return 2;
    }
    const QString Folder = Arguments.at(1);
    const int Runs = Arguments.size() > 2 ? Arguments.at(2).toInt() : 3;
    TLog::Create(false);

    qint64 BestNs = std::numeric_limits<qint64>::max();
    qint64 WorstGapNs = 0;
    int Rows = 0;
    for (int Run = 0; Run < Runs; ++Run) {
        TFileList List(1);
        QEventLoop Loop;
        QObject::connect(&List, &TFileList::FolderLoadDone, &Loop, &QEventLoop::quit);
        TBusyStretch Busy;
        Busy.Start();
        QElapsedTimer Clock;
        Clock.start();
        List.SetCurrentFolder(Folder);
        Loop.exec();
        BestNs = std::min(BestNs, Clock.nsecsElapsed());
        WorstGapNs = std::max(WorstGapNs, Busy.LongestNs());
        Rows = List.Model()->rowCount();
        List.CancelFillIconThread();
    }
    QTextStream(stdout) << "entries " << Rows << " best_ms " << BestNs / 1e6 << " longest_ui_stretch_ms "
                        << WorstGapNs / 1e6 << "\n";
    TLog::Shutdown(QDir::temp().filePath(QStringLiteral("bench_listing-log.txt")));
    return 0;
}
