/*
 * Checks the worker that reads a folder for the file list: it hands over entries in batches,
 * reports progress, messages and its end through handlers, and is deleted without the owner's help
 * when done. TLoad stands in for the list by recording those calls, and a test starts the worker
 * and spins the event loop until the QPointer in TLoad turns null. Nothing more can arrive after
 * that, so final results are compared then. The temporary folders are filled once and only read
 * afterwards.
 */
#include "base/TranslationStrings.h"
#include "browser/core/FileListViewFill_DefaultFolder.h"
#include "browser/core/FillListViewThread.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

Q_DECLARE_METATYPE(TFolderType)

namespace {

// Far more than the 2000 entries a batch may hold, so at least 10 batches come and a cancel after
// the first still has plenty to stop.
constexpr int BigFolderFiles = 20000;

// What a file list would see of one load.
struct TLoad {
    std::vector<QString> Names;
    std::vector<size_t> BatchSizes;
    QList<qint64> Progress;
    QStringList Messages;
    bool Terminated = false;
    TFolderType FolderType = ftFolder;
    bool VirtualEntries = false;
    QSet<QString> FolderNames;
    QPointer<TFillListViewThread> Thread;

    // Made suspended with the handlers of a list; the caller starts it.
    TFillListViewThread *Create(const QString &Folder, const QString &Mask = QStringLiteral("*.*"))
    {
        // The handlers capture this TLoad, so it must stay in place until the worker is gone. They
        // also take no lock, so they have to run in the test's thread.
        auto *Worker = new TFillListViewThread(Folder, QString(), Mask, true);
        Thread = Worker;
        Worker->OnAddEntries = [this](std::vector<TFillEntry> &&Batch) {
            BatchSizes.push_back(Batch.size());
            for (const TFillEntry &Entry : Batch)
                Names.push_back(Entry.Name);
        };
        Worker->OnProgress = [this](qint64 Count) { Progress << Count; };
        Worker->OnMessage = [this](const QString &Text, int) { Messages << Text; };
        Worker->OnTerminate = [this](TWorkerThread *Ended) {
            // The worker is deleted after it ends, so its results are copied out here.
            const auto *Fill = static_cast<TFillListViewThread *>(Ended);
            Terminated = true;
            FolderType = Fill->FolderType();
            VirtualEntries = Fill->VirtualEntries();
            FolderNames = Fill->FolderNames();
        };
        return Worker;
    }
};

} // namespace

class tst_FillListViewThread : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void entriesArriveInBatchesInOrder();
    void detachedThreadDeliversNothingMore_data();
    void terminatedFillStopsReading();
    void detachedThreadDeliversNothingMore();
    void locationWithoutEngine_data();
    void locationWithoutEngine();

private:
    QTemporaryDir FDir;
    QString FBig; // BigFolderFiles files and two folders, with its trailing "/"
};

void tst_FillListViewThread::initTestCase()
{
    QVERIFY(FDir.isValid());
    FBig = FDir.filePath("big") + QLatin1Char('/');
    QVERIFY(QDir().mkpath(FBig + "sub1") && QDir().mkpath(FBig + "sub2"));
    for (int I = 0; I < BigFolderFiles; ++I) {
        const int Fd = open(QFile::encodeName(FBig + QString::number(I)).constData(), O_WRONLY | O_CREAT, 0644);
        QVERIFY(Fd >= 0);
        close(Fd);
    }
    QVERIFY(QFile(FDir.filePath("a.zip")).open(QIODevice::WriteOnly));
    QVERIFY(QFile(FDir.filePath("b.rar")).open(QIODevice::WriteOnly));
    QVERIFY(QFile(FDir.filePath("c.7z")).open(QIODevice::WriteOnly));
}

void tst_FillListViewThread::entriesArriveInBatchesInOrder()
{
    std::vector<QString> Expected;
    // The same engine run directly gives the reference: the worker must deliver the same names in
    // the same order, wherever the batches are cut.
    TFileListViewFill_DefaultFolder Engine(FBig, true, QString(), "*.*");
    Engine.OnAddEntry = [&](const TFillEntry &Entry, bool &) { Expected.push_back(Entry.Name); };
    Engine.Fill();

    TLoad Load;
    Load.Create(FBig)->Start();
    QTRY_VERIFY_WITH_TIMEOUT(Load.Thread.isNull(), 60000);
    QVERIFY(Load.Terminated);
    QVERIFY(Load.Names == Expected);
    QVERIFY(Load.BatchSizes.size() >= size_t(Expected.size() / 2000));
    for (size_t Size : Load.BatchSizes)
        QVERIFY(Size >= 1 && Size <= 2000);
    // The default of -1 makes an empty progress list fail.
    QCOMPARE(Load.Progress.value(0, -1), qint64(0));
    QVERIFY(std::is_sorted(Load.Progress.cbegin(), Load.Progress.cend()));
    QVERIFY(Load.Messages.isEmpty());
    QCOMPARE(Load.FolderType, ftFolder);
    QVERIFY(!Load.VirtualEntries);
    QCOMPARE(Load.FolderNames, (QSet<QString>{"sub1", "sub2"}));
}

