/*
 * Loads real folders into a file list without a window and checks what its model and selection
 * hold afterwards: order, texts, types, selected rows, opened folders and transferred paths.
 * Loading, finding types and sorting a large list go on while the event loop runs, so cases wait
 * for a signal or repeat a condition before they compare. Load() waits for the end of loading
 * only; types and large sorts have to be waited for separately. initTestCase() makes two small
 * folders that several cases read and must leave unchanged, while cases that need other content
 * make a temporary folder of their own.
 */
#include "FileListTests.h"

#include "base/Log.h"
#include "browser/core/FileList.h"
#include "browser/core/FileListModel.h"
#include "browser/core/FileListSort.h"
#include "core/FileNameCodec.h"
#include "core/TransferList.h"
#include "folders/core/helper_functions.h"

#include <QItemSelectionModel>
#include <QMimeData>
#include <QMimeDatabase>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace {

// Names come in row order, not in the order they were selected, so the expected lists have to
// follow the sorting.
QStringList SelectedCaptions(const TFileList &List)
{
    QStringList Names;
    for (int Row = 0; Row < List.Model()->rowCount(); ++Row)
        if (List.Selection()->isRowSelected(Row))
            Names << List.Model()->Item(Row).Data.Name;
    return Names;
}

// Every item has its type, or waits for its row to be shown to have it.
bool AllTyped(const TFileList &List)
{
    // An item that waits for its row to be shown counts as finished here. Otherwise a list without
    // a view would keep the callers waiting until they time out.
    for (int Row = 0; Row < List.Model()->rowCount(); ++Row)
        if (!List.Model()->Item(Row).HasIcon && !List.Model()->Item(Row).ContentDecides)
            return false;
    return true;
}

