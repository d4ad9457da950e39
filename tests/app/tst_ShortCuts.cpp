/*
 * Checks how key presses become menu commands, in two stages. The first writes a row's settings to
 * an ini file, loads them into the shortcut table, builds a menu with recording handlers and
 * offers it a made-up key event. The second shows the real main form over two temporary folders
 * and sends keys to its widgets, so that focus, selection and folder loading count too. The loaded
 * shortcuts and the language outlive a single test, so a test that changes them has to put them
 * back, and the form is started after its config file is written.
 */
#include "app/core/Configuration.h"
#include "app/core/ShortCuts.h"
#include "app/ui/FileCommands.h"
#include "app/ui/LogWindow_main.h"
#include "app/ui/MainForm_main.h"
#include "app/ui/MainMenu.h"
#include "base/Log.h"
#include "base/TranslationStrings.h"
#include "browser/core/FileList.h"
#include "browser/ui/FileListView_main.h"
#include "browser/ui/FileView_main.h"
#include "core/MemIniFile.h"
#include "platform/DriveList.h"
#include "platform/ProgramFolders.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The file is flushed and closed when File goes out of scope, so its content can be read right
// after the return. A failed open marks the running test as failed but leaves just this function;
// the caller runs on.
void WriteFile(const QString &Path, const QByteArray &Data)
{
    QFile File(Path);
    QVERIFY(File.open(QIODevice::WriteOnly));
    File.write(Data);
}

// The shortcut settings of an ini text.
void LoadSection(const QTemporaryDir &Dir, const QByteArray &Lines)
{
    // Empty Lines give a section header without entries, which is how the rows named "no section"
    // get the built-in shortcuts.
    const QString Name = Dir.filePath("shortcuts.ini");
    WriteFile(Name, "[ShortCut]\n" + Lines);
    LoadShortCuts(TMemIniFile(Name));
}

// A main menu whose items record their own name when run, but one without a handler.
struct TRecordingMenu {
    // Bar comes before Menu because Menu's initializer takes its address. Members are destroyed in
    // reverse order, so the bar also outlives the menu built on it.
    QMenuBar Bar;
    TMainMenu Menu{&Bar};
    QStringList Ran;
    static constexpr const char *HandlerLess = "View_Previews";

    TRecordingMenu()
    {
        // An action qualifies when the menu finds that same action under the action's own name,
        // which drops unnamed ones and those the menu does not look up. The set keeps a name from
        // being registered twice.
        QSet<QString> Names;
        for (QAction *Action : Bar.findChildren<QAction *>())
            if (!Action->objectName().isEmpty() && Menu.Item(Action->objectName()) == Action)
                Names << Action->objectName();
        // With no handler for this item, keys() can tell a key that is taken without effect from
        // one that is passed on.
        Names.remove(QLatin1String(HandlerLess));
        for (const QString &Name : Names)
            Menu.On(Name, &Bar, [this, Name] { Ran << Name; });
    }
};

} // namespace

// Keys to commands: the values of keys as Qt reports them, the settings, and the main menu's
// dispatch to the handlers registered for its items.
class tst_ShortCutTable : public QObject
{
    Q_OBJECT
  private slots:
    void keys_data();
    void keys();
    void everyEntryNamesAnItem();
    void texts_data();
    void texts();
    void languageFileNamesModifiers();
};

// The keys in the real main window, on the offscreen platform.
class tst_ShortCutKeys : public QObject
{
    Q_OBJECT
  private slots:
    // QtTest calls initTestCase once, but init and cleanup around each test and each data row, so
    // every row of listKeys gets a fresh main form.
    void initTestCase();
    void init();
    void cleanup();
    void listKeys_data();
    void listKeys();
    void pathBoxLeavesListAlone();
    void pasteThoughEditMenuOpenedDisabled();
    void keyPopupOpensAtFocusedRow();
    void menusShowShortCuts();
    void focusGivenToListReachesView();

