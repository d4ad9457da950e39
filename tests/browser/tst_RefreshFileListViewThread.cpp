/*
 * Checks that a loaded file list follows its folder on disk without being loaded again. compare()
 * tests CompareRefresh() alone, with entries made by hand. The other tests load a real folder
 * through LoadWatched(), change it, and poll with Shows() until the rows fit. Signal spies then
 * tell how the change reached the model, for example as one insertion and not as a reset. Changes
 * belong after LoadWatched(), since a change before the watch runs may be missed or seen as part
 * of the load.
 */
#include "FileListTests.h"

#include "base/Log.h"
#include "browser/core/FileList.h"
#include "browser/core/FileListModel.h"
#include "browser/core/RefreshFileListViewThread.h"
#include "folders/core/helper_functions.h"

#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Loads Folder and waits until its watch runs.
void LoadWatched(TFileList &List, const QString &Folder)
{
    Load(List, Folder);
    // The second condition lets a list with its watch switched off through; waiting for its watch
    // would run into the timeout.
    QTRY_VERIFY(List.Watching() || !List.WatchFolder());
}

// The list shows Names (in this order) once the watch has caught up.
bool Shows(const TFileList &List, const QStringList &Names)
{
    // A generous limit, because a change has to pass the quiet time of the watch and the refresh
    // before the rows can fit.
    QDeadlineTimer Deadline(8000);
    while (!Deadline.hasExpired()) {
        // Matching rows are not enough: the refresh must also be over, so that a caller does not
        // count signals halfway through.
        if (Captions(List) == Names && !List.Refreshing())
            return true;
        // Runs the event loop meanwhile, without which the list could not take in the refresh.
        QTest::qWait(20);
    }
    // The caller's QVERIFY would report only "false", so the two lists are printed here.
    qWarning() << "shows" << Captions(List) << "expected" << Names;
    return false;
}

// One value sets all three times. An entry with another Modified therefore differs in created and
// accessed as well, which is why the "modified" row expects three flags.
TFillEntry Entry(const char *Name, qint64 Size, quint32 Attributes = faArchive, qint64 Modified = 1000)
{
    TFillEntry Result;
    Result.Name = QString::fromLatin1(Name);
    Result.Size = Size;
    Result.Attributes = Attributes;
    Result.Modified = Result.Created = Result.Accessed = QDateTime::fromSecsSinceEpoch(Modified);
    return Result;
}

using TEntries = QList<TFillEntry>;

} // namespace

// Allows lists of entries as columns in the table of compare().
Q_DECLARE_METATYPE(TFillEntry)

class tst_RefreshFileListViewThread : public QObject
{
    Q_OBJECT
  private slots:
    void initTestCase();
    void compare_data();
    void compare();
    void createdFileAppearsInPlace();
    void renameIsOneDeletionAndOneAddition();
    void burstIsOneLayoutChange();
    void refreshFollowsFilters_data();
    void refreshFollowsFilters();
    void changedSortKeyResorts();
    void watchSwitchedOffAndOn();
    void deletedFolderShowsErrorAndGoingUpWorks();
    void newLoadCancelsRefreshAndWatch();

  private:
    QString NewFolder(const QStringList &Files);
    QTemporaryDir FDir;
    int FFolders = 0;
};

void tst_RefreshFileListViewThread::initTestCase()
{
    // Fixed so that results do not depend on the locale of the machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TLog::Create(false);
}

// A name ending in a slash becomes a folder, any other a file of 10 bytes. Returns the path with a
// trailing slash, so that names can be appended directly.
QString tst_RefreshFileListViewThread::NewFolder(const QStringList &Files)
{
    const QString Folder = FDir.filePath(QStringLiteral("f%1/").arg(++FFolders));
    QDir().mkpath(Folder);
    for (const QString &Name : Files)
        if (Name.endsWith('/'))
            QDir().mkpath(Folder + Name);
        else
            MakeFile(Folder + Name, 10);
    // Made a minute before its load: else the watch takes the making for a change during the
    // load and refreshes at its start, racing the test's own changes.
    const timespec Times[2] = {{0, UTIME_OMIT}, {time(nullptr) - 60, 0}};
    // Has to come last, since each entry made in the folder renews its modification time.
    // UTIME_OMIT leaves the access time as it is.
    utimensat(AT_FDCWD, QFile::encodeName(Folder).constData(), Times, 0);
    return Folder;
}

