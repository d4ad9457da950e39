// Lists one folder through a whole browser window on the offscreen platform: from
// SetCurrentFolder until the list is complete, sorted and painted. Prints the best wall time of
// several runs and the longest stretch the user-interface thread was busy meanwhile (the largest
// gap between the ticks of a 1 ms timer). Usage: bench_view <folder> [runs] [name|date|size]
#include "BusyStretch.h"
#include "base/Log.h"
#include "browser/core/FileList.h"
#include "browser/ui/FileListView_main.h"
#include "browser/ui/FileView_main.h"
#include "platform/TimeZone.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTextStream>
#include <QTimer>
#include <algorithm>

namespace {

// Ends Loop at the first paint of Viewport once Ready is set.
class TPaintWatch : public QObject
{
  public:
    TPaintWatch(QEventLoop &Loop, const bool &Ready)
        : FLoop(Loop)
        , FReady(Ready)
    {
    }

  protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() == QEvent::Paint && FReady)
            QTimer::singleShot(0, &FLoop, &QEventLoop::quit); // after this paint is done
        return QObject::eventFilter(Watched, Event);
    }

  private:
    QEventLoop &FLoop;
    const bool &FReady;
};

} // namespace

int main(int Argc, char **Argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    PinLocalTimeZone(); // as the program does
    QApplication App(Argc, Argv);
    const QStringList Arguments = App.arguments();
    if (Arguments.size() < 2) {
        QTextStream(stderr) << "usage: bench_view <folder> [runs] [name|date|size]\n";
        return 2;
    }
    const QString Folder = QDir(Arguments.at(1)).absolutePath() + QLatin1Char('/');
    const int Runs = Arguments.size() > 2 ? Arguments.at(2).toInt() : 3;
    const QString Sort = Arguments.size() > 3 ? Arguments.at(3) : QStringLiteral("name");
    const TFileSortType SortType = Sort == QLatin1String("date")   ? fsFileDate
                                   : Sort == QLatin1String("size") ? fsFileSize
                                                                   : fsFileName;
    TLog::Create(false);

    qint64 BestNs = std::numeric_limits<qint64>::max();
    qint64 WorstGapNs = 0;
    int Rows = 0;
    for (int Run = 0; Run < Runs; ++Run) {
        TFileView View(1);
        View.resize(1000, 700);
        View.show();
        TFileList *List = View.FileList()->List();
        List->SetSortType(SortType);
        QEventLoop Loop;
        bool Ready = false;
        TPaintWatch Watch(Loop, Ready);
        View.FileList()->CurrentView()->viewport()->installEventFilter(&Watch);
        QObject::connect(List, &TFileList::FolderLoadDone, [&] {
            Ready = true;
            View.FileList()->CurrentView()->viewport()->update();
        });
        App.processEvents();
        TBusyStretch Busy;
        Busy.Start();
        QElapsedTimer Clock;
        Clock.start();
        List->SetCurrentFolder(Folder);
        Loop.exec();
        BestNs = std::min(BestNs, Clock.nsecsElapsed());
        WorstGapNs = std::max(WorstGapNs, Busy.LongestNs());
        Rows = List->Model()->rowCount();
        List->CancelFillIconThread();
    }
    QTextStream(stdout) << "entries " << Rows << " best_ms " << BestNs / 1e6 << " longest_ui_stretch_ms "
                        << WorstGapNs / 1e6 << "\n";
    TLog::Shutdown(QDir::temp().filePath(QStringLiteral("bench_view-log.txt")));
    return 0;
}
