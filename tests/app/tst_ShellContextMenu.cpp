/*
 * Drives the real context menu with key presses and checks the verb it returns together with the
 * effects on disk, clipboard and log. Showing the menu blocks in its own event loop, so a test
 * first arms a timer through Choose or WhenMenu and then calls the function that shows the menu;
 * the timer fires inside that loop and picks the item. The set-up for the whole run builds a
 * private home with two desktop applications, while the set-up before a test refills the working
 * folder and makes a fresh log, owner window and poll parent.
 */
#include "../FaultMounts.h"
#include "../ModalDialog.h"
#include "app/core/Configuration.h"
#include "app/ui/FileCommands.h"
#include "app/ui/LogWindow_main.h"
#include "app/ui/MainForm_main.h"
#include "app/ui/ShellContextMenu.h"
#include "base/Log.h"
#include "base/LogRows.h"
#include "browser/core/FileList.h"
#include "core/FileNameCodec.h"
#include "core/TransferList.h"
#include "folders/ui/PropertiesDialog.h"
#include "platform/ProgramFolders.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Parent of the polls below; a test's polls that never fired end with it.
QObject *Polls = nullptr;

// Runs Action on the pop-up menu once it is open (on Expected, when given).
void WhenMenu(const std::function<void(QMenu *)> &Action, QMenu *Expected = nullptr)
{
    // A timer is needed because the caller is about to block in the menu: its ticks are delivered
    // by the menu's own event loop. Arming it after the menu call would be too late.
    auto *Poll = new QTimer(Polls);
    QObject::connect(Poll, &QTimer::timeout, [Poll, Action, Expected] {
        auto *Menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (Menu && (!Expected || Menu == Expected)) {
            // Stopped before Action, since Action may close the menu or start another event loop,
            // where a further tick would run it twice. The deletion is deferred because the
            // closure now running belongs to this timer's connection.
            Poll->stop();
            Poll->deleteLater();
            Action(Menu);
        }
    });
    Poll->start(10);
}

// Picks the item Name of the menu that opens next with the keys, as a user would, opening its
// submenu first where the item is in one; an empty Name presses Escape. Before runs first.
void Choose(const QString &Name, const std::function<void()> &Before = {})
{
    WhenMenu([Name, Before](QMenu *Menu) {
        if (Before)
            Before();
        // The search is recursive, so it also finds an item whose parent is a submenu that has not
        // been opened yet.
        auto *Item = Name.isEmpty() ? nullptr : Menu->findChild<QAction *>(Name);
        if (!Item) {
            QVERIFY2(Name.isEmpty(), qPrintable(Name));
            QTest::keyClick(Menu, Qt::Key_Escape);
            return;
        }
        // An item's parent tells where it sits: the menu itself for a direct item, another QMenu
        // for one in a submenu. Only the latter needs the extra step with the Right key.
        auto *Sub = qobject_cast<QMenu *>(Item->parent());
        if (Sub && Sub != Menu) {
            Menu->setActiveAction(Sub->menuAction());
            QTest::keyClick(Menu, Qt::Key_Right);
            // Waits for Sub by identity. Without it the poll could fire while the outer menu is
            // still the active pop-up and send Return to the wrong menu.
            WhenMenu(
                [Item](QMenu *Open) {
                    Open->setActiveAction(Item);
                    QTest::keyClick(Open, Qt::Key_Return);
                },
                Sub);
            return;
        }
        Menu->setActiveAction(Item);
        QTest::keyClick(Menu, Qt::Key_Return);
    });
}

// The names of the menu's visible items, submenus by their own name.
QStringList ItemNames(const QMenu *Menu)
{
    QStringList Names;
    // Separators and hidden items are left out, so a hidden Rename or Paste counts as not offered.
    // The order is that of the menu, which the tests compare too.
    for (const QAction *Item : Menu->actions())
        if (!Item->isSeparator() && Item->isVisible())
            Names << (Item->menu() ? Item->menu()->objectName() : Item->objectName());
    return Names;
}