// Adds to the selection and leaves other rows as they are. A name that is not in the list is
// passed over, so an empty name selects nothing.
void SelectByName(TFileList &List, const QStringList &Names)
{
    for (int Row = 0; Row < List.Model()->rowCount(); ++Row)
        if (Names.contains(List.Model()->Item(Row).Data.Name))
            List.Selection()->select(List.Model()->index(Row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

} // namespace

class tst_FileList : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sortOrders_data();
    void sortOrders();
    void sortOrderOfTimes_data();
    void sortOrderOfTimes();
    void nameOrderUnderAnyLocale_data();
    void nameOrderUnderAnyLocale();
    void sizeTexts_data();
    void sizeTexts();
    void parentFolderSelectsFolderLeft();
    void cancelledLoadForgetsNameToSelect();
    void parentFolderSelectedAmongManyEntries();
    void openEntersFoldersAndArchives();
    void transferList();
    void namesThatAreNotUtf8();
    void compareWith();
    void selectionCommands();
    void selectWithMaskProposal_data();
    void selectWithMaskProposal();
    void newLoadDropsStaleItems();
    void largeListSortsInPartsOnAWorker();
    void displayMaskAndHidden();
    void createFileAndFolder();
    void unreadableLocationShowsMessage();
    void iconPassChangesTheModelPerBatch();
    void contentDecidesWhenRowIsShown();

private:
    QTemporaryDir FDir;
    QString FSorted; // b/, A/, c.txt (10 bytes, oldest), B.txt (3000 bytes, newest)
    // b/, A/, B.txt (100 bytes, oldest), c.txt (10 bytes, newest), d.txt (3000 bytes, read-only):
    // no order but the name order is the name order
    QString FSortKeys;
};

void tst_FileList::initTestCase()
{
    // Settles the order of names and the separator in size texts for every case; a case that
    // changes the locale has to set it back.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TLog::Create(false);
    FSorted = FDir.filePath("sorted/");
    QVERIFY(QDir().mkpath(FSorted + "b"));
    QVERIFY(QDir().mkpath(FSorted + "A"));
    MakeFile(FSorted + "c.txt", 10);
    MakeFile(FSorted + "B.txt", 3000);
    // Only c.txt gets a fixed old time. B.txt keeps the time at which it was just written and is
    // therefore the newer one.
    const utimbuf Old{1000000000, 1000000000};
    utime(QFile::encodeName(FSorted + "c.txt").constData(), &Old);

    FSortKeys = FDir.filePath("keys/");
    QVERIFY(QDir().mkpath(FSortKeys + "b") && QDir().mkpath(FSortKeys + "A"));
    const struct {
        const char *Name;
        qint64 Size;
        time_t Modified;
    } Files[] = {{"B.txt", 100, 1000000000}, {"c.txt", 10, 1500000000}, {"d.txt", 3000, 1200000000}};
    // The files stand as B, c, d by name, as d, B, c by size and as c, d, B by time, so sorting by
    // the wrong one of these cannot pass.
    for (const auto &File : Files) {
        MakeFile(FSortKeys + File.Name, File.Size);
        const utimbuf Times{File.Modified, File.Modified};
        QCOMPARE(utime((FSortKeys + File.Name).toUtf8().constData(), &Times), 0);
    }
    // Comes after the file is written and dated. It makes d.txt the only entry of the three with a
    // letter in its attribute text.
    QVERIFY(QFile::setPermissions(FSortKeys + "d.txt", QFile::ReadOwner));
}

void tst_FileList::sortOrders_data()
{
    // Items of equal value go by name, so that rows keep their places when a folder is read again.
    QTest::addColumn<int>("SortType");
    QTest::addColumn<QStringList>("Order");
    // The folders lead in every row of this table, and letter case does not part the names: "b"
    // comes before "B.txt" as a folder, not as a small letter.
    QTest::newRow("name: folders first, then the locale's order")
        << int(fsFileName) << QStringList{"A", "b", "B.txt", "c.txt", "d.txt"};
    QTest::newRow("size: largest first") << int(fsFileSize) << QStringList{"A", "b", "d.txt", "B.txt", "c.txt"};
    QTest::newRow("date: newest first") << int(fsFileDate) << QStringList{"A", "b", "c.txt", "d.txt", "B.txt"};
    // d.txt is read-only and so has a letter. The other two are equal and fall back to the order
    // by name.
    QTest::newRow("attribute: letters before blanks")
        << int(fsFileAttr) << QStringList{"A", "b", "d.txt", "B.txt", "c.txt"};
    QTest::newRow("type: all equal") << int(fsFileTypeName) << QStringList{"A", "b", "B.txt", "c.txt", "d.txt"};
    QTest::newRow("sub folders: all equal")
        << int(fsSubFolderCount) << QStringList{"A", "b", "B.txt", "c.txt", "d.txt"};
}

void tst_FileList::sortOrders()
{
    QFETCH(int, SortType);
    TFileList List(1);
    // Loaded in name order first, so that the tested order has to come from sorting rows that are
    // already there. A list this small is in order as soon as SetSortType() returns.
    List.SetSortType(fsFileName);
    Load(List, FSortKeys);
    List.SetSortType(TFileSortType(SortType));
    QTEST(Captions(List), "Order");
}

void tst_FileList::sortOrderOfTimes_data()
{
    QTest::addColumn<std::vector<char>>("IsFolder");
    QTest::addColumn<std::vector<qint64>>("Times");
    QTest::addColumn<QStringList>("Names"); // none: no name keys
    // Holds places in the input: {2, 0, 3, 1} means that item 2 comes first and item 1 last.
    QTest::addColumn<std::vector<int>>("Order");
    // 300, 100 and -200, then the item without a date. A negative time, before the epoch, is still
    // a time and goes ahead of none.
    QTest::newRow("newest first, missing last")
        << std::vector<char>(4, 0) << std::vector<qint64>{100, NoDate, 300, -200} << QStringList()
        << std::vector<int>{2, 0, 3, 1};
    // Item 1 is the folder. It leads although it has no date and the file has one.
    QTest::newRow("folders first, whatever their time")
        << std::vector<char>{0, 1} << std::vector<qint64>{300, NoDate} << QStringList() << std::vector<int>{1, 0};
    // The time 7 puts item 3 first; the three items with time 5 follow by name as b, c, d, which
    // are the places 2, 1, 0.
    QTest::newRow("equal times by name") << std::vector<char>(4, 0) << std::vector<qint64>{5, 5, 5, 7}
                                         << QStringList{"d", "c", "b", "a"} << std::vector<int>{3, 2, 1, 0};
    // Items 1 and 3 have a date and go first, 0 and 2 have none. Within each pair the input order
    // stays, so the sort has to be a stable one.
    QTest::newRow("equal times without names keep the given order")
        << std::vector<char>(4, 0) << std::vector<qint64>{NoDate, 5, NoDate, 5} << QStringList()
        << std::vector<int>{1, 3, 0, 2};
}

void tst_FileList::sortOrderOfTimes()
{
    TSortInput Input;
    Input.SortType = fsFileDate;
    QFETCH(std::vector<char>, IsFolder);
    QFETCH(std::vector<qint64>, Times);
    QFETCH(QStringList, Names);
    Input.IsFolder = IsFolder;
    // The table can hold only numbers, so NoDate stands for a missing time there and becomes an
    // empty QDateTime in the input.
    for (const qint64 Time : Times)
        Input.Dates.push_back(Time == NoDate ? QDateTime() : QDateTime::fromMSecsSinceEpoch(Time));
    const QCollator Collator = ListCollator();
    // Without names the keys stay empty, and SortOrder() then has nothing to settle equal times
    // with.
    for (const QString &Name : Names)
        Input.Keys.push_back(Collator.sortKey(Name));
    QTEST(SortOrder(Input), "Order");
}

void tst_FileList::nameOrderUnderAnyLocale_data()
{
    QTest::addColumn<QLocale>("Locale");
    // The environment's own locale as the program sees it (C.UTF-8 on many build machines).
    QTest::newRow("environment") << QLocale::system();
    QTest::newRow("C") << QLocale::c();
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany);
}