  private:
    void StartForm();
    void StopForm();
    void Open(int N, const QString &Folder);
    void Select(int N, const QString &Name);
    QAbstractItemView *View(int N) const { return FForm->FileView(N)->FileList()->CurrentView(); }
    // The two parts are joined without a separator, so ConfigFolder has to end in one, and
    // initTestCase must have set the program folders before.
    QString ConfigFile() const { return ProgramFolders().ConfigFolder + "config.ini"; }

    QTemporaryDir FHome;
    QTemporaryDir FDir;
    TLogWindow_Form *FLogWindow = nullptr;
    TMainForm *FForm = nullptr;
};

void tst_ShortCutKeys::initTestCase()
{
    // The variables are set before the folders are resolved, so that lookups through them lead
    // into the temporary folder and not to the home of whoever runs the test. The config folder
    // must exist before init writes config.ini.
    qputenv("ORVANEL_HOME", FHome.path().toUtf8());
    qputenv("HOME", FHome.path().toUtf8());
    SetProgramFolders(ResolveProgramFolders(FHome.path(), FHome.path()));
    QVERIFY(QDir().mkpath(ProgramFolders().ConfigFolder));
}

void tst_ShortCutTable::keys_data()
{
    // A stored shortcut is one number: a key code plus 8192 for Shift, 16384 for Ctrl and 32768
    // for Alt. The 24629 used below, for example, is 8192 + 16384 + 53, where 53 is the key 5.
    // Zero binds no key.
    QTest::addColumn<QByteArray>("Section");
    QTest::addColumn<int>("Key");
    QTest::addColumn<Qt::KeyboardModifiers>("Modifiers");
    QTest::addColumn<int>("ScanCode"); // as X11 gives it; 0 where there is none
    QTest::addColumn<QString>("Ran");  // "" passed on, "-" swallowed without effect
    const Qt::KeyboardModifiers None, Pad = Qt::KeypadModifier, Ctrl = Qt::ControlModifier,
                                      ShiftCtrl = Qt::ShiftModifier | Qt::ControlModifier;
    QTest::newRow("no section: F5 copies") << QByteArray() << int(Qt::Key_F5) << None << 71 << "FileMenu_CopyTo";
    QTest::newRow("no section: Ctrl+A") << QByteArray() << int(Qt::Key_A) << Ctrl << 38 << "EditMenu_SelectAll";
    QTest::newRow("no section: number-pad +")
        << QByteArray() << int(Qt::Key_Plus) << Pad << 86 << "EditMenu_SelectMask";
    // F2 belongs to Rename in both the File menu and the pop-up by default, and the earlier entry
    // wins. The next two rows clear one and then both with 0, so F2 goes to the pop-up's item and
    // then to none.
    QTest::newRow("F2: the earlier of two items") << QByteArray() << int(Qt::Key_F2) << None << 68 << "FileMenu_Rename";
    QTest::newRow("Rename=0: F2 left to the pop-up's Rename")
        << QByteArray("MainForm_MainMenu_FileMenu_Rename=0\n") << int(Qt::Key_F2) << None << 68 << "FilePopup_Rename";
    QTest::newRow("both renames 0: F2 passed on")
        << QByteArray("MainForm_MainMenu_FileMenu_Rename=0\nMainForm_FilePopup_Rename=0\n") << int(Qt::Key_F2) << None
        << 68 << "";
    // 116 is F5 and 113 is F2, so two items share a key here and in the next row. Rename wins both
    // times, although the second row configures CopyTo: the place in the list decides, not which
    // item was set.
    QTest::newRow("Rename=116: F5 renames, not copies")
        << QByteArray("MainForm_MainMenu_FileMenu_Rename=116\n") << int(Qt::Key_F5) << None << 71 << "FileMenu_Rename";
    QTest::newRow("CopyTo=113: F2 still renames")
        << QByteArray("MainForm_MainMenu_FileMenu_CopyTo=113\n") << int(Qt::Key_F2) << None << 68 << "FileMenu_Rename";
    // With Shift held, Qt reports the character, here an exclamation mark, instead of the digit.
    // X11 key codes 10 and 13 are the physical keys 1 and 4, from which the digit can be
    // recovered. With code 0, two rows down, that is impossible and the key is passed on.
    QTest::newRow("Shift+Ctrl+1 as X11 gives it")
        << QByteArray() << int(Qt::Key_Exclam) << ShiftCtrl << 10 << "EditMenu_FastCompare_Window1";
    QTest::newRow("Shift+Ctrl+4 as X11 gives it")
        << QByteArray() << int(Qt::Key_Dollar) << ShiftCtrl << 13 << "EditMenu_FastCompare_Window4";
    QTest::newRow("Shift+Ctrl+! without a key code") << QByteArray() << int(Qt::Key_Exclam) << ShiftCtrl << 0 << "";
    // The keypad modifier separates this key from the main-row minus in the next row, which has no
    // command by default.
    QTest::newRow("number-pad minus") << QByteArray() << int(Qt::Key_Minus) << Pad << 82 << "EditMenu_SelectNone";
    QTest::newRow("main-row minus") << QByteArray() << int(Qt::Key_Minus) << None << 20 << "";
    QTest::newRow("number-pad *") << QByteArray() << int(Qt::Key_Asterisk) << Pad << 63 << "EditMenu_InvertSelection";
    QTest::newRow("number-pad Enter is Return") << QByteArray() << int(Qt::Key_Enter) << Pad << 104 << "EditMenu_Open";
    QTest::newRow("Return") << QByteArray() << int(Qt::Key_Return) << None << 36 << "EditMenu_Open";
    QTest::newRow("Backspace") << QByteArray() << int(Qt::Key_Backspace) << None << 22 << "EditMenu_GoToParentFolder";
    QTest::newRow("Ctrl+Backspace") << QByteArray() << int(Qt::Key_Backspace) << Ctrl << 22
                                    << "EditMenu_GoToRootFolder";
    QTest::newRow("Alt+F4") << QByteArray() << int(Qt::Key_F4) << Qt::KeyboardModifiers(Qt::AltModifier) << 70
                            << "MainMenu_Close";
    QTest::newRow("Shift+Ctrl+Alt+C") << QByteArray() << int(Qt::Key_C)
                                      << (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier) << 54
                                      << "View_Console";
    QTest::newRow("Ctrl+Alt+Return") << QByteArray() << int(Qt::Key_Return) << (Qt::ControlModifier | Qt::AltModifier)
                                     << 36 << "DriveOptions_DriveProperties";
    QTest::newRow("an unmapped key") << QByteArray() << int(Qt::Key_VolumeUp) << None << 123 << "";
    QTest::newRow("a modifier alone") << QByteArray() << int(Qt::Key_Control) << Ctrl << 37 << "";
    // The stored number has room for Shift, Ctrl and Alt but not for Meta. Ignoring the extra
    // modifier would make Meta+F5 act as F5 and copy, so the key has to be passed on.
    QTest::newRow("a modifier the value cannot hold")
        << QByteArray() << int(Qt::Key_F5) << Qt::KeyboardModifiers(Qt::MetaModifier) << 71 << "";
    QTest::newRow("an item without handler swallows") << QByteArray() << int(Qt::Key_P) << Ctrl << 33 << "-";
    QTest::newRow("\"abc\" gives the default")
        << QByteArray("MainForm_MainMenu_FileMenu_CopyTo=abc\n") << int(Qt::Key_F5) << None << 71 << "FileMenu_CopyTo";
    // 70000 exceeds 65535, the most that 16 bits hold, and is treated like text that is no number:
    // CopyTo keeps F5 instead of losing its key.
    QTest::newRow("70000 gives the default") << QByteArray("MainForm_MainMenu_FileMenu_CopyTo=70000\n")
                                             << int(Qt::Key_F5) << None << 71 << "FileMenu_CopyTo";
    QTest::newRow("a setting bound to nothing")
        << QByteArray("MainForm_MainMenu_EditMenu_GoToFolder_AdministrativeTools=123\n") << int(Qt::Key_F12) << None
        << 96 << "";
    QTest::newRow("stored: Shift+Ctrl+5") << QByteArray("MainForm_FilePopup_New_Folder=24629\n") << int(Qt::Key_Percent)
                                          << ShiftCtrl << 14 << "FilePopup_New_Folder";
    QTest::newRow("stored: number-pad /") << QByteArray("MainForm_FilePopup_New_Folder=111\n") << int(Qt::Key_Slash)
                                          << Pad << 106 << "FilePopup_New_Folder";
    QTest::newRow("stored number-pad /, main-row /")
        << QByteArray("MainForm_FilePopup_New_Folder=111\n") << int(Qt::Key_Slash) << None << 61 << "";
    // Qt turns Shift+Tab into a key of its own, Key_Backtab, which has to be mapped back to Tab:
    // 8201 is 8192 + 9.
    QTest::newRow("stored: Shift+Tab") << QByteArray("MainForm_FilePopup_New_Folder=8201\n") << int(Qt::Key_Backtab)
                                       << Qt::KeyboardModifiers(Qt::ShiftModifier) << 23 << "FilePopup_New_Folder";
    QTest::newRow("stored: Shift+Ctrl+Backspace")
        << QByteArray("MainForm_FilePopup_New_Folder=24584\n") << int(Qt::Key_Backspace) << ShiftCtrl << 22
        << "FilePopup_New_Folder";
    QTest::newRow("stored: number-pad 7")
        << QByteArray("MainForm_FilePopup_New_Folder=103\n") << int(Qt::Key_7) << Pad << 79 << "FilePopup_New_Folder";
    // 24651 is 8192 + 16384 + 75, Shift+Ctrl+K. A configured key replaces the default instead of
    // joining it, so Backspace no longer goes up.
    QTest::newRow("parent folder moved: Backspace stays")
        << QByteArray("MainForm_MainMenu_EditMenu_GoToParentFolder=24651\n") << int(Qt::Key_Backspace) << None << 22
        << "";
    QTest::newRow("parent folder on Shift+Ctrl+K") << QByteArray("MainForm_MainMenu_EditMenu_GoToParentFolder=24651\n")
                                                   << int(Qt::Key_K) << ShiftCtrl << 45 << "EditMenu_GoToParentFolder";
}