// Takes the path as bytes, so names that are not valid UTF-8 can be created. Mode 0755 lets the
// scripts written here be run; a file that already exists keeps its mode and loses its content.
bool WriteRaw(const QByteArray &Path, const QByteArray &Data)
{
    const int Fd = open(Path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
    if (Fd < 0)
        return false;
    const bool Written = write(Fd, Data.constData(), size_t(Data.size())) == Data.size();
    // close comes first in the condition so that the descriptor is released even after a failed
    // write. A short write counts as failure as well.
    return close(Fd) == 0 && Written;
}

bool Exists(const QString &Path)
{
    struct stat St {
    };
    // lstat does not follow links, so a symbolic link whose target is gone still exists here. A
    // failure of any kind reads as absent.
    return lstat(EncodeFileName(Path).constData(), &St) == 0;
}

// Whether an error entry (kind 1; the log keeps importance 1000 and above only) holds Text. A
// long entry is wrapped over several rows, at blanks.
bool LoggedError(QString Text)
{
    const TLogRows *Rows = TLog::Instance()->Rows();
    QString Errors;
    for (int R = 0; R < Rows->rowCount(); ++R)
        if (Rows->EntryKind(R) == lkError)
            Errors += Rows->index(R, TLogRows::colLog).data().toString();
    // Blanks go from both sides because a wrap may fall at any of them: rows "Could not" and "open
    // x" join to "Couldnotopenx", as does the text looked for. Rows of neighbouring entries are
    // joined too, so Text should be specific.
    return Errors.remove(QLatin1Char(' ')).contains(Text.remove(QLatin1Char(' ')));
}

// Replaces the whole clipboard with a single format, so markers left by an earlier copy or cut are
// gone. The clipboard takes ownership of the QMimeData.
void SetClipboard(const QString &Format, const QByteArray &Data)
{
    auto *Mime = new QMimeData;
    Mime->setData(Format, Data);
    QGuiApplication::clipboard()->setMimeData(Mime);
}

} // namespace

// The system context menu on the offscreen platform: what it offers, what it does itself (the
// clipboard, Open with, the trash, Properties), the verbs it leaves to the program, and the main
// window's handling of those verbs.
class tst_ShellContextMenu : public QObject
{
    Q_OBJECT
  private slots:
    void initTestCase();
    void init();
    void cleanup();
    void items_data();
    void items();
    void nothingForPathsNotOnDisk_data();
    void nothingForPathsNotOnDisk();
    void clipboardCopyAndCut_data();
    void clipboardCopyAndCut();
    void callerVerbsChangeNothing_data();
    void callerVerbsChangeNothing();
    void openWithDefaultFirstAndFilesWhole();
    void openWithFailureIsLogged();
    void trashAsksOnceOverTheOwner();
    void trashRefusalIsLoggedAndKept();
    void propertiesOpenOverTheOwner();
    void ownerGoneDuringMenu();
    void mainWindowVerbs();

  private:
    QString Path(const QString &Name) const { return FDir.filePath(Name); }
    void WriteEntry(const QString &Id, const QString &Name, const QString &Exec);

    // Lives as long as the test object: home, desktop data, scripts and trash are shared by the
    // tests, so a test that alters them has to put them back.
    QTemporaryDir FHome;
    // Emptied and refilled with a.txt and b.txt before each test.
    QTemporaryDir FDir;
    // File in which record.sh leaves the arguments it was started with.
    QString FRecord;
    // Window the menus open over. A test may delete or replace it, but must leave it null or
    // pointing to a live widget, as cleanup deletes it.
    QWidget *FOwner = nullptr;
    TLogWindow_Form *FLogWindow = nullptr;
};

// A QVERIFY failing in here leaves this helper only, though the running test is still marked as
// failed.
void tst_ShellContextMenu::WriteEntry(const QString &Id, const QString &Name, const QString &Exec)
{
    QVERIFY(WriteRaw(QFile::encodeName(FHome.filePath("xdg/applications/" + Id)),
                     QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nMimeType=text/plain;\n")
                         .arg(Name, Exec)
                         .toUtf8()));
}