void tst_FileList::nameOrderUnderAnyLocale()
{
    QFETCH(QLocale, Locale);
    QTemporaryDir Dir;
    for (const char *Name : {"b", "A"})
        QVERIFY(QDir().mkpath(Dir.filePath(Name)));
    for (const char *Name : {"Banana", "apple", "B.txt"})
        MakeFile(Dir.filePath(Name));
    // The default locale belongs to the whole process. The guard below sets it back even when a
    // check fails and returns early, or later cases would run under the wrong one.
    QLocale::setDefault(Locale);
    const auto Restore = qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); });
    TFileList List(1);
    Load(List, Dir.path());
    // case counts only after the letters, in every locale
    QCOMPARE(Captions(List), QStringList({"A", "b", "apple", "B.txt", "Banana"}));
}

void tst_FileList::sizeTexts_data()
{
    QTest::addColumn<qint64>("Size");
    QTest::addColumn<QString>("Text");
    QTest::newRow("empty") << qint64(0) << "0 KB";
    // Rounded to the nearest KB: 511 / 1024 is just below one half and gives 0, while 1023 / 1024
    // gives 1.
    QTest::newRow("511 bytes") << qint64(511) << "0 KB";
    QTest::newRow("1023 bytes") << qint64(1023) << "1 KB";
    // 2048 KB, with the comma of the English locale set in initTestCase().
    QTest::newRow("2 MiB") << qint64(2 * 1024 * 1024) << "2,048 KB";
}

void tst_FileList::sizeTexts()
{
    QFETCH(qint64, Size);
    QTemporaryDir Dir;
    MakeFile(Dir.filePath("f"), Size);
    TFileList List(1);
    Load(List, Dir.path());
    QTEST(List.Model()->index(0, TFileListModel::colSize).data().toString(), "Text");
    // An ordinary file that can be written has no attribute letters, so the cell is empty.
    QCOMPARE(List.Model()->index(0, TFileListModel::colAttribute).data().toString(), QString());
    QVERIFY(!List.Model()->index(0, TFileListModel::colChangedOn).data().toString().isEmpty());
}

void tst_FileList::parentFolderSelectsFolderLeft()
{
    TFileList List(2);
    Load(List, FSorted + "b/");
    // ChangeToParentFolder() starts the load itself, so the spy has to exist before that call and
    // Load() cannot be used.
    QSignalSpy Done(&List, &TFileList::FolderLoadDone);
    List.ChangeToParentFolder();
    QVERIFY(Done.wait(10000));
    QCOMPARE(List.CurrentFolder(), FSorted);
    QCOMPARE(SelectedCaptions(List), QStringList({"b"}));
    // The current row moves along with the selection; one without the other would let the keyboard
    // go on from a different row.
    QCOMPARE(List.Selection()->currentIndex().row(), Captions(List).indexOf("b"));
    Load(List, "/");
    List.ChangeToParentFolder(); // the root has no parent
    QCOMPARE(List.CurrentFolder(), QString("/"));
    // At the root no load may even begin, since one would read the same folder again.
    QVERIFY(!List.Loading());
}

