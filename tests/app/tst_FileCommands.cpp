/*
 * Runs the file commands through the menus of a real main window and checks the outcome on disk,
 * in the lists and in the log. Before each test, init builds the log, its window and the main
 * form, with window 1 on folder "one" and window 2 on "two"; cleanup takes them down. A test
 * writes its files, lets Select reload the list and mark entries, and triggers a menu item. The
 * Ask and Confirm hooks answer in place of dialogs. Folder loads and file jobs can finish later,
 * so their results are waited for.
 */
#include "app/core/Configuration.h"
#include "app/ui/FileCommands.h"
#include "app/ui/LogWindow_main.h"
#include "app/ui/MainForm_main.h"
#include "app/ui/MainMenu.h"
#include "base/Log.h"
#include "base/LogRows.h"
#include "base/TranslationStrings.h"
#include "browser/core/FileList.h"
#include "browser/ui/FileListView_main.h"
#include "browser/ui/FileView_main.h"
#include "platform/DriveList.h"
#include "platform/ProgramFolders.h"

#include <QAbstractItemView>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Looks at one row at a time, so a text that the log has wrapped over two rows is not found;
// callers pass short pieces.
bool LogContains(const QString &Text)
{
    const TLogRows *Rows = TLog::Instance()->Rows();
    for (int R = 0; R < Rows->rowCount(); ++R)
        if (Rows->index(R, TLogRows::colLog).data().toString().contains(Text))
            return true;
    return false;
}

// Creates the file or replaces its contents, and closes it on return. A failed QVERIFY leaves just
// this helper: the test is marked as failed, but its caller goes on.
void WriteFile(const QString &Path, const QByteArray &Data = "x")
{
    QFile File(Path);
    QVERIFY(File.open(QIODevice::WriteOnly));
    File.write(Data);
}

} // namespace

// The file commands driven through the main window's menus, on the offscreen platform.
class tst_FileCommands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void menuStatesFollowSelectionAndClipboard();
    void contextMenuChoice_data();
    void contextMenuChoice();
    void copyToOtherWindow();
    void moveEmptiesClipboard();
    void newFolderMakesFirstLevelUnique();
    void newFile_data();
    void newFile();
    void rename_data();
    void rename();
    void deleteRemovesSelection();
    void editPassesPathAsOneArgument();
    void shareAsksFirst();
    void goToFolders();
    void goToFolderItems_data();
    void goToFolderItems();
    void driveMenuOffersWhatWorks();
    void shareSaysWhyItFailed();
    void fastCompareSelectsMissing();

private:
    // Opens Folder in window N and waits for the list.
    void Open(int N, const QString &Folder);
    // Selects the named entries of window N (the first one focused) and makes N active.
    void Select(int N, const QStringList &Names);
    // Takes the object name of a menu item. A test with a local variable called Item has to go
    // through MainMenu() instead.
    QAction *Item(const char *Name) { return FForm->MainMenu()->Item(QString::fromLatin1(Name)); }
    TFileCommands *Commands() { return FForm->FileCommands(); }
    // The next questions are answered with Answers in turn (OK); none left answers Cancel.
    void Answer(const QStringList &Answers);

    // FHome lasts for the whole run and serves as home, program folder and desktop data. FDir is
    // emptied before each test.
    QTemporaryDir FHome;
    QTemporaryDir FDir;
    TLogWindow_Form *FLogWindow = nullptr;
    TMainForm *FForm = nullptr;
};