void tst_ShellContextMenu::initTestCase()
{
    // The environment has to be in place before anything asks GIO for applications, or the user's
    // own desktop data would be used for the rest of the run.
    qputenv("ORVANEL_HOME", FHome.path().toUtf8());
    qputenv("HOME", FHome.path().toUtf8());
    // The desktop data is the test's own; GIO reads it once.
    for (const char *Name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"})
        qputenv(Name, FHome.filePath("xdg").toUtf8());
    for (const char *Name : {"XDG_DATA_DIRS", "XDG_CONFIG_DIRS"})
        qputenv(Name, FHome.filePath("xdg-none").toUtf8());
    SetProgramFolders(ResolveProgramFolders(FHome.path(), FHome.path()));
    QVERIFY(QDir().mkpath(FHome.filePath("xdg/applications")));
    FRecord = FHome.filePath("arguments");
    // The script ends each argument with a NUL, which no file name can contain, so arguments can
    // be told apart whatever they hold. It writes to a .part file and renames it, so once the
    // record exists it is complete. Both "%1.part" and "%1" are filled by the one arg call.
    QVERIFY(WriteRaw(
        QFile::encodeName(FHome.filePath("record.sh")),
        QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '%1.part'\nmv '%1.part' '%1'\n")
            .arg(FRecord)
            .toUtf8()));
    QVERIFY(WriteRaw(QFile::encodeName(FHome.filePath("vanishing.sh")), "#!/bin/sh\n"));
    // The ampersand in the name is deliberate: menus treat a single one as a shortcut mark, and a
    // test checks that it is doubled. %F passes the chosen files as separate arguments.
    WriteEntry("ov-recorder.desktop", "Recorder & Co", FHome.filePath("record.sh") + " %F");
    WriteEntry("ov-vanishing.desktop", "Vanishing", FHome.filePath("vanishing.sh") + " %F");
    // The cache lists Vanishing first while mimeapps.list below names the recorder as default. The
    // order seen in the submenu therefore shows that the default is honoured, not just the cache
    // order.
    QVERIFY(WriteRaw(QFile::encodeName(FHome.filePath("xdg/applications/mimeinfo.cache")),
                     "[MIME Cache]\ntext/plain=ov-vanishing.desktop;ov-recorder.desktop;\n"));
    QVERIFY(WriteRaw(QFile::encodeName(FHome.filePath("xdg/mimeapps.list")),
                     "[Default Applications]\ntext/plain=ov-recorder.desktop\n"));
}

void tst_ShellContextMenu::init()
{
    // Removes whatever the previous test created, such as odd names and subfolders, then makes the
    // folder again under the same path.
    QDir(FDir.path()).removeRecursively();
    QDir().mkpath(FDir.path());
    for (const char *Name : {"a.txt", "b.txt"})
        QVERIFY(WriteRaw(QFile::encodeName(Path(Name)), Name));
    TLog::Create(false);
    TLog::Instance()->SetVerboseLevel(1000);
    FLogWindow = new TLogWindow_Form;
    FOwner = new QWidget;
    FOwner->setGeometry(100, 100, 800, 600);
    FOwner->show();
    // Paste appears in the menu when the clipboard holds local files, so content left by another
    // test would change the expected items.
    QGuiApplication::clipboard()->clear();
    Polls = new QObject;
}

void tst_ShellContextMenu::cleanup()
{
    // First of all, because pending polls hold closures that refer to locals of the finished test.
    // One firing in a later event loop would use dead variables or act on the wrong menu.
    delete Polls;
    Polls = nullptr;
    for (QWidget *Window : QApplication::topLevelWidgets())
        if (qobject_cast<QDialog *>(Window))
            Window->close();
    // Before the log window goes, since the owner may be the main form, which was constructed with
    // that window. Deleting null is harmless when a test has already dropped the owner.
    delete FOwner;
    TLog::Shutdown(FHome.filePath("Logs/Log.txt"));
    delete FLogWindow;
}

void tst_ShellContextMenu::items_data()
{
    QTest::addColumn<QStringList>("Names");
    QTest::addColumn<bool>("CanRename");
    QTest::addColumn<QString>("Clipboard");
    QTest::addColumn<QStringList>("Items");
    // The fixed ends of the menu; the rows differ only in what stands between them, Paste before
    // Rename.
    const QStringList Before{"ShellMenu_open", "ShellMenu_OpenWith", "ShellMenu_cut", "ShellMenu_copy"};
    const QStringList After{"ShellMenu_delete", "ShellMenu_properties"};
    QTest::newRow("one entry") << QStringList{"a.txt"} << true << ""
                               << Before + QStringList{"ShellMenu_rename"} + After;
    QTest::newRow("one entry, no rename") << QStringList{"a.txt"} << false << "" << Before + After;
    QTest::newRow("files on the clipboard") << QStringList{"a.txt"} << true << "file:///etc/hostname\r\n"
                                            << Before + QStringList{"ShellMenu_paste", "ShellMenu_rename"} + After;
    QTest::newRow("no local file on the clipboard") << QStringList{"a.txt"} << false << "http://127.0.0.1/x\r\n"
                                                    << Before + After;
    // Rename is missing for several names. CanRename is not passed on in this case, as the call
    // for names has no such parameter.
    QTest::newRow("several names") << QStringList{"a.txt", "b.txt"} << false << "" << Before + After;
}

void tst_ShellContextMenu::items()
{
    QFETCH(QStringList, Names);
    QFETCH(bool, CanRename);
    QFETCH(QString, Clipboard);
    if (!Clipboard.isEmpty())
        SetClipboard(UriListMimeType, Clipboard.toUtf8());
    QStringList Items;
    // The names must be read while the menu is open. Items may be captured by reference because
    // the call below returns only after the menu has closed.
    Choose({}, [&] { Items = ItemNames(qobject_cast<QMenu *>(QApplication::activePopupWidget())); });
    const QString Verb = Names.size() == 1 ? ShowShellMenuForPath(FOwner, {200, 200}, Path(Names.front()), CanRename)
                                           : ShowShellMenuForNames(FOwner, {200, 200}, FDir.path() + "/", Names);
    QCOMPARE(Verb, QString()); // Escape
    QTEST(Items, "Items");
}

void tst_ShellContextMenu::nothingForPathsNotOnDisk_data()
{
    QTest::addColumn<QString>("Folder");
    QTest::addColumn<QStringList>("Names");
    QTest::newRow("inside an archive") << "" << QStringList{"/no/such/a.zip/docs/x.txt"};
    QTest::newRow("network") << "" << QStringList{"smb://server/share/"};
    QTest::newRow("relative") << "" << QStringList{"a.txt"};
    QTest::newRow("names, none on disk") << "/no/such/a.zip/" << QStringList{"x", "y"};
}

void tst_ShellContextMenu::nothingForPathsNotOnDisk()
{
    QFETCH(QString, Folder);
    QFETCH(QStringList, Names);
    // Makes the "relative" row meaningful: a.txt would be found from here if the path were looked
    // up against the current folder.
    QDir::setCurrent(FDir.path()); // a relative name that exists here is still no path
    bool Shown = false;
    Choose({}, [&] { Shown = true; });
    const QString Verb = Folder.isEmpty() ? ShowShellMenuForPath(FOwner, {10, 10}, Names.front(), true)
                                          : ShowShellMenuForNames(FOwner, {10, 10}, Folder, Names);
    QCOMPARE(Verb, QString());
    // Leaves time for several ticks of the 10 ms poll, so a menu left open after the call would be
    // noticed too.
    QTest::qWait(50);
    QVERIFY(!Shown);
    // The next init removes FDir, so the process must not stay in it.
    QDir::setCurrent(FHome.path());
    if (auto *Menu = QApplication::activePopupWidget())
        Menu->close();
}

void tst_ShellContextMenu::clipboardCopyAndCut_data()
{
    QTest::addColumn<QString>("Verb");
    QTest::newRow("copy") << "copy";
    QTest::newRow("cut") << "cut";
}

// Other file managers read the selection from the system clipboard; a cut stays a cut there.
void tst_ShellContextMenu::clipboardCopyAndCut()
{
    QFETCH(QString, Verb);
    // The blank, percent sign and hash all need escaping in a URL, and byte 0xff is not valid
    // UTF-8. The name survives only if the bytes are encoded and decoded without loss.
    const QString Odd = DecodeFileName(QFile::encodeName(FDir.path()) + "/50% #\xff.txt");
    QVERIFY(WriteRaw(EncodeFileName(Odd), "odd"));
    Choose("ShellMenu_" + Verb);
    // The folder comes without a trailing slash here and with one in items(), so both forms have
    // to work. The mid call strips the folder and the slash to leave the bare name.
    QCOMPARE(ShowShellMenuForNames(FOwner, {200, 200}, FDir.path(), {"a.txt", Odd.mid(FDir.path().size() + 1)}), Verb);
    const QMimeData *Data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(Data);
    QCOMPARE(TransferListFromMimeData(*Data), (QStringList{Path("a.txt"), Odd}));
    // The first line of this format is the verb, "copy" or "cut". The KDE format checked next says
    // the same with "0" or "1".
    QCOMPARE(Data->data(GnomeCopiedFilesMimeType).split('\n').front(), Verb.toLatin1());
    QCOMPARE(Data->data(KdeCutSelectionMimeType), QByteArray(Verb == "cut" ? "1" : "0"));
    QVERIFY(Exists(Path("a.txt")) && Exists(Odd)); // a cut moves nothing until a paste
}

void tst_ShellContextMenu::callerVerbsChangeNothing_data()
{
    QTest::addColumn<QString>("Verb");
    QTest::newRow("rename") << "rename";
    QTest::newRow("paste") << "paste";
}

void tst_ShellContextMenu::callerVerbsChangeNothing()
{
    QFETCH(QString, Verb);
    // Needed for the paste row, as Paste is offered only with local files on the clipboard. It
    // also gives the last check something to compare: neither verb may alter the clipboard.
    SetClipboard(UriListMimeType, FileUrlOfPath(Path("b.txt")) + "\r\n");
    Choose("ShellMenu_" + Verb);
    QCOMPARE(ShowShellMenuForPath(FOwner, {200, 200}, Path("a.txt"), true), Verb);
    QCOMPARE(QDir(FDir.path()).entryList(QDir::Files), (QStringList{"a.txt", "b.txt"}));
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->data(UriListMimeType), FileUrlOfPath(Path("b.txt")) + "\r\n");
}