void tst_ShortCutTable::keys()
{
    QFETCH(QByteArray, Section);
    QFETCH(int, Key);
    QFETCH(Qt::KeyboardModifiers, Modifiers);
    QFETCH(int, ScanCode);
    QFETCH(QString, Ran);
    QTemporaryDir Dir;
    LoadSection(Dir, Section);
    TRecordingMenu Recording;
    Recording.Menu.ApplyTranslation();
    const QKeyEvent Event(QEvent::KeyPress, Key, Modifiers, quint32(ScanCode), 0, 0);
    // The pass with false asks whether the key would be taken and must run nothing; the pass with
    // true must answer the same and run the handler. A Ran of "-" is not empty, so it expects true
    // twice with nothing recorded.
    QCOMPARE(Recording.Menu.ShortCutKey(Event, false), !Ran.isEmpty());
    QVERIFY(Recording.Ran.isEmpty());
    QCOMPARE(Recording.Menu.ShortCutKey(Event, true), !Ran.isEmpty());
    QCOMPARE(Recording.Ran, Ran.isEmpty() || Ran == "-" ? QStringList() : QStringList{Ran});
    // Replaces the row's settings, which would otherwise stay in the shared table for the tests
    // that follow.
    LoadShortCuts(TMemIniFile(QString()));
}