void tst_RefreshFileListViewThread::compare_data()
{
    // The list holds Snapshot (keys 0, 1, ... in order); the folder now holds Scan.
    QTest::addColumn<TEntries>("Snapshot");
    // Updated and Deleted hold keys, which here are positions in Snapshot. Added holds names,
    // since a new entry has no key yet.
    QTest::addColumn<TEntries>("Scan");
    QTest::addColumn<QStringList>("Added");
    QTest::addColumn<QList<quint64>>("Updated");
    QTest::addColumn<QList<quint64>>("Deleted");
    QTest::addColumn<unsigned>("Flags");
    const TFillEntry A = Entry("a.txt", 10);
    const TFillEntry Folder = Entry("docs", 0, faDirectory);
    // The scan has the same entries in reverse order, so items must be matched by name and not by
    // position.
    QTest::newRow("unchanged") << TEntries{A, Folder} << TEntries{Folder, A} << QStringList() << QList<quint64>()
                               << QList<quint64>() << 0u;
    QTest::newRow("new file") << TEntries{A} << TEntries{A, Entry("b.txt", 1)} << QStringList{"b.txt"}
                              << QList<quint64>() << QList<quint64>() << unsigned(rcAdded);
    QTest::newRow("names differing in case are two entries")
        << TEntries{A} << TEntries{Entry("A.txt", 10), A} << QStringList{"A.txt"} << QList<quint64>()
        << QList<quint64>() << unsigned(rcAdded);
    // Names are compared exactly, so a change of case alone deletes key 0 and adds a new entry.
    QTest::newRow("renamed: one deletion, one addition")
        << TEntries{A, Folder} << TEntries{Entry("A.txt", 10), Folder} << QStringList{"A.txt"} << QList<quint64>()
        << QList<quint64>{0} << unsigned(rcAdded | rcDeleted);
    QTest::newRow("a file's size") << TEntries{A} << TEntries{Entry("a.txt", 11)} << QStringList() << QList<quint64>{0}
                                   << QList<quint64>() << unsigned(rcSize);
    // The list may hold a size counted later, here 5000, while the scan has 0 for a folder. Taking
    // that for a change would report the folder without any change on disk.
    QTest::newRow("a folder's counted size is not compared")
        << TEntries{Entry("docs", 5000, faDirectory)} << TEntries{Folder} << QStringList() << QList<quint64>()
        << QList<quint64>() << 0u;
    QTest::newRow("modified") << TEntries{A} << TEntries{Entry("a.txt", 10, faArchive, 2000)} << QStringList()
                              << QList<quint64>{0} << QList<quint64>() << unsigned(rcModified | rcCreated | rcAccessed);
    // The file is second in the snapshot, so its key is 1.
    QTest::newRow("attributes") << TEntries{Folder, A} << TEntries{Folder, Entry("a.txt", 10, faArchive | faReadOnly)}
                                << QStringList() << QList<quint64>{1} << QList<quint64>() << unsigned(rcAttributes);
    // The first of the two equal items takes the only entry; the second finds none left and is
    // deleted under key 1.
    QTest::newRow("one entry never matches two items") << TEntries{A, A} << TEntries{A} << QStringList()
                                                       << QList<quint64>() << QList<quint64>{1} << unsigned(rcDeleted);
    QTest::newRow("all gone") << TEntries{A, Folder} << TEntries{} << QStringList() << QList<quint64>()
                              << QList<quint64>{0, 1} << unsigned(rcDeleted);
}