// The default application first; a name a shell would run reaches the program as one argument.
void tst_ShellContextMenu::openWithDefaultFirstAndFilesWhole()
{
    // Run through a shell, this name would execute "touch x"; the loop at the end looks for that
    // file in the folders where it could land.
    const QString Hostile = Path("a\"b $(touch x);c.txt");
    QVERIFY(WriteRaw(EncodeFileName(Hostile), "text\n"));
    QStringList Applications;
    Choose("ShellMenu_openwith_ov-recorder.desktop", [&] {
        const auto *Sub = QApplication::activePopupWidget()->findChild<QMenu *>("ShellMenu_OpenWith");
        for (const QAction *Item : Sub->actions())
            Applications << Item->text();
    });
    QCOMPARE(ShowShellMenuForNames(FOwner, {200, 200}, FDir.path(), {"a\"b $(touch x);c.txt", "a.txt"}),
             QString("openwith"));
    QCOMPARE(Applications, (QStringList{"Recorder && Co", "Vanishing"}));
    // The program is a separate process and may still be running when the menu call returns.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(FRecord), 10000);
    QFile Record(FRecord);
    QVERIFY(Record.open(QIODevice::ReadOnly));
    // Both files in one record show a single start with two arguments. One start per file would
    // leave just the last name, as the script replaces its record.
    QCOMPARE(Record.readAll(), EncodeFileName(Hostile) + '\0' + EncodeFileName(Path("a.txt")) + '\0');
    for (const QString &Where : {FDir.path(), QDir::currentPath(), FHome.path()})
        QVERIFY2(!QFile::exists(Where + "/x"), qPrintable(Where));
}