// Going up selects the folder left; when that load is cancelled by another change of folder,
// the name must not select an unrelated entry of the next folder.
void tst_FileList::cancelledLoadForgetsNameToSelect()
{
    QTemporaryDir Other;
    // The next folder has an entry "b" too, the very name that the cancelled load was to select.
    MakeFile(Other.filePath("b"));
    MakeFile(Other.filePath("other"));
    TFileList List(2);
    Load(List, FSorted + "b/");
    // Not waited for: Load() below changes the folder while this load is still pending.
    List.ChangeToParentFolder();
    Load(List, Other.path());
    QCOMPARE(Captions(List).size(), 2);
    QCOMPARE(SelectedCaptions(List), QStringList());
}

void tst_FileList::openEntersFoldersAndArchives()
{
    TFileList List(1);
    Load(List, FSorted);
    SelectByName(List, {"A"});
    QSignalSpy Done(&List, &TFileList::FolderLoadDone);
    List.OpenSelected();
    QVERIFY(Done.wait(10000));
    QCOMPARE(List.CurrentFolder(), FSorted + "A/");
    // nothing selected: up again
    List.OpenSelected();
    // wait() returns on the next signal, so one spy serves several loads in turn.
    QVERIFY(Done.wait(10000));
    QCOMPARE(List.CurrentFolder(), FSorted);
    // names differ only in case: both are there, and the exact one opens
    QTemporaryDir Dir;
    QDir().mkpath(Dir.filePath("Docs"));
    // Only "docs" has something in it, so the caption "inner" tells which of the two folders was
    // opened.
    QDir().mkpath(Dir.filePath("docs/inner"));
    Load(List, Dir.path());
    QCOMPARE(List.Model()->rowCount(), 2);
    SelectByName(List, {"docs"});
    List.OpenSelected();
    QVERIFY(Done.wait(10000));
    QCOMPARE(Captions(List), QStringList({"inner"}));
}

void tst_FileList::transferList()
{
    TFileList List(3);
    Load(List, FSorted);
    SelectByName(List, {"c.txt", "A"});
    // The paths follow the rows and not the order of selecting: the folder comes first although
    // c.txt was named first. A folder's path has no slash at its end.
    QCOMPARE(List.CopyFileList(), QStringList({FSorted + "A", FSorted + "c.txt"}));
    // a drag carries the same paths, for other programs as file URLs
    std::unique_ptr<QMimeData> Drag(List.Model()->mimeData({}));
    QVERIFY(Drag);
    QCOMPARE(Drag->formats(), (QStringList{"text/uri-list", "application/x-orvanel-transfer-list"}));
    // mimeData() was given no indexes, yet the drag has both paths: it takes them from the list's
    // selection.
    QCOMPARE(TransferListFromMimeData(*Drag), List.CopyFileList());
    QCOMPARE(Drag->urls(), QList<QUrl>({QUrl::fromLocalFile(FSorted + "A"), QUrl::fromLocalFile(FSorted + "c.txt")}));
}

