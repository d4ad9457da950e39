/*
 * Drives list and view objects inside a running QApplication, over real files in a temporary
 * folder made anew for each test row. Tests of the rules swap a list's StartCopyJob for a lambda
 * that only records the job, so target, kind and flags can be checked without touching files.
 * Tests of whole transfers leave it alone, reset the shared ProgramSettings, start the job through
 * a view and wait until no TCopy_Form is left before they look at the disk. Loading, jobs and log
 * output finish through the event loop, so the order is load, act, poll, then compare.
 */
#include "../archives/ArchiveFixtures.h"
#include "../folders/LogText.h"
#include "app/core/Configuration.h"
#include "archives/core/ArchiveBusy.h"
#include "archives/core/ArchiveChanges.h"
#include "base/Log.h"
#include "browser/core/FileList.h"
#include "browser/core/FileListModel.h"
#include "browser/ui/FileListView_main.h"
#include "core/FileNameCodec.h"
#include "core/TransferList.h"
#include "fileops/ui/Copy_Form_main.h"
#include "folders/core/helper_functions.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>
#include <fcntl.h>
#include <unistd.h>

// Paste, move, delete and drops of the file lists: which location allows which job, which
// folder a job goes to, and real jobs started from a list and from a drop.

namespace {

// Written through the raw bytes of the path, so names that are not UTF-8 come out exact.
void WriteFile(const QString &Path, const QByteArray &Data = "data")
{
    // The cut keeps the trailing slash: "/t/in/b.txt" gives "/t/in/". Missing parent folders are
    // made here, so callers can name a file in a folder that does not exist yet. A failed check
    // returns from this helper only; the test is marked as failed, but its caller runs on.
    QVERIFY(CreateFolderPath(Path.left(Path.lastIndexOf(QLatin1Char('/')) + 1)));
    const int Fd = open(EncodeFileName(Path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(Fd >= 0);
    // A short write fails here too, since the count written must equal the size of Data.
    QCOMPARE(write(Fd, Data.constData(), size_t(Data.size())), ssize_t(Data.size()));
    close(Fd);
}

// Enters Folder and waits up to 10 seconds for the list to report the load as done.
// QSignalSpy::wait counts only signals that arrive while it runs, so this relies on FolderLoadDone
// coming from the event loop after SetCurrentFolder has returned. A refused or stuck load ends as
// false.
bool Load(TFileList &List, const QString &Folder)
{
    QSignalSpy Done(&List, &TFileList::FolderLoadDone);
    List.SetCurrentFolder(Folder);
    return Done.wait(10000);
}

// Finds an item by its exact name. The -1 for a missing name is also what the tests pass to the
// list for "no item", so check the result where the difference matters.
int RowOf(const TFileList &List, const QString &Name)
{
    for (int Row = 0; Row < List.Model()->rowCount(); ++Row)
        if (List.Model()->Item(Row).Data.Name == Name)
            return Row;
    return -1;
}

// Sends a drag of Data over Point of View's report and drops it there when it was accepted;
// whether the drop was accepted.
bool DragAndDrop(TFileListView &View, const QPoint &Point, const QMimeData &Data)
{
    // Item views receive drag and drop events through their viewport, in whose coordinates Point
    // is given.
    QWidget *Viewport = View.ReportView()->viewport();
    QDragEnterEvent Enter(Point, Qt::CopyAction | Qt::MoveAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Viewport, &Enter);
    // As in a real drag, no drop follows when the enter event was refused.
    if (!Enter.isAccepted())
        return false;
    QDropEvent Drop(Point, Qt::CopyAction | Qt::MoveAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Viewport, &Drop);
    // The view must answer with CopyAction even when the job moves files, so a move answer counts
    // as a failure here.
    return Drop.isAccepted() && Drop.dropAction() == Qt::CopyAction;
}

// Serves both as a check that a job window has opened and as the condition polled until the job is
// over. Hidden top-level widgets are listed too, so it turns true only once the form is destroyed,
// not when it is merely hidden.
bool NoCopyWindowOpen()
{
    for (QWidget *Top : QApplication::topLevelWidgets())
        if (qobject_cast<TCopy_Form *>(Top))
            return false;
    return true;
}

} // namespace

// Qt Test runs the private slots in the order declared here, and a slot ending in _data supplies
// the rows for the slot of the same name without that ending. Each row calls the test function
// afresh, with its own temporary folder and lists.
class tst_FileListTransfer : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the tests, so the log exists by the time a list writes a refusal that
    // LogText() is to return.
    void initTestCase() { TLog::Create(false); }
    void locationRules_data();
    void locationRules();
    void targetFolder();
    void acceptsDrop_data();
    void acceptsDrop();
    void pasteRunsInAProgressWindow();
    void dropCopiesOrMoves_data();
    void dropCopiesOrMoves();
    void archiveWindowTransfers();
    void dropFromArchiveWindowExtracts_data();
    void dropFromArchiveWindowExtracts();
    void busyArchiveRefusesLoading();
};

// Each row pairs a location with an operation. Where FirstLine is set, the transfer comes out of
// an archive, and State then applies to that source archive instead of the location.
void tst_FileListTransfer::locationRules_data()
{
    QTest::addColumn<QString>("Location"); // a name in the test folder, or an smb:// path
    QTest::addColumn<QString>("Operation");
    QTest::addColumn<QString>("FirstLine"); // the transfer list's first line; "" for a plain file
    QTest::addColumn<QString>("State");     // of the archive: "", "read-only", or "busy" (a job holds it)
    QTest::addColumn<QString>("Refusal");   // empty: the job starts
    const QString Network = QStringLiteral("Network identifier folders are read only");
    const QString RarReadOnly = QStringLiteral("Sorry, but RAR files are read only!");
    const QString ArchiveToArchive = QStringLiteral("You can not copy any file from archive to archive!");
    const QString ZipBusy = QStringLiteral("You can not run any operation which uses ZIP while a ZIP copy process is running!");
    QTest::newRow("paste, folder") << "plain" << "paste" << "" << "" << "";
    QTest::newRow("move, folder") << "plain" << "move" << "" << "" << "";
    QTest::newRow("delete, folder") << "plain" << "delete" << "" << "" << "";
    QTest::newRow("paste, network") << "smb://" << "paste" << "" << "" << Network;
    QTest::newRow("move, network") << "smb://" << "move" << "" << "" << Network;
    QTest::newRow("paste, RAR") << "a.rar" << "paste" << "" << "" << RarReadOnly;
    QTest::newRow("move, RAR") << "a.rar" << "move" << "" << "" << RarReadOnly;
    QTest::newRow("paste, ZIP") << "a.zip" << "paste" << "" << "" << "";
    QTest::newRow("move, ZIP") << "a.zip" << "move" << "" << "" << "";
    QTest::newRow("paste, read-only ZIP") << "a.zip" << "paste" << "" << "read-only"
                                          << "Can not paste files into the target ZIP file. ZIP file is read only!";
    QTest::newRow("paste, busy ZIP") << "a.zip" << "paste" << "" << "busy" << ZipBusy;
    QTest::newRow("paste, ZIP from archive") << "a.zip" << "paste" << "RAR://|FROMFILE|2" << "" << ArchiveToArchive;
    QTest::newRow("delete, ZIP") << "a.zip" << "delete" << "" << "" << "";
    QTest::newRow("delete, busy ZIP") << "a.zip" << "delete" << "" << "busy" << ZipBusy;
    QTest::newRow("paste, 7-Zip") << "a.7z" << "paste" << "" << "" << "Orvanel can not paste files to 7zip archives yet!";
    // A 7-Zip location takes a move although it refuses a paste, so the two operations need
    // separate rows.
    QTest::newRow("move, 7-Zip") << "a.7z" << "move" << "" << "" << "";
    QTest::newRow("move, busy 7-Zip") << "a.7z" << "move" << "" << "busy"
                                      << "You can not run any operation which uses 7zip while a 7zip copy process is running";
    QTest::newRow("move, 7-Zip from archive") << "a.7z" << "move" << "ZIP://|FROMFILE|2" << "" << ArchiveToArchive;
    // The location is an ordinary folder in these three rows; the prefix of the transfer's first
    // line alone brings the refusal, with a different message for each archive kind.
    QTest::newRow("move from ZIP") << "plain" << "move" << "ZIP://|FROMFILE|2" << "" << "Orvanel can not move from ZIP files";
    QTest::newRow("move from RAR") << "plain" << "move" << "RAR://|FROMFILE|2" << "" << RarReadOnly;
    QTest::newRow("move from 7-Zip") << "plain" << "move" << "7ZIP://|FROMFILE|2" << "" << "Orvanel can not move from 7zip files";
    QTest::newRow("paste from ZIP") << "plain" << "paste" << "ZIP://|FROMFILE|2" << "" << "";
    // The target is a plain folder, so the hold lies on the source archive: reading from a busy
    // ZIP is refused just like writing into one.
    QTest::newRow("paste from a busy ZIP") << "plain" << "paste" << "ZIP://|FROMFILE|2" << "busy" << ZipBusy;
}

// Each refusal is logged as an error and starts nothing; an allowed job reaches the view.
void tst_FileListTransfer::locationRules()
{
    QFETCH(QString, Location);
    QFETCH(QString, Operation);
    QFETCH(QString, FirstLine);
    QFETCH(QString, State);
    QFETCH(QString, Refusal);
    QTemporaryDir Dir;
    const QString Source = Dir.path() + QStringLiteral("/source.txt");
    WriteFile(Source);
    QString Folder = Location;
    // A network path is used as it stands; other locations become real items below the temporary
    // folder.
    if (!Location.startsWith(QLatin1String("smb:"))) {
        Folder = Dir.path() + QLatin1Char('/') + Location;
        if (Location == QLatin1String("plain"))
            QVERIFY(QDir().mkpath(Folder));
        else
            WriteFile(Folder, "not read");
        // The trailing slash makes the list enter the path as a folder, even where it is an
        // archive file: "/t/a.zip/". The archive's content is a dummy text, so these rules must
        // hold without a readable archive.
        Folder += QLatin1Char('/');
    }
    TFileList List(1);
    QVERIFY(Load(List, Folder));
    std::vector<TFileList::TCopyJob> Started;
    // Replaces the start of the job, so an allowed operation is recorded and no file is copied,
    // moved or deleted.
    List.StartCopyJob = [&](const TFileList::TCopyJob &Job) { Started.push_back(Job); };
    // The archive a job would use: the location, or the one the entry lines come from.
    const QString SourceArchive = Dir.path() + QStringLiteral("/b.zip");
    // Cuts the trailing slash to get the file's own path: "/t/a.zip/" becomes "/t/a.zip".
    const QString Archive = FirstLine.isEmpty() ? Folder.chopped(1) : SourceArchive;
    QStringList Transfer{Source};
    if (!FirstLine.isEmpty()) {
        WriteFile(SourceArchive, "not read");
        const QString Prefix = FirstLine.left(FirstLine.indexOf(QLatin1Char('|')));
        Transfer = QStringList{FirstLine, Prefix + QStringLiteral("|ROOTFOLDER|/"), Prefix + SourceArchive + QStringLiteral("/e.txt")};
    }
    if (State == QLatin1String("read-only"))
        QVERIFY(QFile::setPermissions(Archive, QFileDevice::ReadOwner));
    // Declared outside the condition so that a hold taken below lasts through the operation and up
    // to the end of the test.
    TArchiveHold Hold;
    if (State == QLatin1String("busy"))
        Hold = TArchiveHold(Archive);
    // Taken after loading and right before the operation, so messages from earlier rows or from
    // the load cannot pass for the refusal.
    const QString LogBefore = LogText();
    if (Operation == QLatin1String("paste"))
        List.PasteFileList(-1, Transfer);
    else if (Operation == QLatin1String("move"))
        List.MoveFileList(-1, Transfer);
    else
        List.DeleteFileList(Transfer, false);
    if (!Refusal.isEmpty()) {
        // The text may reach the log only after the call has returned, hence the polling before
        // its content is compared.
        QTRY_VERIFY(LogText().size() > LogBefore.size());
        QVERIFY2(LogText().mid(LogBefore.size()).contains(Refusal), qPrintable(LogText().mid(LogBefore.size())));
        QVERIFY(Started.empty());
        return;
    }
    QCOMPARE(Started.size(), size_t(1));
    QCOMPARE(Started[0].List, Transfer);
    QCOMPARE(Started[0].Kind, Operation == QLatin1String("paste") ? ckCopy : Operation == QLatin1String("move") ? ckMove : ckDelete);
    // Inside an archive the target carries its prefix, and the list is reloaded after the job.
    const QString Prefix = Location.endsWith(QLatin1String(".zip")) ? QStringLiteral("ZIP://")
        : Location.endsWith(QLatin1String(".7z"))                   ? QStringLiteral("7ZIP://")
                                                                    : QString();
    QCOMPARE(Started[0].Target, Operation == QLatin1String("delete") ? QString() : Prefix + Folder);
    // A delete inside a ZIP also needs the reload, although its target is empty.
    QCOMPARE(Started[0].Reload, !Prefix.isEmpty());
    // Paste and move ask by default, and the delete above was called with false as its second
    // argument.
    QVERIFY(Started[0].Ask);
}

// The target item decides the folder: a folder item is entered, a file item is not; a forced
// delete does not ask.
void tst_FileListTransfer::targetFolder()
{
    QTemporaryDir Dir;
    QVERIFY(QDir().mkpath(Dir.path() + QStringLiteral("/in/sub")));
    WriteFile(Dir.path() + QStringLiteral("/in/file"));
    TFileList List(1);
    QVERIFY(Load(List, Dir.path() + QStringLiteral("/in/")));
    std::vector<TFileList::TCopyJob> Started;
    List.StartCopyJob = [&](const TFileList::TCopyJob &Job) { Started.push_back(Job); };
    // The file x is not created, as the jobs are only recorded here.
    const QStringList Transfer{Dir.path() + QStringLiteral("/x")};
    List.PasteFileList(RowOf(List, QStringLiteral("sub")), Transfer);
    List.MoveFileList(RowOf(List, QStringLiteral("file")), Transfer);
    List.DeleteFileList(Transfer, true);
    List.PasteFileList(-1, {}); // an empty list starts nothing
    // Four calls, three jobs: the empty paste must not reach StartCopyJob, or the indexes below
    // would still fit while the count would not.
    QCOMPARE(Started.size(), size_t(3));
    QCOMPARE(Started[0].Target, Dir.path() + QStringLiteral("/in/sub/"));
    QCOMPARE(Started[1].Target, Dir.path() + QStringLiteral("/in/"));
    QVERIFY(!Started[2].Ask);
}

// Drags from elsewhere are taken even over empty space. Drags from the list itself need a folder
// item under the mouse that is not among the dragged items, because anything else would put the
// files where they already are or a folder into itself.
void tst_FileListTransfer::acceptsDrop_data()
{
    QTest::addColumn<bool>("FromThisList");
    QTest::addColumn<QStringList>("Dragged"); // names in the list's folder
    QTest::addColumn<QString>("Over");        // the item under the mouse; "" for empty space
    QTest::addColumn<bool>("Accepted");
    QTest::newRow("from elsewhere, anywhere") << false << QStringList{"elsewhere"} << "" << true;
    QTest::newRow("own files onto a folder") << true << QStringList{"f1"} << "sub" << true;
    // One dragged item equal to the target is enough to refuse the whole drag, even though f1
    // alone could go into sub.
    QTest::newRow("own folder onto itself") << true << QStringList{"sub", "f1"} << "sub" << false;
    QTest::newRow("own files onto a file") << true << QStringList{"f1"} << "f2" << false;
    QTest::newRow("own files onto empty space") << true << QStringList{"f1"} << "" << false;
    // Dragging everything includes the target sub2, so no folder of the list can take it.
    QTest::newRow("every item") << true << QStringList{"sub", "sub2", "f1", "f2"} << "sub2" << false;
}

void tst_FileListTransfer::acceptsDrop()
{
    QFETCH(bool, FromThisList);
    QFETCH(QStringList, Dragged);
    QFETCH(QString, Over);
    QTemporaryDir Dir;
    const QString Folder = Dir.path() + QStringLiteral("/list/");
    QVERIFY(QDir().mkpath(Folder + QStringLiteral("sub")) && QDir().mkpath(Folder + QStringLiteral("sub2")));
    WriteFile(Folder + QStringLiteral("f1"));
    WriteFile(Folder + QStringLiteral("f2"));
    TFileList List(1);
    QVERIFY(Load(List, Folder));
    QStringList Paths;
    for (const QString &Name : Dragged)
        Paths << Folder + Name;
    // QTEST compares the answer with the Accepted column of the current row.
    QTEST(List.AcceptsDrop(Paths, FromThisList, Over.isEmpty() ? -1 : RowOf(List, Over)), "Accepted");
    // A network list must refuse in each row, even for paths that come from another list and would
    // be welcome in a plain folder.
    TFileList Network(2);
    QVERIFY(Load(Network, QStringLiteral("smb://")));
    QVERIFY(!Network.AcceptsDrop(Paths, false, -1));
}

// A paste from a list opens a progress window in front, which copies and then closes itself.
void tst_FileListTransfer::pasteRunsInAProgressWindow()
{
    QTemporaryDir Dir;
    WriteFile(Dir.path() + QStringLiteral("/src/a/b.txt"), "payload");
    QVERIFY(QDir().mkpath(Dir.path() + QStringLiteral("/dst")));
    // The settings are one shared object, so values left by another test are reset before the view
    // is used.
    ProgramSettings() = TConfiguration();
    TFileListView View(1);
    QVERIFY(Load(*View.List(), Dir.path() + QStringLiteral("/dst/")));
    View.List()->PasteFileList(-1, {Dir.path() + QStringLiteral("/src/a")});
    // The window must exist as soon as the paste returns. Without this check, the wait below would
    // succeed at once if no job had started.
    QVERIFY(!NoCopyWindowOpen());
    QTRY_VERIFY_WITH_TIMEOUT(NoCopyWindowOpen(), 10000);
    QFile Copied(Dir.path() + QStringLiteral("/dst/a/b.txt"));
    QVERIFY(Copied.open(QIODevice::ReadOnly));
    QCOMPARE(Copied.readAll(), QByteArray("payload"));
    // The source must still be there, which tells a copy from a move.
    QVERIFY(QFileInfo::exists(Dir.path() + QStringLiteral("/src/a/b.txt")));
}

void tst_FileListTransfer::dropCopiesOrMoves_data()
{
    QTest::addColumn<int>("OnDragNDrop");
    QTest::newRow("copy") << 0;
    QTest::newRow("move") << 1;
}

// A drag from one list dropped on a folder item of another: the drag's own data (text/uri-list)
// carries the paths, and the setting chooses copy or move.
void tst_FileListTransfer::dropCopiesOrMoves()
{
    QFETCH(int, OnDragNDrop);
    QTemporaryDir Dir;
    // A name that is not UTF-8 and holds a line break survives the drag.
    const QString Name = QStringLiteral("odd\nname ") + QChar(0xDC80 + 0x7F);
    WriteFile(Dir.path() + QStringLiteral("/src/") + Name, "moved or copied");
    QVERIFY(QDir().mkpath(Dir.path() + QStringLiteral("/dst/into")));
    ProgramSettings() = TConfiguration();
    ProgramSettings().OnDragNDrop = OnDragNDrop;
    TFileListView From(1), To(2);
    QVERIFY(Load(*From.List(), Dir.path() + QStringLiteral("/src/")));
    QVERIFY(Load(*To.List(), Dir.path() + QStringLiteral("/dst/")));
    // The target view needs a size and must be on screen before the position of a row can be asked
    // for and drop events sent. The source view only supplies data and stays hidden.
    To.resize(400, 300);
    To.show();
    QVERIFY(QTest::qWaitForWindowExposed(&To));
    From.List()->SelectAll();
    // The index list is empty because the model takes the dragged items from the list's selection,
    // so SelectAll must come first. The caller owns the returned object, and it has to outlive
    // both events.
    std::unique_ptr<QMimeData> Data(From.List()->Model()->mimeData({}));
    QVERIFY(Data);
    QWidget *Viewport = To.ReportView()->viewport();
    // The drop point is the centre of the row "into", so the job's target is that folder and not
    // "/dst/" itself.
    const QPoint Over = To.ReportView()->visualRect(To.List()->Model()->index(RowOf(*To.List(), QStringLiteral("into")), 0)).center();
    QDragEnterEvent Enter(Over, Qt::CopyAction | Qt::MoveAction, Data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Viewport, &Enter);
    QVERIFY(Enter.isAccepted());
    QDropEvent Drop(Over, Qt::CopyAction | Qt::MoveAction, Data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Viewport, &Drop);
    QVERIFY(Drop.isAccepted());
    QCOMPARE(Drop.dropAction(), Qt::CopyAction); // the source view never removes rows itself
    QTRY_VERIFY_WITH_TIMEOUT(NoCopyWindowOpen(), 10000);
    // "moved or copied" is 15 bytes long. The size also proves that a job ran, since the wait
    // above would pass without one.
    QCOMPARE(GetFileSize64(Dir.path() + QStringLiteral("/dst/into/") + Name), qint64(15));
    // With setting 0 the source must remain; with 1 it must be gone.
    QCOMPARE(PathExists(Dir.path() + QStringLiteral("/src/") + Name), OnDragNDrop == 0);
}

// Files and Data run in parallel: the content of Files[I] is Data[I]. The move setting is tried
// for both archive kinds because it must not change the result when entries are dragged out.
void tst_FileListTransfer::dropFromArchiveWindowExtracts_data()
{
    QTest::addColumn<QString>("Archive"); // "" for a ZIP made here, else a RAR fixture
    QTest::addColumn<int>("OnDragNDrop");
    QTest::addColumn<QStringList>("Files"); // below the drop folder, with their data
    QTest::addColumn<QStringList>("Data");
    const QStringList Zip{"docs/b.txt", "top.txt"}, ZipData{"bee", "top"};
    const QStringList Rar{"test.txt", "testdir/test.txt"}, RarData{"test text document\r\n", "test text document\r\n"};
    QTest::newRow("ZIP, copy setting") << "" << 0 << Zip << ZipData;
    QTest::newRow("ZIP, move setting: still a copy") << "" << 1 << Zip << ZipData;
    QTest::newRow("RAR, copy setting") << "rar.rar" << 0 << Rar << RarData;
    QTest::newRow("RAR, move setting: still a copy") << "rar.rar" << 1 << Rar << RarData;
}

// Every entry of an archive window dragged onto a folder item of a plain window is extracted
// into that folder, the archive unchanged; the same drag onto a ZIP window is not taken.
void tst_FileListTransfer::dropFromArchiveWindowExtracts()
{
    QFETCH(QString, Archive);
    QFETCH(int, OnDragNDrop);
    QFETCH(QStringList, Files);
    QFETCH(QStringList, Data);
    QTemporaryDir Dir;
    const QString Zip = Dir.path() + QStringLiteral("/a.zip");
    // The ZIP is made in the RAR rows too, where it serves as the window that must refuse the
    // drag.
    QVERIFY(MakeArchive(Zip, ftZIP, {{"docs/b.txt", "bee"}, {"top.txt", "top"}}));
    if (Archive.isEmpty()) {
        Archive = Zip;
    } else {
        // OV_SOURCE_DIR has to name the root of the source tree. The fixture is copied, so the job
        // works on a file in the temporary folder and not on the original.
        QVERIFY(
            QFile::copy(qEnvironmentVariable("OV_SOURCE_DIR") + QStringLiteral("/tests/archives/data/rar/") + Archive,
                        Dir.path() + QLatin1Char('/') + Archive));
        Archive = Dir.path() + QLatin1Char('/') + Archive;
    }
    // Hashed before any list opens the archive, so a change by loading, by dragging or by the job
    // would show at the end.
    const QByteArray Before = QCryptographicHash::hash(ReadAll(Archive), QCryptographicHash::Sha256);
    QVERIFY(QDir().mkpath(Dir.path() + QStringLiteral("/dst/into")));
    ProgramSettings() = TConfiguration();
    ProgramSettings().OnDragNDrop = OnDragNDrop;
    TFileListView From(1), To(2), IntoZip(3);
    QVERIFY(Load(*From.List(), Archive + QLatin1Char('/')));
    QVERIFY(Load(*To.List(), Dir.path() + QStringLiteral("/dst/")));
    QVERIFY(Load(*IntoZip.List(), Zip + QLatin1Char('/')));
    // Both views that receive events must be on screen; From only hands out its drag data.
    for (TFileListView *View : {&To, &IntoZip}) {
        View->resize(400, 300);
        View->show();
        QVERIFY(QTest::qWaitForWindowExposed(View));
    }
    From.List()->SelectAll();
    std::unique_ptr<QMimeData> Drag(From.List()->Model()->mimeData({}));
    QVERIFY(Drag);
    QCOMPARE(TransferListFromMimeData(*Drag), QStringList()); // entries have no local path
    // Tried before the accepted drop and with the same data object, so a refusal must leave the
    // drag usable for the next window.
    QVERIFY(!DragAndDrop(IntoZip, QPoint(10, 10), *Drag));
    const QPoint Over =
        To.ReportView()->visualRect(To.List()->Model()->index(RowOf(*To.List(), QStringLiteral("into")), 0)).center();
    QVERIFY(DragAndDrop(To, Over, *Drag));
    QTRY_VERIFY_WITH_TIMEOUT(NoCopyWindowOpen(), 10000);
    for (qsizetype I = 0; I < Files.size(); ++I)
        QCOMPARE(ReadAll(Dir.path() + QStringLiteral("/dst/into/") + Files[I]), Data[I].toLatin1());
    // Under the move setting this is the proof that nothing was taken out of the archive.
    QCOMPARE(QCryptographicHash::hash(ReadAll(Archive), QCryptographicHash::Sha256), Before);
    // In the RAR rows the hash covers only the RAR, so the refused ZIP window is checked by its
    // entry names.
    QCOMPARE(ArchiveNames(Zip), (QStringList{"docs/b.txt", "top.txt"}));
}

// Supplies main() with the application object that widgets need. The class with Q_OBJECT is
// declared in this .cpp file, so its generated meta-object code is included here as well. The
// member functions defined after it are still slots of the same class.
QTEST_MAIN(tst_FileListTransfer)
#include "tst_FileListTransfer.moc"

// A ZIP window gives its selection as an archive list (a folder as the files below it), a paste
// of it into a folder extracts them there, and a paste into the ZIP window adds to the archive
// and reloads the window.
void tst_FileListTransfer::archiveWindowTransfers()
{
    QTemporaryDir Dir;
    const QString Archive = Dir.path() + QStringLiteral("/a.zip");
    WriteFile(Dir.path() + QStringLiteral("/in/b.txt"), "bee");
    WriteFile(Dir.path() + QStringLiteral("/new.txt"), "new");
    {
        // The block ends the change object's life before a list opens the archive.
        TZipChange Make(Archive);
        QVERIFY(Make.AddFile(QStringLiteral("docs/b.txt"), Dir.path() + QStringLiteral("/in/b.txt")));
        // Both entries are filled from the same file on disk, so entry names are independent of
        // the source names and top.txt also holds "bee".
        QVERIFY(Make.AddFile(QStringLiteral("top.txt"), Dir.path() + QStringLiteral("/in/b.txt")));
        QVERIFY(Make.Commit());
    }
    QVERIFY(QDir().mkpath(Dir.path() + QStringLiteral("/dst")));
    ProgramSettings() = TConfiguration();
    TFileListView Zip(1);
    TFileListView Plain(2);
    QVERIFY(Load(*Zip.List(), Archive + QLatin1Char('/')));
    QVERIFY(Load(*Plain.List(), Dir.path() + QStringLiteral("/dst/")));
    const int Docs = RowOf(*Zip.List(), QStringLiteral("docs"));
    QVERIFY(Docs >= 0);
    Zip.List()->Selection()->select(Zip.List()->Model()->index(Docs, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QStringList Lines = Zip.List()->CopyFileList();
    // Selecting the folder docs yields the file below it, not the folder itself. The entry line is
    // prefix, archive path and path inside the archive, and top.txt must not appear because it was
    // not selected.
    QCOMPARE(Lines, QStringList({QStringLiteral("ZIP://|FROMFILE|1"), QStringLiteral("ZIP://|ROOTFOLDER|/"),
                                 QStringLiteral("ZIP://") + Archive + QStringLiteral("/docs/b.txt")}));
    Plain.List()->PasteFileList(-1, Lines);
    QTRY_VERIFY_WITH_TIMEOUT(NoCopyWindowOpen(), 10000);
    // The path below the root folder "/" is kept, so the entry docs/b.txt lands in dst/docs/ and
    // not directly in dst/.
    QFile Extracted(Dir.path() + QStringLiteral("/dst/docs/b.txt"));
    QVERIFY(Extracted.open(QIODevice::ReadOnly));
    QCOMPARE(Extracted.readAll(), QByteArray("bee"));

    // Remembered before the paste, so that the reload after the job can be told from the first
    // load.
    const quint64 Loads = Zip.List()->LoadNumber();
    Zip.List()->PasteFileList(-1, {Dir.path() + QStringLiteral("/new.txt")});
    QTRY_VERIFY_WITH_TIMEOUT(NoCopyWindowOpen(), 10000);
    // Both conditions are needed. Loading() alone could be false before the reload has begun, and
    // a new number alone could be seen while the rows are still being read.
    QTRY_VERIFY(Zip.List()->LoadNumber() != Loads && !Zip.List()->Loading());
    QVERIFY(RowOf(*Zip.List(), QStringLiteral("new.txt")) >= 0);
}

// While a job holds an archive, a window showing it neither reloads nor is entered.
void tst_FileListTransfer::busyArchiveRefusesLoading()
{
    QTemporaryDir Dir;
    const QString Archive = Dir.path() + QStringLiteral("/a.zip");
    WriteFile(Dir.path() + QStringLiteral("/f.txt"));
    {
        TZipChange Make(Archive);
        QVERIFY(Make.AddFile(QStringLiteral("f.txt"), Dir.path() + QStringLiteral("/f.txt")));
        QVERIFY(Make.Commit());
    }
    // One list already shows the archive and the other stands outside it, which covers the two
    // ways to read it: reloading and entering.
    TFileList Showing(1);
    TFileList Entering(2);
    QVERIFY(Load(Showing, Archive + QLatin1Char('/')));
    QVERIFY(Load(Entering, Dir.path() + QLatin1Char('/')));
    // Taken only after both loads, because the first list could not have opened the archive while
    // it was held.
    TArchiveHold Hold(Archive);
    QVERIFY(Hold.Held());
    const quint64 Loads = Showing.LoadNumber();
    const QString LogBefore = LogText();
    Showing.LoadCurrentFolder();
    Entering.SetCurrentFolder(Archive + QStringLiteral("/"));
    // An unchanged number means that no new load was begun. The entering list must likewise stay
    // in its old folder, not end up in the archive with nothing loaded.
    QCOMPARE(Showing.LoadNumber(), Loads);
    QCOMPARE(Entering.CurrentFolder(), Dir.path() + QLatin1Char('/'));
    // One message is expected from each list, so exactly two. The log is polled because its text
    // may arrive late.
    QTRY_COMPARE(LogText().mid(LogBefore.size()).count(QStringLiteral("while a ZIP copy process is running")), 2);
    // Once released, the same list can enter the archive, so a refusal leaves no lasting state
    // behind.
    Hold.Release();
    QVERIFY(Load(Entering, Archive + QLatin1Char('/')));
}