void tst_ShellContextMenu::openWithFailureIsLogged()
{
    // The program goes between the menu's opening and the choice.
    Choose("ShellMenu_openwith_ov-vanishing.desktop", [&] { QFile::remove(FHome.filePath("vanishing.sh")); });
    QCOMPARE(ShowShellMenuForPath(FOwner, {200, 200}, Path("a.txt"), true), QString("openwith"));
    QVERIFY(LoggedError("Could not open " + Path("a.txt") + " with Vanishing: "));
    // Put back because initTestCase writes the script once for the whole run.
    QVERIFY(WriteRaw(QFile::encodeName(FHome.filePath("vanishing.sh")), "#!/bin/sh\n"));
}

void tst_ShellContextMenu::trashAsksOnceOverTheOwner()
{
    // "No" goes first: it must leave both files in place, and the "Yes" round then needs them.
    for (const bool Yes : {false, true}) {
        int Questions = 0;
        Choose("ShellMenu_delete", [&] {
            // Armed once the menu is open, so the handler is waiting when the choice of Delete
            // brings up the question. Counting the calls shows that two entries lead to one
            // question.
            WhenModal([&](QDialog *Box) {
                ++Questions;
                QCOMPARE(Box->parentWidget(), FOwner);
                QVERIFY(Box->findChild<QLabel *>("Message_Label")->text().contains("these 2 entries"));
                Box->findChild<QPushButton *>(Yes ? "Yes_Button" : "No_Button")->click();
            });
        });
        QCOMPARE(ShowShellMenuForNames(FOwner, {200, 200}, FDir.path(), {"a.txt", "b.txt"}), QString("delete"));
        QCOMPARE(Questions, 1);
        QCOMPARE(Exists(Path("a.txt")), !Yes);
        QCOMPARE(Exists(Path("b.txt")), !Yes);
    }
    // The trash lies under XDG_DATA_HOME, which initTestCase pointed into FHome.
    QVERIFY(Exists(FHome.filePath("xdg/Trash/files/a.txt")) && Exists(FHome.filePath("xdg/Trash/files/b.txt")));
}

