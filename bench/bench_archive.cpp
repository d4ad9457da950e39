// Lists an archive the way a window does: a file list enters the archive's top level (a first
// fill, which reads the archive's directory) and then one of its sub-folders (a second fill on the
// open archive, which reuses the directory read before). Each is timed from SetCurrentFolder until
// the list is complete and sorted; every run starts with the archive's kept directory dropped.
// Prints the best times of several runs, the rows of the top level and the longest stretch the
// user-interface thread was busy meanwhile.
#include "BusyStretch.h"
#include "archives/core/ArchiveListing.h"
#include "base/Log.h"
#include "browser/core/FileList.h"
#include "platform/TimeZone.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <limits>

namespace {

// The wall time in ns of one load of Folder into List.
qint64 Load(TFileList &List, const QString &Folder)
{
    QEventLoop Loop;
    const auto Done = QObject::connect(&List, &TFileList::FolderLoadDone, &Loop, &QEventLoop::quit);
    QElapsedTimer Clock;
    Clock.start();
    List.SetCurrentFolder(Folder);
    Loop.exec();
    const qint64 Ns = Clock.nsecsElapsed();
    QObject::disconnect(Done);
    return Ns;
}

} // namespace

int main(int Argc, char **Argv)
{
    PinLocalTimeZone(); // as the program does
    QCoreApplication App(Argc, Argv);
    const QStringList Arguments = App.arguments();
    if (Arguments.size() < 2) {
        QTextStream(stderr) << "usage: bench_archive <archive> [sub-folder] [runs]\n";
        return 2;
    }
    const QString Archive = QFileInfo(Arguments.at(1)).absoluteFilePath();
    const QString SubFolder = Arguments.size() > 2 ? Arguments.at(2) : QString();
    const int Runs = Arguments.size() > 3 ? Arguments.at(3).toInt() : 3;
    TLog::Create(false);

    qint64 BestFirstNs = std::numeric_limits<qint64>::max();
    qint64 BestSecondNs = std::numeric_limits<qint64>::max();
    qint64 WorstGapNs = 0;
    int Rows = 0;
    int SubRows = 0;
    for (int Run = 0; Run < Runs; ++Run) {
        ForgetArchiveListing(Archive);
        TFileList List(1);
        TBusyStretch Busy;
        Busy.Start();
        BestFirstNs = std::min(BestFirstNs, Load(List, Archive));
        Rows = List.Model()->rowCount();
        if (!SubFolder.isEmpty()) {
            BestSecondNs = std::min(BestSecondNs, Load(List, Archive + QLatin1Char('/') + SubFolder));
            SubRows = List.Model()->rowCount();
        }
        WorstGapNs = std::max(WorstGapNs, Busy.LongestNs());
        List.CancelFillIconThread();
    }
    QTextStream Out(stdout);
    Out << "entries " << Rows << " first_ms " << BestFirstNs / 1e6;
    if (!SubFolder.isEmpty())
        Out << " sub_entries " << SubRows << " second_ms " << BestSecondNs / 1e6;
    Out << " longest_ui_stretch_ms " << WorstGapNs / 1e6 << "\n";
    TLog::Shutdown(QDir::temp().filePath(QStringLiteral("bench_archive-log.txt")));
    return 0;
}