void tst_ShortCutTable::everyEntryNamesAnItem()
{
    QMenuBar Bar;
    TMainMenu Menu(&Bar);
    // The fixed count makes an entry lost or added by accident show up, so a deliberate change to
    // the list has to change both numbers. One name used twice would leave 123 in the set.
    QCOMPARE(int(ShortCutList().size()), 124);
    QSet<QString> Names;
    for (const TShortCut &Entry : ShortCutList()) {
        QVERIFY2(Menu.Item(QLatin1String(Entry.MenuItem)), Entry.MenuItem);
        Names << QLatin1String(Entry.Name);
    }
    QCOMPARE(Names.size(), 124);
}

void tst_ShortCutTable::texts_data()
{
    QTest::addColumn<int>("Value");
    QTest::addColumn<QString>("Text");
    QTest::newRow("Shift before Ctrl") << 24625 << "Shift+Ctrl+1";
    QTest::newRow("Backspace") << 16392 << "Ctrl+Back";
    QTest::newRow("number-pad minus") << 109 << "Num -";
    // A number-pad digit shows as the bare digit, while the number-pad minus gets a prefix that
    // tells it from 189, the main-row minus.
    QTest::newRow("number-pad digit") << 96 << "0";
    QTest::newRow("none") << 0 << "";
    // A key without a name gives no text at all, not a lone "Shift+".
    QTest::newRow("a key without name") << (255 | smShift) << "";
    QTest::newRow("all three") << 57411 << "Shift+Ctrl+Alt+C";
    QTest::newRow("F24") << 135 << "F24";
    QTest::newRow("main-row minus") << 189 << "-";
    QTest::newRow("Ctrl+Alt+Return") << 49165 << "Ctrl+Alt+Return";
}