// Runs once, before any window exists, so that lookups through these variables lead into FHome and
// not into the user's own folders.
void tst_FileCommands::initTestCase()
{
    qputenv("ORVANEL_HOME", FHome.path().toUtf8());
    qputenv("HOME", FHome.path().toUtf8());
    // The desktop data is the test's own: the text editor is a recording script.
    for (const char *Name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"})
        qputenv(Name, FHome.filePath("xdg").toUtf8());
    // Nothing creates "xdg-none", so a search of the system-wide directories finds no applications
    // there.
    for (const char *Name : {"XDG_DATA_DIRS", "XDG_CONFIG_DIRS"})
        qputenv(Name, FHome.filePath("xdg-none").toUtf8());
    SetProgramFolders(ResolveProgramFolders(FHome.path(), FHome.path()));
}

void tst_FileCommands::init()
{
    QVERIFY(FDir.isValid());
    // This removes the temporary directory itself as well; the mkpath calls below make it again
    // under the same path.
    QDir(FDir.path()).removeRecursively();
    QDir().mkpath(FDir.filePath("one"));
    QDir().mkpath(FDir.filePath("two"));
    TLog::Create(false);
    // The form is given this pointer, so the log window has to be built first.
    FLogWindow = new TLogWindow_Form;
    FForm = new TMainForm(FLogWindow);
    FForm->setGeometry(0, 0, 1000, 700);
    FForm->show();
    QVERIFY(QTest::qWaitForWindowExposed(FForm));
    // The settings are shared by the whole program and contextMenuChoice changes one of them, so
    // each test starts again from the same values.
    ProgramSettings().AskBeforeDelete = false;
    ProgramSettings().UseWindowsContextMenu = false;
    // The slash at the end matters: Open compares the list's current folder with this very text.
    Open(1, FDir.filePath("one/"));
    Open(2, FDir.filePath("two/"));
}

void tst_FileCommands::cleanup()
{
    // The form goes first, because it was given the log window, which is deleted last.
    delete FForm;
    TLog::Shutdown(FHome.filePath("Logs/Log.txt"));
    delete FLogWindow;
}

void tst_FileCommands::Open(int N, const QString &Folder)
{
    TFileList *List = FForm->FileList(N);
    List->SetCurrentFolder(Folder);
    // Both conditions are needed: the list may not be loading and still show the folder it had
    // before.
    QTRY_VERIFY(!List->Loading() && List->CurrentFolder() == Folder);
}

// The names have to exist on disk already. An empty list of names still reloads the window and
// makes it active, with nothing selected or focused.
void tst_FileCommands::Select(int N, const QStringList &Names)
{
    TFileList *List = FForm->FileList(N);
    // The files were written behind the list's back after init had opened the folder, so it is
    // read again.
    List->LoadCurrentFolder();
    QTRY_VERIFY(!List->Loading());
    // Waits until there are as many rows as entries on disk, hidden ones included, since the
    // search below would miss a row that is yet to come.
    QTRY_COMPARE(List->Model()->rowCount(), int(QDir(List->CurrentFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size()));
    FForm->SetActiveFileView(N);
    // clear() also drops the current index, so no focused entry is left over from an earlier call.
    List->Selection()->clear();
    for (const QString &Name : Names) {
        // Stays -1 when no row has the name, and the check below then reports which name was
        // missing.
        int Found = -1;
        for (int Row = 0; Row < List->Model()->rowCount(); ++Row)
            if (List->Model()->Item(Row).Data.Name == Name)
                Found = Row;
        QVERIFY2(Found >= 0, qPrintable(Name));
        const QModelIndex Index = List->Model()->index(Found, 0);
        List->Selection()->select(Index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The first name gets the focus; NoUpdate moves the current index without changing the
        // selection just made.
        if (Name == Names.first())
            List->Selection()->setCurrentIndex(Index, QItemSelectionModel::NoUpdate);
    }
}

void tst_FileCommands::Answer(const QStringList &Answers)
{
    // The lambda keeps its own copy of the answers and its own counter, hence mutable. With
    // {"inner"} the first question gets "inner" and true, the second gets false. Calling Answer
    // again starts from a new list.
    Commands()->Ask = [Answers, Next = 0](const QString &, const QString &, QString &Value) mutable {
        if (Next >= Answers.size())
            return false;
        Value = Answers.at(Next++);
        return true;
    };
}

// Goes through three states: nothing selected, a file, then a folder. Items that do not apply are
// hidden in the popup but disabled in the menu bar's menus, so the two groups are checked
// differently.
void tst_FileCommands::menuStatesFollowSelectionAndClipboard()
{
    WriteFile(FDir.filePath("one/a.txt"));
    QDir().mkpath(FDir.filePath("one/sub"));
    QMenu *Popup = FForm->MainMenu()->FilePopupMenu();
    QMenu *Edit = FForm->MainMenu()->Menu("MainMenu_Edit");
    QMenu *File = FForm->MainMenu()->Menu("MainMenu_File");

    Select(1, {});
    // Emitting aboutToShow makes the menus bring their items up to date without opening; it is
    // repeated after each change of selection or clipboard.
    emit Popup->aboutToShow();
    emit Edit->aboutToShow();
    emit File->aboutToShow();
    // Nothing copied: Paste and Move are not offered anywhere; nothing selected: no entry commands.
    for (const char *Name : {"FilePopup_Paste", "FilePopup_Move", "FilePopup_Run", "FilePopup_Copy", "FilePopup_Rename",
                             "FilePopup_Delete", "FilePopup_OpenWith", "FilePopup_ShareFolder"})
        QVERIFY2(!Item(Name)->isVisible(), Name);
    for (const char *Name : {"EditMenu_Paste", "EditMenu_Move", "EditMenu_Open", "EditMenu_Copy", "EditMenu_Delete",
                             "FileMenu_CopyTo", "FileMenu_Rename", "FileMenu_Edit"})
        QVERIFY2(!Item(Name)->isEnabled(), Name);
    QVERIFY(Item("FilePopup_New_Folder")->isVisible());

    Select(1, {"a.txt"});
    Item("FilePopup_Copy")->trigger();
    // Copy stores full paths, and the filled clipboard is what makes Paste and Move available in
    // the checks below.
    QCOMPARE(FForm->FileClipboard, QStringList{FDir.filePath("one/a.txt")});
    emit Popup->aboutToShow();
    emit Edit->aboutToShow();
    emit File->aboutToShow();
    for (const char *Name : {"FilePopup_Paste", "FilePopup_Move", "FilePopup_Run", "FilePopup_Copy", "FilePopup_Rename"})
        QVERIFY2(Item(Name)->isVisible(), Name);
    for (const char *Name : {"EditMenu_Paste", "EditMenu_Move", "EditMenu_Open", "FileMenu_CopyTo", "FileMenu_Edit"})
        QVERIFY2(Item(Name)->isEnabled(), Name);
    QVERIFY(!Item("FilePopup_ShareFolder")->isVisible());
    QVERIFY(!Item("FilePopup_OpenWith")->isVisible()); // no application listed: no empty submenu
    // The active window's own item is the one disabled.
    QVERIFY(!Item("FilePopup_Swap_Window1")->isEnabled());
    // Select made window 1 active, so window 2 is the one that can be switched to.
    QVERIFY(Item("FilePopup_Swap_Window2")->isEnabled());

    Select(1, {"sub"});
    emit Popup->aboutToShow();
    emit File->aboutToShow();
    QVERIFY(Item("FilePopup_ShareFolder")->isVisible());
    // A folder can be shared but neither previewed nor edited, the reverse of what the file
    // allowed for sharing and editing.
    QVERIFY(!Item("FilePopup_PreviewFile")->isVisible());
    QVERIFY(!Item("FileMenu_Edit")->isEnabled());
}

void tst_FileCommands::contextMenuChoice_data()
{
    QTest::addColumn<bool>("Setting");
    QTest::addColumn<bool>("Ctrl");
    // Without the hook the program's own menu opens whatever the setting and Ctrl say. With it,
    // the system menu opens when exactly one of the two is true.
    QTest::addColumn<bool>("HasSystemMenu");
    QTest::addColumn<bool>("System");
    QTest::newRow("own menu") << false << false << true << false;
    QTest::newRow("own menu, Ctrl held") << false << true << true << true;
    QTest::newRow("system menu") << true << false << true << true;
    QTest::newRow("system menu, Ctrl held") << true << true << true << false;
    QTest::newRow("no system menu hook") << true << false << false << false;
    QTest::newRow("no system menu hook, Ctrl held") << false << true << false << false;
}

void tst_FileCommands::contextMenuChoice()
{
    QFETCH(bool, Setting);
    QFETCH(bool, Ctrl);
    QFETCH(bool, HasSystemMenu);
    QFETCH(bool, System);
    WriteFile(FDir.filePath("one/a.txt"));
    Select(1, {"a.txt"});
    ProgramSettings().UseWindowsContextMenu = Setting;
    // Just the hook fills this list, so its being empty or not tells which menu was asked for.
    QStringList SystemPaths;
    if (HasSystemMenu)
        Commands()->ShowSystemContextMenu = [&](const QStringList &Paths, const QPoint &) { SystemPaths = Paths; };
    else
        Commands()->ShowSystemContextMenu = nullptr;
    QMenu *Popup = FForm->MainMenu()->FilePopupMenu();
    // The state of Ctrl travels inside the event, so no key has to be held down.
    QContextMenuEvent Event(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(50, 50), Ctrl ? Qt::ControlModifier : Qt::NoModifier);
    // Item views receive their context menu events through the viewport, so the event is sent
    // there and not to the view.
    QApplication::sendEvent(FForm->FileView(1)->FileList()->CurrentView()->viewport(), &Event);
    QCOMPARE(!SystemPaths.isEmpty(), System);
    if (System)
        QCOMPARE(SystemPaths, QStringList{FDir.filePath("one/a.txt")});
    // The program's own menu has to open without blocking, or sendEvent would not have returned by
    // now.
    QCOMPARE(Popup->isVisible(), !System);
    Popup->hide();
}

void tst_FileCommands::copyToOtherWindow()
{
    WriteFile(FDir.filePath("one/a.txt"), "alpha");
    WriteFile(FDir.filePath("one/b.txt"), "beta");
    QDir().mkpath(FDir.filePath("one/dir"));
    WriteFile(FDir.filePath("one/dir/c.txt"));
    Select(1, {"a.txt", "b.txt", "dir"});
    // Passing false asks for a copy. The call fills CopyMoveList and prepares the menu of target
    // windows; the copying starts when one of its items is triggered.
    Commands()->CopyMoveTo(false, QPoint(10, 10));
    QMenu *Menu = FForm->MainMenu()->CopyMovePopupMenu();
    QCOMPARE(FForm->MainMenu()->CopyMoveCaption()->text(), QString("copy 1 folder and 2 files"));
    QCOMPARE(FForm->CopyMoveList.size(), 3);
    QVERIFY(!FForm->CopyMoveIsMove);
    // Window 1 holds the selected entries, so it is not offered as a target.
    QVERIFY(!Item("CopyMovePopup_Window1")->isEnabled());
    Menu->hide();
    Item("CopyMovePopup_Window2")->trigger();
    // Waiting for the file inside "dir" shows that folders are copied with their contents.
    QTRY_VERIFY(QFile::exists(FDir.filePath("two/dir/c.txt")) && QFile::exists(FDir.filePath("two/b.txt")));
    QVERIFY(QFile::exists(FDir.filePath("two/a.txt")));
    // The source has to remain, as this was not a move.
    QVERIFY(QFile::exists(FDir.filePath("one/a.txt")));
}

void tst_FileCommands::moveEmptiesClipboard()
{
    WriteFile(FDir.filePath("one/a.txt"));
    WriteFile(FDir.filePath("one/b.txt"));
    Select(1, {"a.txt", "b.txt"});
    Item("EditMenu_Copy")->trigger();
    QCOMPARE(FForm->FileClipboard.size(), 2);
    // Makes window 2 active, so the Move below takes its folder as the target for the paths copied
    // in window 1.
    Select(2, {});
    Item("EditMenu_Move")->trigger();
    QTRY_VERIFY(QFile::exists(FDir.filePath("two/a.txt")) && QFile::exists(FDir.filePath("two/b.txt")));
    // Once the job has ended the moved entries are no longer offered for a paste.
    QTRY_VERIFY(FForm->FileClipboard.isEmpty());
    emit FForm->MainMenu()->Menu("MainMenu_Edit")->aboutToShow();
    QVERIFY(!Item("EditMenu_Paste")->isEnabled());
}

void tst_FileCommands::newFolderMakesFirstLevelUnique()
{
    QDir().mkpath(FDir.filePath("one/Projects"));
    // With nothing focused, the new folder goes into "one" itself.
    Select(1, {});
    Answer({"Projects/2024/Q1"});
    Item("FilePopup_New_Folder")->trigger();
    // "Projects" is taken, so the first level becomes "Projects 1" and the rest is made below it;
    // the next check shows that the existing folder got nothing.
    QVERIFY(QFileInfo(FDir.filePath("one/Projects 1/2024/Q1")).isDir());
    QVERIFY(!QFileInfo(FDir.filePath("one/Projects/2024")).exists());
    // With a folder focused, the new folder goes into it.
    Select(1, {"Projects"});
    Answer({"inner"});
    Item("FilePopup_New_Folder")->trigger();
    QVERIFY(QFileInfo(FDir.filePath("one/Projects/inner")).isDir());
}

void tst_FileCommands::newFile_data()
{
    QTest::addColumn<QString>("Item");
    QTest::addColumn<QString>("Answer");
    QTest::addColumn<QString>("Created");
    QTest::newRow("text file gets .txt") << "FilePopup_New_Textfile" << "readme" << "readme.txt";
    QTest::newRow("text file keeps .TXT") << "FilePopup_New_Textfile" << "README.TXT" << "README.TXT";
    QTest::newRow("html file") << "FilePopup_New_HTMLFile" << "index" << "index.html";
    QTest::newRow("zip file") << "FilePopup_New_ZipFile" << "pack" << "pack.zip";
    QTest::newRow("plain file") << "FilePopup_New_File" << "Makefile" << "Makefile";
}

void tst_FileCommands::newFile()
{
    QFETCH(QString, Item);
    QFETCH(QString, Answer);
    QFETCH(QString, Created);
    Select(1, {});
    // The fetched variables Item and Answer hide the members of the same names, hence this-> here
    // and the call through MainMenu() below.
    this->Answer({Answer});
    FForm->MainMenu()->Item(Item)->trigger();
    // init left the folder empty, so comparing the whole list also shows that no second file was
    // made.
    QCOMPARE(QDir(FDir.filePath("one")).entryList(QDir::Files), QStringList{Created});
}

void tst_FileCommands::rename_data()
{
    QTest::addColumn<QString>("NewName");
    QTest::addColumn<QStringList>("Files");
    // Names the files expected afterwards, sorted by name. A refused rename leaves both as they
    // were and logs a message containing the third column; an empty one means that the log is not
    // searched.
    QTest::addColumn<QString>("Logged");
    QTest::newRow("unchanged name") << "a.txt" << QStringList{"a.txt", "b.txt"} << "already exists";
    QTest::newRow("name of another file") << "b.txt" << QStringList{"a.txt", "b.txt"} << "already exists";
    QTest::newRow("letter case only") << "A.txt" << QStringList{"A.txt", "b.txt"} << "";
    QTest::newRow("new name") << "c.txt" << QStringList{"b.txt", "c.txt"} << "";
    QTest::newRow("slash") << "x/c.txt" << QStringList{"a.txt", "b.txt"} << "Could not rename";
    QTest::newRow("empty") << "" << QStringList{"a.txt", "b.txt"} << "Could not rename";
}

void tst_FileCommands::rename()
{
    QFETCH(QString, NewName);
    QFETCH(QStringList, Files);
    QFETCH(QString, Logged);
    WriteFile(FDir.filePath("one/a.txt"), "alpha");
    WriteFile(FDir.filePath("one/b.txt"), "beta");
    // The folder "x" really exists, so "x/c.txt" would be a usable path: the row with the slash is
    // refused for the slash, not for a missing folder.
    QDir().mkpath(FDir.filePath("one/x"));
    Select(1, {"a.txt"});
    Answer({NewName});
    Item("FileMenu_Rename")->trigger();
    QCOMPARE(QDir(FDir.filePath("one")).entryList(QDir::Files, QDir::Name), Files);
    QFile B(FDir.filePath("one/b.txt"));
    if (B.open(QIODevice::ReadOnly))
        QCOMPARE(B.readAll(), QByteArray("beta")); // never replaced
    if (!Logged.isEmpty())
        QVERIFY(LogContains(Logged));
}

void tst_FileCommands::deleteRemovesSelection()
{
    WriteFile(FDir.filePath("one/a.txt"));
    WriteFile(FDir.filePath("one/keep.txt"));
    // The selected folder is not empty, so deleting has to go down into it. init turned the
    // question before deleting off.
    QDir().mkpath(FDir.filePath("one/dir/deeper"));
    Select(1, {"a.txt", "dir"});
    Item("FileMenu_Delete")->trigger();
    QTRY_COMPARE(QDir(FDir.filePath("one")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"keep.txt"});
}

void tst_FileCommands::editPassesPathAsOneArgument()
{
    const QString Record = FDir.filePath("record");
    const QString Script = FHome.filePath("record.sh");
    // The script writes the number of its arguments on one line and then the first argument. It
    // writes to a .tmp file and renames that at the end, so once the record exists it is complete.
    WriteFile(Script, "#!/bin/sh\nprintf '%s\\n' \"$#\" > '" + Record.toUtf8() + ".tmp'\nprintf '%s' \"$1\" >> '"
                          + Record.toUtf8() + ".tmp'\nmv '" + Record.toUtf8() + ".tmp' '" + Record.toUtf8() + "'\n");
    // The script needs the execute permission to be started as the editor.
    QFile::setPermissions(Script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir().mkpath(FHome.filePath("xdg/applications"));
    // The desktop entry offers the script for text/plain and mimeapps.list makes it the default.
    // Both stay in FHome for later tests; menuStatesFollowSelectionAndClipboard, which expects no
    // application to be listed, is declared earlier and so runs before.
    WriteFile(FHome.filePath("xdg/applications/recorder.desktop"),
              "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + Script.toUtf8() + " %f\nMimeType=text/plain;\n");
    WriteFile(FHome.filePath("xdg/mimeapps.list"), "[Default Applications]\ntext/plain=recorder.desktop\n");

    // The quote, the spaces, $( ) and the semicolon all mean something to a shell. Were the path
    // put into a command line, it would be split or "touch x" would run.
    const QString Name = "a\"b $(touch x);c.txt";
    WriteFile(FDir.filePath("one/" + Name));
    Select(1, {Name});
    Item("FileMenu_Edit")->trigger();
    QTRY_VERIFY(QFile::exists(Record));
    QFile Recorded(Record);
    QVERIFY(Recorded.open(QIODevice::ReadOnly));
    // One argument, equal to the full path byte for byte.
    QCOMPARE(Recorded.readAll(), "1\n" + FDir.filePath("one/" + Name).toUtf8());
    // A file "x" would be the trace of a shell having run the name; it could land in the entry's
    // folder or in the test's working directory.
    QVERIFY(!QFile::exists(FDir.filePath("one/x")));
    QVERIFY(!QFile::exists(QDir::current().filePath("x")));
}

void tst_FileCommands::shareAsksFirst()
{
    QDir().mkpath(FDir.filePath("one/pub"));
    Select(1, {"pub"});
    QString Asked;
    // Keeps the question for the check below and declines it.
    Commands()->Confirm = [&](const QString &Question) {
        Asked = Question;
        return false;
    };
    Item("FilePopup_ShareFolder")->trigger();
    // The question has to name the folder by its full path, so the user sees what would be shared.
    QVERIFY(Asked.contains(FDir.filePath("one/pub")));
    QVERIFY(!LogContains("shared folder list")); // declined: nothing was shared or tried
}

void tst_FileCommands::goToFolders()
{
    QDir().mkpath(FDir.filePath("one/sub"));
    Open(1, FDir.filePath("one/sub/"));
    FForm->SetActiveFileView(1);
    Item("EditMenu_GoToParentFolder")->trigger();
    QTRY_COMPARE(FForm->FileList(1)->CurrentFolder(), FDir.filePath("one/"));
    Item("EditMenu_GoToRootFolder")->trigger();
    // The expected root is worked out from this machine's drives, since the temporary folder may
    // lie on a mount of its own.
    QTRY_COMPARE(FForm->FileList(1)->CurrentFolder(), RootFolderOf(FDir.filePath("one/"), ReadDrives()));
    // A special folder that is not made yet is offered disabled; once it exists it opens.
    QDir(FHome.filePath("Desktop")).removeRecursively();
    emit FForm->MainMenu()->Menu("EditMenu_GoToFolder")->aboutToShow();
    QVERIFY(Item("EditMenu_GoToFolder_Desktop")->isVisible());
    QVERIFY(!Item("EditMenu_GoToFolder_Desktop")->isEnabled());
    QDir().mkpath(FHome.filePath("Desktop"));
    // The folder was made after the last refresh, so the menu has to be brought up to date again
    // before the item can be enabled.
    emit FForm->MainMenu()->Menu("EditMenu_GoToFolder")->aboutToShow();
    QVERIFY(Item("EditMenu_GoToFolder_Desktop")->isEnabled());
    Item("EditMenu_GoToFolder_Desktop")->trigger();
    QTRY_COMPARE(FForm->FileList(1)->CurrentFolder(), FHome.filePath("Desktop/"));
}

void tst_FileCommands::goToFolderItems_data()
{
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QString>("Caption");
    QTest::addColumn<QString>("Folder"); // relative to the home; "" hidden
    QTest::newRow("system folder") << "EditMenu_GoToFolder_Windows"
                                   << "System folder (/usr)"
                                   << "/usr/";
    // "=app" is a marker, not a path: the program's folder is known at run time and is filled in
    // by goToFolderItems.
    QTest::newRow("program folder") << "EditMenu_GoToFolder_Orvanel"
                                    << "Orvanel folder"
                                    << "=app";
    QTest::newRow("pictures") << "EditMenu_GoToFolder_MyPictures"
                              << "Pictures"
                              << "Pictures/";
    QTest::newRow("documents") << "EditMenu_GoToFolder_PersonalData"
                               << "Documents"
                               << "Documents/";
    // This folder belongs under XDG_CONFIG_HOME and the trash under XDG_DATA_HOME; initTestCase
    // points both at "xdg", so the two rows share that start.
    QTest::newRow("autostart") << "EditMenu_GoToFolder_StartUp"
                               << "Autostart"
                               << "xdg/autostart/";
    QTest::newRow("downloads") << "EditMenu_GoToFolder_Downloads"
                               << "Downloads"
                               << "Downloads/";
    QTest::newRow("music") << "EditMenu_GoToFolder_Music"
                           << "Music"
                           << "Music/";
    QTest::newRow("videos") << "EditMenu_GoToFolder_Videos"
                            << "Videos"
                            << "Videos/";
    QTest::newRow("public") << "EditMenu_GoToFolder_Public"
                            << "Public"
                            << "Public/";
    QTest::newRow("trash") << "EditMenu_GoToFolder_Trash"
                           << "Trash"
                           << "xdg/Trash/files/";
    // These six rows have no caption and no folder, which tells the test to expect a hidden item
    // and stop there.
    for (const char *Name : {"Cockies", "Favorites", "History", "NetHood", "Recent", "SendTo"})
        QTest::newRow(Name) << QString("EditMenu_GoToFolder_") + Name << QString() << QString();
}

void tst_FileCommands::goToFolderItems()
{
    QFETCH(QString, Name);
    QFETCH(QString, Caption);
    QFETCH(QString, Folder);
    QAction *GoTo = FForm->MainMenu()->Item(Name);
    QVERIFY(GoTo);
    QMenu *Menu = FForm->MainMenu()->Menu("EditMenu_GoToFolder");
    emit Menu->aboutToShow();
    // Folders this system has no equivalent of are not offered at all.
    QCOMPARE(GoTo->isVisible(), !Folder.isEmpty());
    if (Folder.isEmpty())
        return;
    QCOMPARE(GoTo->text().section(QLatin1Char('\t'), 0, 0), Caption); // the shortcut text follows a tab
    // Turns the column into a full path: "=app" becomes the program's folder, "/usr/" is taken as
    // it is, and "Pictures/" is put below FHome.
    const QString Path = Folder == "=app"         ? ProgramFolders().ApplicationFolder
                         : Folder.startsWith('/') ? Folder
                                                  : FHome.filePath(Folder);
    // A folder that does not exist is offered disabled, so it is made first. mkpath also succeeds
    // when the folder is already there, as with /usr.
    QVERIFY(QDir().mkpath(Path));
    emit Menu->aboutToShow();
    QVERIFY(GoTo->isEnabled());
    // The item acts on the active window, and window 1 is the one checked below.
    FForm->SetActiveFileView(1);
    GoTo->trigger();
    QTRY_COMPARE(FForm->FileList(1)->CurrentFolder(), Path);
}

void tst_FileCommands::driveMenuOffersWhatWorks()
{
    QMenu *Drive = FForm->MainMenu()->DriveOptionsPopupMenu();
    // Formatting always fails here: not offered. "/" has nothing to eject.
    Open(1, "/");
    FForm->SetActiveFileView(1);
    emit Drive->aboutToShow();
    // The two unavailable commands are treated differently: formatting is hidden, while ejecting
    // stays visible to the user's menu but disabled.
    QVERIFY(!Item("DriveOptions_FormatDrive")->isVisible());
    QVERIFY(!Item("DriveOptions_EjectDrive")->isEnabled());
    QVERIFY(Item("DriveOptions_DriveProperties")->isEnabled());
}

void tst_FileCommands::shareSaysWhyItFailed()
{
    QDir().mkpath(FDir.filePath("one/pub"));
    Select(1, {"pub"});
    // Agrees to the question, so the command goes on to the sharing itself.
    Commands()->Confirm = [](const QString &) { return true; };
    emit FForm->MainMenu()->FilePopupMenu()->aboutToShow();
    // The item depends on the "net" program: it has to be enabled exactly when that can be found
    // on this machine.
    QCOMPARE(Item("FilePopup_ShareFolder")->isEnabled(), !QStandardPaths::findExecutable("net").isEmpty());
    if (!Item("FilePopup_ShareFolder")->isEnabled())
        QSKIP("net (samba-common-bin) is not installed");
    // With this directory present the share could really be made, which would change the machine
    // and leave no failure to check.
    if (QFileInfo::exists("/var/lib/samba/usershares"))
        QSKIP("Samba user shares are set up here: the share would be made");
    Item("FilePopup_ShareFolder")->trigger();
    // The failure says why, and what net said (the log wraps long lines into rows).
    const TLogRows *Rows = TLog::Instance()->Rows();
    // Rows are joined without a separator, so a message that was wrapped can be found again as one
    // text.
    QString All;
    for (int R = 0; R < Rows->rowCount(); ++R)
        All += Rows->index(R, TLogRows::colLog).data().toString();
    // The expected message is built from the translation strings, so it follows the wording of the
    // language in force.
    QVERIFY2(All.contains(Tr(TStr::Trans_FilePopup_ShareFolder_Failed) + ": " +
                          Tr(TStr::Trans_FilePopup_ShareFolder_NotSetUp)),
             qPrintable(All));
    // This part is the output of "net" itself, which has to be passed on along with the program's
    // own explanation.
    QVERIFY(All.contains("usershare directory"));
}

void tst_FileCommands::fastCompareSelectsMissing()
{
    for (const char *Name : {"one/same.txt", "two/same.txt", "one/only-one.txt", "two/only-two.txt"})
        WriteFile(FDir.filePath(Name));
    // Window 2 is reloaded first and window 1 second, so both lists know the new files and window
    // 1 is the active one that gets compared with window 2.
    Select(2, {});
    Select(1, {});
    Item("EditMenu_FastCompare_Window2")->trigger();
    // Turns the selected rows into names, as row numbers depend on how the list is sorted.
    const auto Selected = [this](int N) {
        QStringList Names;
        for (int Row : FForm->FileList(N)->SelectedRows())
            Names << FForm->FileList(N)->Model()->Item(Row).Data.Name;
        return Names;
    };
    // "same.txt" exists on both sides and stays unselected. Each window selects what the other
    // lacks, including window 2, which is not active.
    QCOMPARE(Selected(1), QStringList{"only-one.txt"});
    QCOMPARE(Selected(2), QStringList{"only-two.txt"});
}

QTEST_MAIN(tst_FileCommands)
#include "tst_FileCommands.moc"
