/*
 * Counts the bytes, files and sub folders below a folder on a worker thread, and checks the worker
 * both alone and as used by a file list. Count() starts a worker directly and runs the event loop
 * until it ends; the list cases switch counting on with SetCalcSubFolderSize() and follow it with
 * CountingFolderSizes(). initTestCase() builds one tree whose known file sizes give the expected
 * numbers, so cases must not change it. The last two cases need their calls to follow each other
 * without a turn of the event loop, as the worker could otherwise finish first.
 */
#include "../Unprivileged.h"
#include "FileListTests.h"

#include "base/Log.h"
#include "base/TranslationStrings.h"
#include "browser/core/CalcListViewFolderSize.h"
#include "browser/core/FileList.h"
#include "browser/core/FileListModel.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

// The target is stored as given. A relative one is resolved from the folder that holds the link,
// hence "../plain/a" for a link inside links/.
void MakeLink(const QString &Target, const QString &Link)
{
    QCOMPARE(symlink(Target.toUtf8().constData(), Link.toUtf8().constData()), 0);
}

// Counts Names below Folder on a worker; the records once it ends.
std::vector<TFolderSizeRecord> Count(const QString &Folder, const QStringList &Names)
{
    std::vector<TFolderSizeRecord> Records;
    // The key is the record's index, which lets OnShow put each result back in its place.
    for (const QString &Name : Names)
        Records.push_back({quint64(Records.size()), Name});
    QObject Owner;
    auto *Thread = new TCalcListViewFolderSize(Folder, Records, &Owner);
    bool Ended = false;
    Thread->OnShow = [&](const TFolderSizeRecord &Record) { Records[Record.Key] = Record; };
    Thread->OnTerminate = [&](TWorkerThread *) { Ended = true; };
    Thread->Start();
    // When the time runs out, the records go back as they stand, and the caller's comparisons fail
    // instead of the test hanging.
    QDeadlineTimer Deadline(20000);
    while (!Ended && !Deadline.hasExpired())
        QTest::qWait(10);
    return Records;
}

// The text as the view would draw it, which is a waiting text while the folder is being counted.
QString SizeText(const TFileList &List, int Row)
{
    return List.Model()->data(List.Model()->index(Row, TFileListModel::colSize), Qt::DisplayRole).toString();
}

} // namespace

class tst_CalcListViewFolderSize : public QObject
{
    Q_OBJECT
  private slots:
    void initTestCase();
    void counts_data();
    void counts();
    void unreadableSubFolderCountsWhatItCan();
    void listShowsCountsAndResorts();
    void switchedOffMidCountLeavesNoWaiting();
    void newLoadStopsTheCount();

  private:
    QTemporaryDir FDir;
    QString FTree;
};

void tst_CalcListViewFolderSize::initTestCase()
{
    // Size texts such as "2 KB" would otherwise follow the locale of the environment.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TLog::Create(false);
    // tree/
    //   plain/      a (10), .hidden (5), deep/b (2000), deep/deeper/
    //   links/      up -> ..  (a loop), outside -> /usr (a folder elsewhere), file -> plain/a
    //   empty/
    //   linked -> plain          (the folder item itself is a link)
    FTree = FDir.filePath("tree/");
    QVERIFY(QDir().mkpath(FTree + "plain/deep/deeper"));
    QVERIFY(QDir().mkpath(FTree + "links"));
    QVERIFY(QDir().mkpath(FTree + "empty"));
    MakeFile(FTree + "plain/a", 10);
    MakeFile(FTree + "plain/.hidden", 5);
    MakeFile(FTree + "plain/deep/b", 2000);
    MakeLink("..", FTree + "links/up");
    MakeLink("/usr", FTree + "links/outside");
    MakeLink("../plain/a", FTree + "links/file");
    MakeLink("plain", FTree + "linked");
}

void tst_CalcListViewFolderSize::counts_data()
{
    QTest::addColumn<QString>("Name");
    QTest::addColumn<qint64>("Size");
    QTest::addColumn<qint64>("Files");
    QTest::addColumn<qint64>("Folders");
    // 10 + 5 + 2000 bytes. The two folders are deep and deep/deeper; plain itself is not counted.
    QTest::newRow("all levels, hidden entries too") << "plain" << qint64(2015) << qint64(3) << qint64(2);
    // Links are files of their own size (the length of the target), never followed.
    QTest::newRow("links never followed") << "links" << qint64(2 + 4 + 10) << qint64(3) << qint64(0);
    QTest::newRow("empty") << "empty" << qint64(0) << qint64(0) << qint64(0);
    // Asked for directly, the link does not count as a file either, unlike the links found inside
    // links/.
    QTest::newRow("a link to a folder is not entered") << "linked" << qint64(0) << qint64(0) << qint64(0);
    // A missing folder is no error: counts() expects the state fsDone for this row too.
    QTest::newRow("missing") << "missing" << qint64(0) << qint64(0) << qint64(0);
}

void tst_CalcListViewFolderSize::counts()
{
    QFETCH(QString, Name);
    const std::vector<TFolderSizeRecord> Records = Count(FTree, {Name});
    QCOMPARE(Records[0].State, TFolderSizeRecord::fsDone);
    QTEST(Records[0].Size, "Size");
    QTEST(Records[0].Files, "Files");
    QTEST(Records[0].Folders, "Folders");
}