void tst_ShortCutTable::texts()
{
    QFETCH(int, Value);
    QTEST(ShortCutText(Value), "Text");
}

void tst_ShortCutTable::languageFileNamesModifiers()
{
    QTemporaryDir Dir;
    const QString Name = Dir.filePath("German.lng");
    WriteFile(Name, "[Translation]\nTrans_General_ShortCut_Shift=Umschalt+\nTrans_General_ShortCut_Ctrl=Strg+\n"
                    "Trans_General_ShortCut_Backspace=Rück\n");
    QVERIFY(LoadLanguage(Name));
    // The text is taken and the language reset before the comparison, because a failing QCOMPARE
    // returns at once and would leave the German words in place for later tests. 24584 is 8192 +
    // 16384 + 8, with 8 for Backspace.
    const QString Text = ShortCutText(24584);
    ResetLanguage();
    QCOMPARE(Text, QString("Umschalt+Strg+Rück"));
}

void tst_ShortCutKeys::init()
{
    // The settings must be in place before StartForm builds the form. 8305 is 8192 + 113,
    // Shift+F2. The other tests start without a config file and so with the default keys.
    if (QByteArray(QTest::currentTestFunction()) == "menusShowShortCuts")
        WriteFile(ConfigFile(), "[ShortCut]\nMainForm_MainMenu_FileMenu_Rename=8305\n");
    else
        QFile::remove(ConfigFile());
    // This removes FDir itself as well; the mkpath calls create it anew along with its folders.
    QDir(FDir.path()).removeRecursively();
    QVERIFY(QDir().mkpath(FDir.filePath("one/sub")));
    QVERIFY(QDir().mkpath(FDir.filePath("two")));
    WriteFile(FDir.filePath("one/a.txt"), "a");
    StartForm();
}

void tst_ShortCutKeys::cleanup()
{
    StopForm();
}

void tst_ShortCutKeys::StartForm()
{
    TLog::Create(false);
    FLogWindow = new TLogWindow_Form;
    FForm = new TMainForm(FLogWindow);
    FForm->setGeometry(0, 0, 1000, 700);
    FForm->show();
    QVERIFY(QTest::qWaitForWindowExposed(FForm));
    FForm->activateWindow();
    // Widgets get keyboard focus only in an active window, so the focus checks in the tests depend
    // on this wait.
    QVERIFY(QTest::qWaitForWindowActive(FForm));
    Open(1, FDir.filePath("one/"));
    Open(2, FDir.filePath("two/"));
}