void tst_RefreshFileListViewThread::compare()
{
    QFETCH(TEntries, Snapshot);
    QFETCH(TEntries, Scan);
    std::vector<TRefreshFileListViewItem> Items;
    // The size is read before the item is added, so the first item gets key 0, the next key 1.
    for (const TFillEntry &Item : Snapshot)
        Items.push_back(
            {quint64(Items.size()), Item.Name, Item.Size, Item.Attributes, Item.Modified, Item.Created, Item.Accessed});
    unsigned Flags = 0;
    const TFileListModel::TChanges Changes =
        CompareRefresh(Items, std::vector<TFillEntry>(Scan.begin(), Scan.end()), Flags);
    QStringList Added;
    for (const TFillEntry &Item : Changes.Added)
        Added << Item.Name;
    QList<quint64> Updated;
    // Only the keys are compared; the new data that comes with each key is not checked here.
    for (const auto &[Key, Item] : Changes.Updated)
        Updated << Key;
    QTEST(Added, "Added");
    QTEST(Updated, "Updated");
    QTEST(QList<quint64>(Changes.Deleted.begin(), Changes.Deleted.end()), "Deleted");
    QTEST(Flags, "Flags");
}

void tst_RefreshFileListViewThread::createdFileAppearsInPlace()
{
    const QString Folder = NewFolder({"b.txt", "d.txt", "sub/"});
    TFileList List(1);
    LoadWatched(List, Folder);
    // Folders come first: "sub" is row 0, "b.txt" row 1 and "d.txt" row 2.
    const QModelIndex D = List.Model()->index(2, 0);
    List.Selection()->setCurrentIndex(D, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QSignalSpy Reset(List.Model(), &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy Inserted(List.Model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy Loads(&List, &TFileList::FolderChanged);
    MakeFile(Folder + "c.txt");
    QVERIFY(Shows(List, {"sub", "b.txt", "c.txt", "d.txt"}));
    // A reset would lose selection and current row, and FolderChanged would mean a new load.
    // Neither may happen for one new file.
    QCOMPARE(Reset.size(), 0);
    QCOMPARE(Loads.size(), 0);
    QCOMPARE(Inserted.size(), 1);
    QCOMPARE(List.Selection()->selectedRows().size(), 1);
    QCOMPARE(List.Selection()->selectedRows().first().row(), 3); // d.txt, moved down by c.txt
    QCOMPARE(List.Selection()->currentIndex().row(), 3);
    // Its icon follows, as for loaded items.
    QTRY_VERIFY(List.Model()->Item(2).HasIcon || List.Model()->Item(2).ContentDecides);
}

void tst_RefreshFileListViewThread::renameIsOneDeletionAndOneAddition()
{
    const QString Folder = NewFolder({"a.txt", "m.txt"});
    TFileList List(1);
    LoadWatched(List, Folder);
    // The spies start after the load, so the rows inserted by the load itself are not counted.
    QSignalSpy Removed(List.Model(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy Inserted(List.Model(), &QAbstractItemModel::rowsInserted);
    QVERIFY(QFile::rename(Folder + "a.txt", Folder + "A.txt"));
    QVERIFY(Shows(List, {"A.txt", "m.txt"}));
    // The model has no rename step: the old row goes and a new one comes, one signal each.
    QCOMPARE(Removed.size(), 1);
    QCOMPARE(Inserted.size(), 1);
}

void tst_RefreshFileListViewThread::burstIsOneLayoutChange()
{
    QStringList Old;
    // Two digits with a leading zero make the order by name equal the order by number, so row 5 is
    // "old05.txt".
    for (int I = 0; I < 40; ++I)
        Old << QStringLiteral("old%1.txt").arg(I, 2, 10, QLatin1Char('0'));
    const QString Folder = NewFolder(Old);
    TFileList List(1);
    LoadWatched(List, Folder);
    // Keep one selected whose neighbours go.
    List.Selection()->select(List.Model()->index(5, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QSignalSpy Removed(List.Model(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy Layout(List.Model(), &QAbstractItemModel::layoutChanged);
    QSignalSpy Inserted(List.Model(), &QAbstractItemModel::rowsInserted);
    QStringList Expected;
    // The twenty even numbers go, among them 04 and 06 on both sides of the selected file. With
    // the fifteen new files, 35 rows are expected.
    for (int I = 0; I < 40; ++I)
        if (I % 2 == 0 && I != 5)
            QVERIFY(QFile::remove(Folder + Old[I]));
        else
            Expected << Old[I];
    for (int I = 0; I < 15; ++I) {
        MakeFile(Folder + QStringLiteral("new%1.txt").arg(I, 2, 10, QLatin1Char('0')));
        Expected << QStringLiteral("new%1.txt").arg(I, 2, 10, QLatin1Char('0'));
    }
    std::sort(Expected.begin(), Expected.end());
    QVERIFY(Shows(List, Expected));
    QCOMPARE(Removed.size(), 0);   // no row-by-row removal
    QVERIFY(Inserted.size() <= 2); // the additions of at most two refreshes, each as one insert
    QVERIFY(Layout.size() >= 2);   // deletions, then the sort
    QCOMPARE(List.Selection()->selectedRows().size(), 1);
    // The selection has to follow the file and not the row: "old05.txt" moves from row 5 to row
    // 17, behind fifteen new files, "old01.txt" and "old03.txt".
    QCOMPARE(List.Model()->Item(List.Selection()->selectedRows().first().row()).Data.Name, Old[5]);
    QCOMPARE(List.FolderNames().size(), 0);
}

void tst_RefreshFileListViewThread::refreshFollowsFilters_data()
{
    QTest::addColumn<QString>("Created");
    QTest::addColumn<bool>("Shown");
    QTest::newRow("matching file") << "new.txt" << true;
    // This name fits the mask "*.txt", so only the setting for hidden files can keep it out.
    QTest::newRow("hidden file") << ".new.txt" << false;
    QTest::newRow("file outside the mask") << "new.log" << false;
    // The mask applies to files only; a folder is shown whatever its name.
    QTest::newRow("folder outside the mask") << "new.log/" << true;
}

void tst_RefreshFileListViewThread::refreshFollowsFilters()
{
    QFETCH(QString, Created);
    QFETCH(bool, Shown);
    const QString Folder = NewFolder({"a.txt"});
    TFileList List(1);
    // Both filters are set before the load, so the test is about whether a later refresh keeps to
    // them.
    List.SetShowHiddenFiles(false);
    List.SetDisplayMask("*.txt");
    LoadWatched(List, Folder);
    if (Created.endsWith('/'))
        QVERIFY(QDir().mkdir(Folder + Created));
    else
        MakeFile(Folder + Created);
    // A visible change made after it shows the refresh has run.
    MakeFile(Folder + "z.txt");
    // Captions have no trailing slash, so the one that marks a folder in the table is cut off.
    const QString Name = Created.chopped(Created.endsWith('/') ? 1 : 0);
    QVERIFY(Shows(List, Shown ? (Created.endsWith('/') ? QStringList{Name, "a.txt", "z.txt"}
                                                       : QStringList{"a.txt", Name, "z.txt"})
                              : QStringList{"a.txt", "z.txt"}));
    // The list of folder names must follow a refresh too: it gains the new folder, and does not
    // take in a file.
    QCOMPARE(List.FolderNames().contains(Name), Created.endsWith('/'));
}

void tst_RefreshFileListViewThread::changedSortKeyResorts()
{
    const QString Folder = NewFolder({"a.txt", "b.txt"});
    // Written again with 100 bytes, while "b.txt" keeps its 10. The largest file comes first, so
    // "a.txt" leads until "b.txt" grows.
    MakeFile(Folder + "a.txt", 100);
    TFileList List(1);
    List.SetSortType(fsFileSize);
    LoadWatched(List, Folder);
    QCOMPARE(Captions(List), (QStringList{"a.txt", "b.txt"}));
    // A file written before the watch is live changes no folder time and would go unseen: a new
    // entry, which the watch sees either way, shows first.
    MakeFile(Folder + "c.txt");
    QVERIFY(Shows(List, {"a.txt", "b.txt", "c.txt"}));
    QSignalSpy Information(&List, &TFileList::InformationChanged);
    MakeFile(Folder + "b.txt", 5000);
    // Only the size of an existing file has changed, with no row added or removed; the new sort
    // key alone has to move "b.txt" to the top.
    QVERIFY(Shows(List, {"b.txt", "a.txt", "c.txt"}));
    QCOMPARE(List.Model()->Item(0).Data.Size, 5000);
    // The sum is 5000 for "b.txt", 100 for "a.txt" and 0 for "c.txt", which was made empty.
    QTRY_COMPARE(List.CurrentFolderSize(), 5100);
    // The information bar is told the new total (the load's own counts may come first).
    QTRY_VERIFY(!Information.isEmpty() && Information.last().at(2).toLongLong() == 5100);
}

void tst_RefreshFileListViewThread::watchSwitchedOffAndOn()
{
    const QString Folder = NewFolder({"a.txt"});
    TFileList List(1);
    LoadWatched(List, Folder);
    List.SetWatchFolder(false);
    QVERIFY(!List.Watching());
    MakeFile(Folder + "b.txt");
    // Long enough for a running watch to notice the file and refresh, so an unchanged list shows
    // that none is active.
    QTest::qWait(1500);
    QCOMPARE(Captions(List), QStringList{"a.txt"});
    List.SetWatchFolder(true);
    QTRY_VERIFY(List.Watching());
    MakeFile(Folder + "c.txt");
    // "b.txt" was made while the watch was off and must appear too: a refresh compares the whole
    // folder, not just the last change.
    QVERIFY(Shows(List, {"a.txt", "b.txt", "c.txt"}));
}

void tst_RefreshFileListViewThread::deletedFolderShowsErrorAndGoingUpWorks()
{
    const QString Parent = NewFolder({"gone/"});
    const QString Folder = Parent + "gone/";
    MakeFile(Folder + "a.txt");
    TFileList List(1);
    LoadWatched(List, Folder);
    QSignalSpy Message(&List, &TFileList::InformationMessage);
    QVERIFY(QDir(Folder).removeRecursively());
    // The last message has to be the one with text, since an empty message may also be sent.
    QTRY_VERIFY_WITH_TIMEOUT(!Message.isEmpty() && !Message.last().at(0).toString().isEmpty(), 8000);
    // Looks for the error number and not for the wording, which may depend on the system's
    // language.
    QVERIFY(Message.last().at(0).toString().contains(QString::number(ENOENT)));
    // With the folder gone, neither a watch nor a refresh may keep running on it.
    QTRY_VERIFY(!List.Watching() && !List.Refreshing());
    // Set up before the call, so that the end of the load cannot be missed.
    QSignalSpy Done(&List, &TFileList::FolderLoadDone);
    List.ChangeToParentFolder();
    QVERIFY(Done.wait(5000));
    QCOMPARE(List.CurrentFolder(), Parent);
    // "gone" was the only entry of its parent, so the list is empty after going up.
    QCOMPARE(Captions(List), QStringList()); // "gone" is gone
}

void tst_RefreshFileListViewThread::newLoadCancelsRefreshAndWatch()
{
    const QString First = NewFolder({"a.txt"});
    const QString Second = NewFolder({"b.txt"});
    TFileList List(1);
    LoadWatched(List, First);
    // The second load replaces the first folder and with it the watch, which from here on has to
    // belong to "Second".
    LoadWatched(List, Second);
    // Changes in the folder left behind reach nobody.
    MakeFile(First + "c.txt");
    MakeFile(Second + "d.txt");
    QVERIFY(Shows(List, {"b.txt", "d.txt"}));
    // Gives a late notification for the first folder time to arrive; "c.txt" must still not turn
    // up in the list of the second.
    QTest::qWait(1200);
    QCOMPARE(Captions(List), (QStringList{"b.txt", "d.txt"}));
}

QTEST_MAIN(tst_RefreshFileListViewThread)
#include "tst_RefreshFileListViewThread.moc"