void tst_FillListViewThread::detachedThreadDeliversNothingMore_data()
{
    QTest::addColumn<QString>("When");
    QTest::newRow("inside the first progress call") << "progress";
    QTest::newRow("inside the first batch") << "batch";
    QTest::newRow("from outside after the first batch") << "outside";
}

void tst_FillListViewThread::detachedThreadDeliversNothingMore()
{
    QFETCH(QString, When);
    TLoad Load;
    TFillListViewThread *Thread = Load.Create(FBig);
    bool Detached = false;
    int AfterDetach = 0;
    // Detached is set first so that a call arriving during Detach() itself would count too.
    const auto Cancel = [&] {
        Detached = true;
        Thread->Detach();
        Thread->Terminate();
    };
    // Wrap the load's handlers: count what still arrives once the owner has let go.
    const auto Wrap = [&](auto &Handler, const QString &Name) {
        // Inner copies the old handler before the assignment replaces it. Name is copied as well,
        // since the temporary QString built from the literal is gone when the handler runs. The
        // call that cancels isn't counted: Detached is tested before Inner and set after it.
        Handler = [&, Name, Inner = Handler](auto &&...Args) {
            if (Detached)
                ++AfterDetach;
            Inner(std::forward<decltype(Args)>(Args)...);
            if (!Detached && When == Name)
                Cancel();
        };
    };
    Wrap(Thread->OnProgress, "progress");
    Wrap(Thread->OnAddEntries, "batch");
    Thread->Start();
    // No wrapped handler bears this name, so the cancel comes from the test once a batch is in.
    if (When == "outside") {
        QTRY_VERIFY(!Load.BatchSizes.empty());
        Cancel();
    }
    QTRY_VERIFY_WITH_TIMEOUT(Load.Thread.isNull(), 60000);
    // Proves the cancel point was reached; without it a count of 0 would mean nothing.
    QVERIFY(Detached);
    QCOMPARE(AfterDetach, 0);
    QVERIFY(!Load.Terminated);
}
// Terminated at its first hand-over, before the engine read anything: with a mask that hides
// every file it must still not read on to the folders.
void tst_FillListViewThread::terminatedFillStopsReading()
{
    TLoad Load;
    TFillListViewThread *Thread = Load.Create(FBig, QStringLiteral("*.none"));
    Thread->SetPaused(true); // a hand-over passes the pause gate: the worker parks at the first
    Thread->Start();
    QTRY_VERIFY(Thread->Parked());
    // Terminate comes while the worker is parked, so it is in force before the worker can go on.
    // Without Detach the end is still reported, and a read that went on would have put sub1 and
    // sub2 in FolderNames.
    Thread->Terminate();
    Thread->SetPaused(false);
    QTRY_VERIFY_WITH_TIMEOUT(Load.Thread.isNull(), 60000);
    QVERIFY(Load.Terminated);
    QVERIFY(Load.Names.empty());
    QVERIFY(Load.FolderNames.isEmpty());
}


void tst_FillListViewThread::locationWithoutEngine_data()
{
    QTest::addColumn<QString>("Folder");
    QTest::addColumn<TFolderType>("Type");
    QTest::addColumn<TStr>("Message");
    // The archive files hold no archive: their engines report them corrupt.
    QTest::newRow("ZIP root") << FDir.filePath("a.zip/") << ftZIP << TStr::FileListView_Zip_CorruptZipFile;
    QTest::newRow("ZIP inner folder") << FDir.filePath("a.zip/docs/") << ftZIP << TStr::FileListView_Zip_CorruptZipFile;
    QTest::newRow("RAR") << FDir.filePath("b.rar/") << ftRAR << TStr::FileListView_Rar_CorruptRarFile;
    QTest::newRow("7-Zip") << FDir.filePath("c.7z/") << ft7zip << TStr::FileListView_7Zip_Corrupt7zipFile;
    QTest::newRow("network") << "smb://" << ftNetwork << TStr::FolderInformationBar_Drive_NoInformationAvailable;
}

// A row must still end in the normal way, through OnTerminate, with exactly one message and no
// entry. VirtualEntries is true here, unlike for the real folder above.
void tst_FillListViewThread::locationWithoutEngine()
{
    QFETCH(QString, Folder);
    TLoad Load;
    Load.Create(Folder)->Start();
    QTRY_VERIFY(Load.Thread.isNull());
    QVERIFY(Load.Terminated);
    QVERIFY(Load.Names.empty());
    QFETCH(TStr, Message);
    QCOMPARE(Load.Messages, QStringList{Tr(Message)});
    QTEST(Load.FolderType, "Type");
    QVERIFY(Load.VirtualEntries);
    QVERIFY(Load.FolderNames.isEmpty());
}

// No widgets are used, so a QCoreApplication without a display is enough.
QTEST_GUILESS_MAIN(tst_FillListViewThread)
#include "tst_FillListViewThread.moc"