void tst_ShortCutKeys::StopForm()
{
    // The form goes first because it was given the log window, which is deleted last, after the
    // log is shut down.
    delete FForm;
    FForm = nullptr;
    TLog::Shutdown(FHome.filePath("Logs/Log.txt"));
    delete FLogWindow;
    FLogWindow = nullptr;
}

void tst_ShortCutKeys::Open(int N, const QString &Folder)
{
    TFileList *List = FForm->FileList(N);
    List->SetCurrentFolder(Folder);
    // A folder loads in the background, so this waits for the loading to end with the right folder
    // current. The comparison is exact, so callers pass the trailing slash, as in "one/".
    QTRY_VERIFY(!List->Loading() && List->CurrentFolder() == Folder);
}

// Focuses window N's list with Name selected and focused (nothing for an empty Name).
void tst_ShortCutKeys::Select(int N, const QString &Name)
{
    TFileList *List = FForm->FileList(N);
    View(N)->setFocus();
    QTRY_VERIFY(View(N)->hasFocus());
    QCOMPARE(FForm->ActiveFileView(), N);
    List->Selection()->clearSelection();
    // Clears the current item, which clearSelection leaves in place. An item focused earlier would
    // otherwise fail the last check when Name is empty.
    List->Selection()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    for (int Row = 0; Row < List->Model()->rowCount(); ++Row)
        if (!Name.isEmpty() && List->Model()->Item(Row).Data.Name == Name)
            List->Selection()->setCurrentIndex(List->Model()->index(Row, 0),
                                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Covers both cases: a name missing from the list leaves no row focused and fails, and so does
    // a row still focused when none was asked for.
    QCOMPARE(List->FocusedRow() >= 0, !Name.isEmpty());
}

void tst_ShortCutKeys::listKeys_data()
{
    QTest::addColumn<QString>("Start"); // below the test folder
    QTest::addColumn<QString>("Selected");
    QTest::addColumn<int>("Key");
    QTest::addColumn<Qt::KeyboardModifiers>("Modifiers");
    QTest::addColumn<QString>("Expected"); // the folder afterwards, "/" for the root
    QTest::newRow("Return opens a folder") << "one/"
                                           << "sub" << int(Qt::Key_Return) << Qt::KeyboardModifiers() << "one/sub/";
    QTest::newRow("Return with nothing selected goes up")
        << "one/sub/"
        << "" << int(Qt::Key_Return) << Qt::KeyboardModifiers() << "one/";
    QTest::newRow("Shift+Return is the list's")
        << "one/"
        << "sub" << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier) << "one/sub/";
    QTest::newRow("Backspace goes up") << "one/sub/"
                                       << "" << int(Qt::Key_Backspace) << Qt::KeyboardModifiers() << "one/";
    QTest::newRow("Ctrl+Backspace goes to the root")
        << "one/sub/"
        << "" << int(Qt::Key_Backspace) << Qt::KeyboardModifiers(Qt::ControlModifier) << "/";
}

void tst_ShortCutKeys::listKeys()
{
    QFETCH(QString, Start);
    QFETCH(QString, Selected);
    QFETCH(int, Key);
    QFETCH(Qt::KeyboardModifiers, Modifiers);
    QFETCH(QString, Expected);
    Open(1, FDir.filePath(Start));
    Select(1, Selected);
    QTest::keyClick(View(1), Qt::Key(Key), Modifiers);
    const QString Folder = FDir.filePath(Start);
    // The folder must have changed by the time keyClick returns, so there is no wait here. The
    // root is worked out from the drive list, because the temporary folder need not lie on the
    // drive mounted at "/".
    QCOMPARE(FForm->FileList(1)->CurrentFolder(),
             Expected == "/" ? RootFolderOf(Folder, ReadDrives()) : FDir.filePath(Expected));
    QTRY_VERIFY(!FForm->FileList(1)->Loading());
}