// Two names that differ only in bytes that are not UTF-8 are two entries; each shows U+FFFD, and
// opening or transferring one reaches exactly its own file.
void tst_FileList::namesThatAreNotUtf8()
{
    QTemporaryDir Dir;
    const QByteArray Folder = QFile::encodeName(Dir.path()) + '/';
    QHash<QByteArray, ino_t> Inodes;
    // The bytes 0xff and 0xfe occur in no valid UTF-8 text. Decoding turns both into the same
    // character, and only the raw bytes still tell the names apart.
    for (const QByteArray &Name : {QByteArray("bad-\xff.txt"), QByteArray("bad-\xfe.txt")}) {
        // Opened by its bytes, because a QString path as used by MakeFile() could not name this
        // file. O_EXCL makes the call fail if the name is already taken, so each name surely gets
        // a file of its own.
        const int Fd = open((Folder + Name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        QVERIFY(Fd >= 0);
        struct stat St {
        };
        QCOMPARE(fstat(Fd, &St), 0);
        close(Fd);
        // The inode number identifies the file whatever its name looks like, and is compared with
        // what the list's path reaches.
        Inodes.insert(Name, St.st_ino);
    }
    // Qt cannot name the files, so the temporary folder could not remove them.
    const auto Remove = qScopeGuard([&] {
        // The guard is declared after Dir, so it runs before Dir is destroyed and the folder is
        // empty again by then.
        for (const QByteArray &Name : Inodes.keys())
            unlink((Folder + Name).constData());
    });
    TFileList List(1);
    Load(List, Dir.path());
    QCOMPARE(List.Model()->rowCount(), 2);
    for (int Row = 0; Row < 2; ++Row) {
        const QByteArray Raw = List.Model()->Item(Row).Data.RawName();
        QVERIFY(Inodes.contains(Raw));
        const QString Shown = List.Model()->index(Row, TFileListModel::colFile).data().toString();
        // Both rows show this same text, so the caption cannot be used to find the file.
        QCOMPARE(Shown, QString("bad-") + QChar(0xFFFD) + ".txt");
        List.Selection()->select(List.Model()->index(Row, 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        const QStringList Paths = List.CopyFileList();
        QCOMPARE(Paths.size(), 1);
        struct stat St {
        };
        // EncodeFileName() has to turn the list's path back into the exact bytes on the disk. A
        // path made from the shown caption would reach neither file.
        QCOMPARE(stat(EncodeFileName(Paths.front()).constData(), &St), 0);
        QCOMPARE(St.st_ino, Inodes.value(Raw));
        // through a drag too
        std::unique_ptr<QMimeData> Drag(List.Model()->mimeData({}));
        QCOMPARE(TransferListFromMimeData(*Drag), Paths);
    }
}

void tst_FileList::compareWith()
{
    QTemporaryDir Left, Right;
    // The two folders share "same". "Case" and "case" differ only in letter case and count as
    // different names, so each side keeps its own selected.
    for (const char *Name : {"same", "onlyleft", "Case"})
        MakeFile(Left.filePath(Name));
    for (const char *Name : {"same", "onlyright", "case"})
        MakeFile(Right.filePath(Name));
    TFileList One(1), Two(2);
    Load(One, Left.path());
    Load(Two, Right.path());
    // One call sets the selection in both lists: each gets the names the other does not have.
    One.CompareWith(Two);
    const QStringList Mine = SelectedCaptions(One);
    // Compared as sets, since the order of the rows is not what this case is about.
    QCOMPARE(QSet<QString>(Mine.begin(), Mine.end()), QSet<QString>({"onlyleft", "Case"}));
    const QStringList Theirs = SelectedCaptions(Two);
    QCOMPARE(QSet<QString>(Theirs.begin(), Theirs.end()), QSet<QString>({"onlyright", "case"}));
    // Compared with itself a list has no differences, and the selection from before has to go.
    One.CompareWith(One);
    QVERIFY(SelectedCaptions(One).isEmpty());
}

void tst_FileList::selectionCommands()
{
    TFileList List(1);
    Load(List, FSorted);
    List.SelectAll();
    QCOMPARE(SelectedCaptions(List).size(), 4);
    List.SelectNone();
    SelectByName(List, {"A", "c.txt"});
    List.InvertSelection();
    QCOMPARE(SelectedCaptions(List), QStringList({"b", "B.txt"}));
    // Letter case does not matter in the mask, so "*.TXT" finds both text files, and "b" after the
    // semicolon finds the folder.
    List.SelectWithMask("*.TXT;b");
    QCOMPARE(SelectedCaptions(List), QStringList({"b", "B.txt", "c.txt"}));
    List.SelectWithMask("[a-"); // refused with a log entry; the selection stays
    QCOMPARE(SelectedCaptions(List), QStringList({"b", "B.txt", "c.txt"}));
    // the selection's size reaches the information line 100 ms after the last change
    QSignalSpy Info(&List, &TFileList::InformationChanged);
    // The spy may be made after the last change because the signal is held back; it still has to
    // arrive.
    QVERIFY(Info.wait(1000));
    // One folder and two files. Below, 3000 bytes of B.txt and 10 of c.txt make 3010, to which the
    // folder adds nothing.
    QCOMPARE(Info.last().at(1).toLongLong(), 3);
    QCOMPARE(Info.last().at(3).toLongLong(), 3010);
}

void tst_FileList::selectWithMaskProposal_data()
{
    QTest::addColumn<QString>("Focused");
    QTest::addColumn<QString>("Proposal");
    QTest::newRow("nothing focused") << "" << "*";
    QTest::newRow("a folder") << "A" << "*";
    // The extension of the file is proposed, to select others like it. Without an extension, or
    // for a folder, the proposal is everything.
    QTest::newRow("a file") << "c.txt" << "*.txt";
    QTest::newRow("a file without extension") << "Makefile" << "*";
}

void tst_FileList::selectWithMaskProposal()
{
    QFETCH(QString, Focused);
    QTemporaryDir Dir;
    QVERIFY(QDir().mkpath(Dir.filePath("A")));
    MakeFile(Dir.filePath("c.txt"));
    MakeFile(Dir.filePath("Makefile"));
    TFileList List(1);
    Load(List, Dir.path());
    // An empty name matches no row, which gives the case with nothing focused.
    SelectByName(List, {Focused});
    QTEST(List.SelectWithMaskProposal(), "Proposal");
}

// Among many entries the folder left is taken in with some batch and shown as a row later.
void tst_FileList::parentFolderSelectedAmongManyEntries()
{
    QTemporaryDir Parent;
    for (int I = 0; I < 3000; ++I)
        MakeFile(Parent.filePath(QStringLiteral("f%1").arg(I)));
    QVERIFY(QDir(Parent.path()).mkdir("sub"));
    TFileList List(1);
    // Starts inside "sub", so that going up has a folder to select among the 3000 files.
    Load(List, Parent.filePath("sub"));
    QSignalSpy Done(&List, &TFileList::FolderLoadDone);
    List.ChangeToParentFolder();
    QVERIFY(Done.wait(10000));
    QCOMPARE(List.Model()->rowCount(), 3001);
    QCOMPARE(SelectedCaptions(List), QStringList({"sub"}));
    // The row is looked up at the end, as entries that arrive later can move it.
    QCOMPARE(List.Selection()->currentIndex().row(), Captions(List).indexOf("sub"));
}

void tst_FileList::newLoadDropsStaleItems()
{
    QTemporaryDir Big, Small;
    for (int I = 0; I < 20000; ++I)
        MakeFile(Big.filePath(QStringLiteral("f%1").arg(I)));
    MakeFile(Small.filePath("only"));
    TFileList List(1);
    QSignalSpy Done(&List, &TFileList::FolderLoadDone);
    List.SetCurrentFolder(Big.path());
    // Waits for the first rows, so that the load is really under way when the folder is left. On a
    // quick machine it may be over already, and the second condition lets the case go on then too.
    QTRY_VERIFY(List.Model()->rowCount() > 0 || !List.Loading());
    List.SetCurrentFolder(Small.path()); // leaves the big folder while it still loads
    QTRY_VERIFY(!List.Loading());
    QTest::qWait(200); // anything the old load still had would arrive now
    QCOMPARE(Captions(List), QStringList({"only"}));
}

// A large list's sort input is gathered over several passes; items that come meanwhile are
// sorted in, and the folder's size follows every change.
void tst_FileList::largeListSortsInPartsOnAWorker()
{
    QTemporaryDir Dir;
    // Lies 1000 above the number of items from which the list sorts on a worker, so the few items
    // taken away below cannot bring it under that limit.
    const int Files = int(TFileList::SortOnWorkerFrom) + 1000;
    qint64 Total = 0;
    for (int I = 0; I < Files; ++I) {
        // 37 and 1000 have no common factor, so the sizes run through all values from 0 to 999
        // before they repeat: f27 has 999 bytes and f28 has 36. Names, order of creation and sizes
        // thus do not agree.
        MakeFile(Dir.filePath(QStringLiteral("f%1").arg(I)), (I * 37) % 1000);
        Total += (I * 37) % 1000;
    }
    QVERIFY(QDir(Dir.path()).mkdir("sub"));
    TFileList List(1);
    // With watching on, a refresh could bring in changes besides the ones made by hand below.
    List.SetWatchFolder(false);
    Load(List, Dir.path());
    QCOMPARE(List.CurrentFolderSize(), Total);

    // The event loop does not run between this call and ApplyChanges(), so the changes arrive
    // while the sort still has to be completed.
    List.SetSortType(fsFileSize);
    TFileListModel::TChanges Changes; // as a refresh would bring them, before the sort is done
    // Exists in the model only, not on the disk. Its 5000 bytes exceed the 999 of the largest
    // file, so its place is right behind the folder.
    TFillEntry Big;
    Big.Name = QStringLiteral("big");
    Big.Size = 5000;
    Changes.Added.push_back(Big);
    qint64 Deleted = 0;
    for (int I = 1; I <= 5; ++I) {
        // Refers to the model's own item, so the key and the size are taken from it before
        // ApplyChanges() removes it.
        const TFileListModel::TItem &Gone =
            List.Model()->Item(List.Model()->RowOfCaption(QStringLiteral("f%1").arg(I)));
        Changes.Deleted.push_back(Gone.Key);
        // f1 to f5 have 37, 74, 111, 148 and 185 bytes, 555 together.
        Deleted += Gone.Data.Size;
    }
    List.Model()->ApplyChanges(std::move(Changes));
    // The total has to be right at once, without waiting for the sort.
    QCOMPARE(List.Model()->TotalSize(), Total + 5000 - Deleted);

    const auto Sorted = [&] {
        const TFileListModel &Model = *List.Model();
        // All files, "sub" and "big", less the five deleted. Anything else means that the sort is
        // not done yet, and the caller tries again.
        if (Model.rowCount() != Files + 2 - 5 || Model.Item(0).Data.Name != "sub" || Model.Item(1).Data.Name != "big")
            return false;
        // Starts at 2, since row 0 is the folder and row 1 is "big". Files of equal size may stand
        // in either order here.
        for (int Row = 2; Row < Model.rowCount(); ++Row)
            if (Model.Item(Row).Data.Size > Model.Item(Row - 1).Data.Size)
                return false;
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(Sorted(), 5000);
    // Finding a row by its key has to agree with the new places; a position left over from before
    // the sort would lead to the wrong item.
    for (int Row = 0; Row < List.Model()->rowCount(); ++Row)
        QCOMPARE(List.Model()->RowOfKey(List.Model()->Item(Row).Key), Row);
}

void tst_FileList::displayMaskAndHidden()
{
    QTemporaryDir Dir;
    QDir().mkpath(Dir.filePath("sub.dir"));
    MakeFile(Dir.filePath("a.exe"));
    MakeFile(Dir.filePath("b.txt"));
    MakeFile(Dir.filePath(".hidden.exe"));
    TFileList List(1);
    List.SetDisplayMask("*");
    // "*" is turned into "*.*", the same form the mask has when it lets everything through.
    QCOMPARE(List.DisplayMask(), QString("*.*"));
    List.SetDisplayMask("*.exe");
    Load(List, Dir.path());
    // The mask applies to files only, so sub.dir stays although it does not match. Hidden files
    // are shown unless switched off.
    QCOMPARE(Captions(List), QStringList({"sub.dir", ".hidden.exe", "a.exe"}));
    QSignalSpy Done(&List, &TFileList::FolderLoadDone);
    List.SetShowHiddenFiles(false);
    // Hiding files reads the folder again, so the rows are right only after the next load.
    QVERIFY(Done.wait(10000));
    QCOMPARE(Captions(List), QStringList({"sub.dir", "a.exe"}));
}

void tst_FileList::createFileAndFolder()
{
    QTemporaryDir Dir;
    TFileList List(1);
    Load(List, Dir.path());
    // Creates the missing folders x and x/y on the way.
    QVERIFY(List.CreateFolder(Dir.filePath("x/y/z")));
    QVERIFY(QFileInfo(Dir.filePath("x/y/z")).isDir());
    QVERIFY(List.CreateFile(Dir.filePath("new.txt")));
    QCOMPARE(GetFileSize64(Dir.filePath("new.txt")), 0);
    // The ending is recognised in capitals too, and gives an archive instead of a file of 0 bytes
    // like new.txt.
    QVERIFY(List.CreateFile(Dir.filePath("empty.ZIP")));
    QFile Zip(Dir.filePath("empty.ZIP"));
    QVERIFY(Zip.open(QIODevice::ReadOnly));
    QVERIFY(Zip.readAll().startsWith("PK\x05\x06")); // an archive with no entries
    // an existing file is replaced only after a Yes
    MakeFile(Dir.filePath("keep.txt"), 5);
    QVERIFY(!List.CreateFile(Dir.filePath("keep.txt"))); // no question box: No
    // Answers Yes only if the question names the file, which checks the question's text as well.
    List.AskYesNo = [](const QString &Question) { return Question.contains("keep.txt"); };
    QVERIFY(List.CreateFile(Dir.filePath("keep.txt")));
    QCOMPARE(GetFileSize64(Dir.filePath("keep.txt")), 0);
    // An empty name is refused and not taken for the present folder.
    QVERIFY(!List.CreateFile(QString()));
}

void tst_FileList::unreadableLocationShowsMessage()
{
    TFileList List(1);
    QSignalSpy Message(&List, &TFileList::InformationMessage);
    // A load that fails still ends with FolderLoadDone; otherwise Load() would wait here until it
    // times out.
    Load(List, FDir.filePath("missing/folder/"));
    QCOMPARE(List.Model()->rowCount(), 0);
    QVERIFY(Message.size() >= 2);
    // 2 is ENOENT: there is no such folder. The error has to be the last message, or a later one
    // would cover it.
    QVERIFY(Message.last().at(0).toString().contains("(error code: 2)"));
}

void tst_FileList::iconPassChangesTheModelPerBatch()
{
    QTemporaryDir Dir;
    constexpr int Count = 3000;
    for (int I = 0; I < Count; ++I)
        MakeFile(Dir.filePath(QStringLiteral("f%1.txt").arg(I)));
    TFileList List(1);
    // Set up before the load, so that it sees every change from the start. The limit at the end is
    // 3000 / 100, so fewer than 30 signals are allowed for 3000 files.
    QSignalSpy Changed(List.Model(), &QAbstractItemModel::dataChanged);
    Load(List, Dir.path());
    QTRY_VERIFY(AllTyped(List));
    // Looks at the last row, which shows that the pass got as far as the end of the list.
    QCOMPARE(List.Model()->index(Count - 1, TFileListModel::colType).data().toString(),
             QMimeDatabase().mimeTypeForName("text/plain").comment());
    // a change per batch of results, not per item
    QVERIFY2(Changed.size() < Count / 100, qPrintable(QString::number(Changed.size())));
}

// Rows not shown keep a name that says nothing untyped; the file is read once its row is drawn.
void tst_FileList::contentDecidesWhenRowIsShown()
{
    QTemporaryDir Dir;
    QFile Script(Dir.filePath("runme"));
    // The name has no extension, and only this first line tells that it is a shell script.
    QVERIFY(Script.open(QIODevice::WriteOnly) && Script.write("#!/bin/sh\necho hi\n") > 0);
    Script.close();
    MakeFile(Dir.filePath("data.dat"));
    MakeFile(Dir.filePath("notes.txt"));
    TFileList List(1);
    Load(List, Dir.path());
    // Ends with two items still untyped, because AllTyped() accepts those that wait for their
    // content to be read.
    QTRY_VERIFY(AllTyped(List));
    const TFileListModel *Model = List.Model();
    auto TypeText = [&](const QString &Name) {
        // Looks the row up on every call, so the text belongs to the right name even if rows have
        // moved.
        return Model->index(Captions(List).indexOf(Name), TFileListModel::colType).data().toString();
    };
    const QMimeDatabase Database;
    QCOMPARE(TypeText("notes.txt"), Database.mimeTypeForName("text/plain").comment());
    QCOMPARE(TypeText("runme"), QString());
    QCOMPARE(TypeText("data.dat"), QString());
    // the view asks for the icon of a row it draws
    Model->index(Captions(List).indexOf("runme"), 0).data(TFileListModel::IconNameRole);
    // Asking for the icon only starts the reading; the type arrives later, hence the repeated try.
    QTRY_COMPARE(TypeText("runme"), Database.mimeTypeForName("application/x-shellscript").comment());
    // Nobody has asked for this row's icon, so its file stays unread although another row has been
    // typed meanwhile.
    QCOMPARE(TypeText("data.dat"), QString());
}

QTEST_GUILESS_MAIN(tst_FileList)
#include "tst_FileList.moc"