void tst_CalcListViewFolderSize::unreadableSubFolderCountsWhatItCan()
{
    // Root reads every folder: the case runs again as an unprivileged user.
    if (!RunsUnprivileged()) {
        OV_RERUN_UNPRIVILEGED(tst_CalcListViewFolderSize, unreadableSubFolderCountsWhatItCan);
        return;
    }
    const QString Folder = FDir.filePath("locked/");
    QVERIFY(QDir().mkpath(Folder + "top/closed"));
    MakeFile(Folder + "top/open", 7);
    // Has to be written before the permissions are taken away, since the closed folder accepts no
    // new file.
    MakeFile(Folder + "top/closed/hidden-away", 1000);
    QVERIFY(QFile::setPermissions(Folder + "top/closed", QFile::Permissions()));
    const std::vector<TFolderSizeRecord> Records = Count(Folder, {"top"});
    // Given back before the first comparison: a failing one returns at once, and the temporary
    // folder could then not be removed.
    QFile::setPermissions(Folder + "top/closed", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The 7 bytes of "open" alone. The closed folder is still counted as a folder, because its
    // parent can be read, but its 1000 bytes are out of reach.
    QCOMPARE(Records[0].Size, 7);
    QCOMPARE(Records[0].Files, 1);
    QCOMPARE(Records[0].Folders, 1);
}

void tst_CalcListViewFolderSize::listShowsCountsAndResorts()
{
    TFileList List(1);
    List.SetSortType(fsFileSize);
    List.SetCalcSubFolderSize(true);
    QSignalSpy Done(&List, &TFileList::FolderLoadDone);
    List.SetCurrentFolder(FTree);
    QVERIFY(Done.wait(5000));
    // The load is done before the count is, and the order by size is final only after the count.
    QTRY_VERIFY(!List.CountingFolderSizes());
    // Largest first: plain (2015 bytes), links (16), then the empty ones.
    QCOMPARE(List.Model()->Item(0).Data.Name, QStringLiteral("plain"));
    QCOMPARE(List.Model()->Item(1).Data.Name, QStringLiteral("links"));
    const QModelIndex Files = List.Model()->index(0, TFileListModel::colFiles);
    QCOMPARE(List.Model()->data(Files, Qt::DisplayRole).toString(), QStringLiteral("3"));
    QCOMPARE(List.Model()->data(Files.siblingAtColumn(TFileListModel::colSubFolders), Qt::DisplayRole).toString(),
             QStringLiteral("2"));
    // 2015 / 1024 is about 1.97, shown rounded.
    QCOMPARE(SizeText(List, 0), QStringLiteral("2 KB"));
    // The tree has no files of its own at the top, so its size is just what was counted below
    // plain and links.
    QCOMPARE(List.CurrentFolderSize(), 2015 + 16);
}

void tst_CalcListViewFolderSize::switchedOffMidCountLeavesNoWaiting()
{
    TFileList List(1);
    QSignalSpy Done(&List, &TFileList::FolderLoadDone);
    List.SetCurrentFolder(FTree);
    QVERIFY(Done.wait(5000));
    // On and off in one turn of the event loop: the worker cannot have shown a single folder.
    List.SetCalcSubFolderSize(true);
    QVERIFY(List.CountingFolderSizes());
    // The waiting text shows as soon as counting is switched on, before any result.
    QCOMPARE(SizeText(List, 0), Tr(TStr::FileListView_Size_FolderSizeCalculating));
    List.SetCalcSubFolderSize(false);
    QVERIFY(!List.CountingFolderSizes());
    QTest::qWait(300); // nothing of the cancelled worker arrives later
    for (int Row = 0; Row < List.Model()->rowCount(); ++Row) {
        // Neither the waiting text nor a partial count may be left.
        QCOMPARE(SizeText(List, Row), QStringLiteral("0 KB"));
        QCOMPARE(List.Model()->Item(Row).Data.Size, 0);
    }
}

void tst_CalcListViewFolderSize::newLoadStopsTheCount()
{
    TFileList List(1);
    QSignalSpy Done(&List, &TFileList::FolderLoadDone);
    List.SetCurrentFolder(FTree);
    QVERIFY(Done.wait(5000));
    // Counting and leaving in one turn of the event loop: the count is still running.
    List.SetCalcSubFolderSize(true);
    QVERIFY(List.CountingFolderSizes());
    List.SetCurrentFolder(FTree + "plain/");
    // The old count ends with the change of folder. The setting stays on, so a count of the new
    // folder follows, and the last lines check its result.
    QVERIFY(!List.CountingFolderSizes());
    QVERIFY(Done.wait(5000));
    QTRY_VERIFY(!List.CountingFolderSizes());
    QCOMPARE(List.Model()->Item(0).Data.Name, QStringLiteral("deep"));
    // deep holds the 2000 bytes of b and an empty folder.
    QCOMPARE(List.Model()->Item(0).Data.Size, 2000);
}

QTEST_MAIN(tst_CalcListViewFolderSize)
#include "tst_CalcListViewFolderSize.moc"