void tst_ShortCutKeys::pathBoxLeavesListAlone()
{
    // With the question turned off, an F8 that wrongly reached the list would delete the file at
    // once instead of stopping at a dialog.
    ProgramSettings().AskBeforeDelete = false;
    Select(1, "a.txt");
    QComboBox *Box = FForm->FileView(1)->PathBox();
    Box->setFocus();
    QTRY_VERIFY(Box->hasFocus());
    QWidget *Edit = Box->lineEdit() ? static_cast<QWidget *>(Box->lineEdit()) : Box;
    QTest::keyClick(Edit, Qt::Key_F8);
    QTest::keyClick(Edit, Qt::Key_F5);
    // Nothing signals that an action did not happen, so a stray deletion or pop-up gets 300 ms to
    // appear.
    QTest::qWait(300);
    QVERIFY(QFile::exists(FDir.filePath("one/a.txt")));
    QVERIFY(!FForm->MainMenu()->CopyMovePopupMenu()->isVisible());
    // The same keys in the list act.
    Select(1, "a.txt");
    // Shows that the silence above came from the focus and not from dead keys. F5 is tried before
    // F8, which removes the file both need.
    QTest::keyClick(View(1), Qt::Key_F5);
    QTRY_VERIFY(FForm->MainMenu()->CopyMovePopupMenu()->isVisible());
    FForm->MainMenu()->CopyMovePopupMenu()->close();
    QTest::keyClick(View(1), Qt::Key_F8);
    QTRY_VERIFY(!QFile::exists(FDir.filePath("one/a.txt")));
}