void tst_ShellContextMenu::trashRefusalIsLoggedAndKept()
{
    // A small file system of its own inside FDir, where the move to the trash is expected to be
    // refused. The object is a local, so it is still there for the checks below; where no mount
    // can be made the test is skipped.
    const TTestMount Tmpfs = TTestMount::Tmpfs(Path("tmpfs"), "1m");
    OV_SKIP_UNLESS_MOUNTED(Tmpfs);
    const QString File = Tmpfs.Path() + "/kept.txt";
    QVERIFY(WriteRaw(EncodeFileName(File), "kept"));
    Choose("ShellMenu_delete",
           [] { WhenModal([](QDialog *Box) { Box->findChild<QPushButton *>("Yes_Button")->click(); }); });
    QCOMPARE(ShowShellMenuForPath(FOwner, {200, 200}, File, true), QString("delete"));
    QVERIFY(Exists(File));
    QVERIFY(LoggedError("Could not move " + File + " to the trash, it stays where it is: "));
}

void tst_ShellContextMenu::propertiesOpenOverTheOwner()
{
    Choose("ShellMenu_properties");
    QCOMPARE(ShowShellMenuForPath(FOwner, {200, 200}, Path("a.txt"), true), QString("properties"));
    // The verb returns while the dialog is still open, which is why it can be found as a child of
    // the owner afterwards. Cleanup closes it.
    auto *Dialog = FOwner->findChild<TPropertiesDialog *>();
    QVERIFY(Dialog && Dialog->isVisible());
    QVERIFY(!Dialog->isModal());
    // Retried because the final position may be set after the dialog is shown. The two offsets are
    // added: 12 across and 7 down give 19 and pass, 12 and 8 give 20 and do not.
    QTRY_VERIFY((Dialog->frameGeometry().center() - FOwner->frameGeometry().center()).manhattanLength() < 20);
}