void tst_ShortCutKeys::pasteThoughEditMenuOpenedDisabled()
{
    Select(1, "a.txt");
    QMenu *Edit = FForm->MainMenu()->Menu("MainMenu_Edit");
    // Opening the menu with nothing copied leaves Paste disabled, and it stays so after closing.
    // Ctrl+V further down must still paste, so the item's state from that moment must not decide.
    Edit->popup(QPoint(10, 10));
    QTRY_VERIFY(Edit->isVisible());
    Edit->close();
    QVERIFY(!FForm->MainMenu()->Item("EditMenu_Paste")->isEnabled()); // nothing to paste then
    QTest::keyClick(View(1), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(FForm->FileClipboard.size(), 1);
    Select(2, "");
    QTest::keyClick(View(2), Qt::Key_V, Qt::ControlModifier);
    QTRY_VERIFY(QFile::exists(FDir.filePath("two/a.txt")));
    QVERIFY(QFile::exists(FDir.filePath("one/a.txt")));
}

void tst_ShortCutKeys::keyPopupOpensAtFocusedRow()
{
    Select(1, "a.txt");
    // The mouse is parked near the lower right corner of the 1000 by 700 form, so a menu opening
    // at the cursor would miss At.
    QCursor::setPos(FForm->mapToGlobal(QPoint(900, 650)));
    const QPoint At = FForm->FileView(1)->FileList()->KeyPopupPos();
    QVERIFY(View(1)->viewport()->rect().contains(View(1)->viewport()->mapFromGlobal(At)));
    QTest::keyClick(View(1), Qt::Key_F6);
    QMenu *Popup = FForm->MainMenu()->CopyMovePopupMenu();
    QTRY_VERIFY(Popup->isVisible());
    QCOMPARE(Popup->pos(), At);
    Popup->close();
    // The menu key's context menu opens there too, wherever its event says.
    QContextMenuEvent ByKey(QContextMenuEvent::Keyboard, QPoint(1, 1), QCursor::pos());
    QApplication::sendEvent(View(1), &ByKey);
    QMenu *Context = FForm->MainMenu()->FilePopupMenu();
    QTRY_VERIFY(Context->isVisible());
    QCOMPARE(Context->pos(), At);
    Context->close();
}

void tst_ShortCutKeys::menusShowShortCuts()
{
    // config.ini holds Shift+F2 for the File menu's Rename (written by init).
    TMainMenu *Menu = FForm->MainMenu();
    // An item's text is its label, a tab and the shortcut. The setting for the File menu must not
    // spill over to the pop-up's Rename, which keeps F2.
    QCOMPARE(Menu->Item("FileMenu_Rename")->text(), QString("Rename\tShift+F2"));
    QCOMPARE(MenuItemShortCutText(Menu->Item("FileMenu_Rename")), QString("Shift+F2"));
    QCOMPARE(Menu->Item("FilePopup_Rename")->text(), QString("Rename\tF2"));
    QCOMPARE(Menu->Item("FileMenu_CopyTo")->text().section('\t', 1), QString("F5"));
    QCOMPARE(Menu->Item("EditMenu_GoToRootFolder")->text().section('\t', 1), QString("Ctrl+Back"));
    QCOMPARE(Menu->Item("EditMenu_FastCompare_Window1")->text().section('\t', 1), QString("Shift+Ctrl+1"));
    QVERIFY(!Menu->Item("FileMenu_CreateMD5")->text().contains('\t')); // no entry, no shortcut
    // The File menu draws the configured key right-aligned in bold on Rename's first line.
    QMenu *File = Menu->Menu("MainMenu_File");
    File->resize(File->sizeHint());
    const QImage Image = File->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect Rename = File->actionGeometry(Menu->Item("FileMenu_Rename"));
    QFont Bold = QApplication::font("QMenu");
    Bold.setBold(true);
    const QFontMetrics Metrics(Bold);
    int Leftmost = -1;
    // The scan starts 30 pixels plus the width of the bold label from the left, so the label is
    // not mistaken for the shortcut. It goes column by column and stops at the first with a dark
    // pixel, one whose red is below 150. If there is none, Leftmost stays -1 and the check fails.
    for (int X = Rename.left() + 30 + Metrics.horizontalAdvance("Rename") + 2; X < Rename.right() && Leftmost < 0; ++X)
        for (int Y = Rename.top() + 2; Y < Rename.top() + 2 + Metrics.lineSpacing(); ++Y)
            if (Image.pixelColor(X, Y).red() < 150)
                Leftmost = X;
    // With a right edge at 300 and a text 60 pixels wide, Expected is 236, and 233 to 239 pass.
    const int Expected = Rename.right() - 4 - Metrics.size(Qt::TextSingleLine, "Shift+F2").width();
    QVERIFY2(qAbs(Leftmost - Expected) <= 3, qPrintable(QString("%1 %2").arg(Leftmost).arg(Expected)));
    // An item outside the list shows its own shortcut.
    QAction Own;
    Own.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    QCOMPARE(MenuItemShortCutText(&Own), QString("Ctrl+E"));
    // The menus draw no shortcut of their own: the keys are never QAction shortcuts.
    for (QAction *Action : FForm->menuBar()->findChildren<QAction *>())
        QVERIFY2(Action->shortcut().isEmpty(), qPrintable(Action->objectName()));
}

void tst_ShortCutKeys::focusGivenToListReachesView()
{
    Open(1, FDir.filePath("one/sub/"));
    // Focus is given to the list widget around the view and has to end up in the view. The key
    // then goes to whichever widget really has the focus, not to one the test picks.
    FForm->FileView(1)->FileList()->setFocus();
    QTRY_VERIFY(View(1)->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // an empty folder: up a level
    QCOMPARE(FForm->FileList(1)->CurrentFolder(), FDir.filePath("one/"));
    QTRY_VERIFY(!FForm->FileList(1)->Loading());
}

int main(int argc, char **argv)
{
    QApplication App(argc, argv);
    tst_ShortCutTable Table;
    tst_ShortCutKeys Keys;
    // Both classes run, whichever fails.
    const int TableFailed = QTest::qExec(&Table, argc, argv);
    // The exit code is nonzero when either class has failures. It is no count: one failure in each
    // gives 1 | 1 = 1.
    return QTest::qExec(&Keys, argc, argv) | TableFailed;
}
#include "tst_ShortCuts.moc"