// The menu's loop runs the program: a window closed meanwhile gets no command.
void tst_ShellContextMenu::ownerGoneDuringMenu()
{
    // The owner is deleted with the menu open, and Choose goes on to pick Copy from that same
    // menu. The menu must therefore outlive its owner, and the choice must come back as an empty
    // verb.
    Choose("ShellMenu_copy", [&] {
        delete FOwner;
        FOwner = nullptr;
    });
    QCOMPARE(ShowShellMenuForPath(FOwner = new QWidget, {200, 200}, Path("a.txt"), true), QString());
    const QMimeData *Data = QGuiApplication::clipboard()->mimeData();
    // init cleared the clipboard, so this format could only come from the Copy that must not
    // happen.
    QVERIFY(!Data || !Data->hasFormat(GnomeCopiedFilesMimeType));
}

// The verbs the main window acts on: Copy fills the program's clipboard besides the system's,
// Rename runs the program's rename, Paste copies the files another program put on the system
// clipboard.
void tst_ShellContextMenu::mainWindowVerbs()
{
    // The main form takes the owner's place, so cleanup deletes it and does so before the log
    // window it uses.
    delete FOwner;
    FOwner = nullptr;
    QDir().mkpath(Path("one"));
    QDir().mkpath(Path("other"));
    QVERIFY(WriteRaw(QFile::encodeName(Path("one/mine.txt")), "mine"));
    QVERIFY(WriteRaw(QFile::encodeName(Path("other/theirs.txt")), "theirs"));
    auto *Form = new TMainForm(FLogWindow);
    FOwner = Form;
    Form->setGeometry(0, 0, 1000, 700);
    Form->show();
    ProgramSettings().UseWindowsContextMenu = true;
    TFileList *List = Form->FileList(1);
    List->SetCurrentFolder(Path("one/"));
    // The folder is read in the background; selecting a row before its one entry has arrived would
    // select nothing.
    QTRY_VERIFY(!List->Loading() && List->Model()->rowCount() == 1);
    Form->SetActiveFileView(1);
    List->Selection()->select(List->Model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // NoUpdate moves the current index without touching the selection made in the line above.
    List->Selection()->setCurrentIndex(List->Model()->index(0, 0), QItemSelectionModel::NoUpdate);

    Choose("ShellMenu_copy");
    Form->FileCommands()->FileListViewContextPopup(1, {300, 300}, false);
    QCOMPARE(Form->FileClipboard, QStringList{Path("one/mine.txt")});
    QCOMPARE(TransferListFromMimeData(*QGuiApplication::clipboard()->mimeData()), QStringList{Path("one/mine.txt")});

    // Stands in for the prompt that asks for the new name: it fills in the value and returns true,
    // as if the user had accepted.
    Form->FileCommands()->Ask = [](const QString &, const QString &, QString &Value) {
        Value = "renamed.txt";
        return true;
    };
    Choose("ShellMenu_rename");
    Form->FileCommands()->FileListViewContextPopup(1, {300, 300}, false);
    QTRY_VERIFY(Exists(Path("one/renamed.txt")) && !Exists(Path("one/mine.txt")));

    // The menu of the folder itself, with the other program's list as xclip sets it.
    List->LoadCurrentFolder();
    QTRY_VERIFY(!List->Loading());
    List->Selection()->clear();
    SetClipboard(UriListMimeType, "file://" + QFile::encodeName(Path("other/theirs.txt")) + "\n");
    QStringList Items;
    Choose("ShellMenu_paste", [&] { Items = ItemNames(qobject_cast<QMenu *>(QApplication::activePopupWidget())); });
    Form->FileCommands()->FileListViewContextPopup(1, {300, 300}, false);
    QVERIFY(!Items.contains("ShellMenu_rename"));
    QCOMPARE(Form->FileClipboard, QStringList{Path("other/theirs.txt")});
    QTRY_VERIFY_WITH_TIMEOUT(Exists(Path("one/theirs.txt")), 10000);
    // The clipboard held a plain list of URLs with no cut marker, so the paste has to copy and
    // leave the source alone.
    QVERIFY(Exists(Path("other/theirs.txt")));
}

QTEST_MAIN(tst_ShellContextMenu)
#include "tst_ShellContextMenu.moc"
