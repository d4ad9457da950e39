/*
 * Drives the real main window through Qt Test, from its panes, menus and themes to stored
 * settings, language changes and closing while workers are busy. Each test function or data row
 * gets a fresh log, log window and main form from init(), and cleanup() takes them down again. The
 * files they work on lie mainly in one temporary home folder that lasts for the whole run, so
 * tests that write a configuration there remove it afterwards. Results that arrive through the
 * event loop or from worker threads are polled with the QTRY macros, and modal dialogs are
 * answered by handlers armed before the call that opens them.
 */
#include "../ModalDialog.h"
#include "../TestFiles.h"
#include "../TestWorkers.h"
#include "app/core/Configuration.h"
#include "app/ui/BrowsingArea.h"
#include "app/ui/LogWindow_main.h"
#include "app/ui/MainForm_main.h"
#include "app/ui/MainMenu.h"
#include "app/ui/ProgramBlock.h"
#include "base/Log.h"
#include "base/LogRows.h"
#include "base/TranslationStrings.h"
#include "browser/core/FileList.h"
#include "browser/ui/DriveList_main.h"
#include "browser/ui/DriveSelectionBar.h"
#include "browser/ui/FileListView_main.h"
#include "browser/ui/FileView_main.h"
#include "browser/ui/FolderInformationBar.h"
#include "console/ui/ConsoleWindow_main.h"
#include "core/FileNameCodec.h"
#include "core/WorkerThread.h"
#include "fileops/ui/Copy_Form_main.h"
#include "platform/ProgramFolders.h"
#include "platform/TempFolder.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSplitter>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace {

// Joins the message column of all rows without a separator and searches the result, so the caller
// can look for part of a message without knowing its row or what was logged around it.
bool LogContains(const QString &Text)
{
    const TLogRows *Rows = TLog::Instance()->Rows();
    QString All;
    for (int R = 0; R < Rows->rowCount(); ++R)
        All += Rows->index(R, TLogRows::colLog).data().toString();
    return All.contains(Text);
}

bool MakeZip(const QString &FileName, const QByteArray &Name, const QByteArray &Data)
{
    // ZIP_TRUNCATE makes an existing archive start out empty, so a second call with the same file
    // name leaves just the new entry in it.
    int Error = 0;
    zip_t *Archive = zip_open(QFile::encodeName(FileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &Error);
    if (!Archive)
        return false;
    // The last argument 0 leaves the buffer with the caller. libzip reads it as late as zip_close,
    // so Data has to stay alive until then, which the reference parameter ensures for the length
    // of this call.
    zip_source_t *Source = zip_source_buffer(Archive, Data.constData(), zip_uint64_t(Data.size()), 0);
    const bool Added = Source && zip_file_add(Archive, Name.constData(), Source, ZIP_FL_ENC_UTF_8) >= 0;
    // zip_close stands first in the expression so that it runs even when adding the entry failed;
    // with the operands swapped, a failed add would skip the close and leave the archive open.
    return zip_close(Archive) == 0 && Added;
}

// Button is the object name, not the caption, so this works in any language. The dialog must
// contain a button of that name, since the result of the search is used directly.
void Click(QDialog *Dialog, const char *Button)
{
    Dialog->findChild<QPushButton *>(QString::fromLatin1(Button))->click();
}

} // namespace

// Qt Test calls the private slots in the order of their declaration, which is not quite the order
// of the definitions below. A slot ending in _data fills the table for the slot of the same name,
// which then runs once per row with init() and cleanup() around each run.
class tst_MainForm : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void fourPanesAndMenus();
    void unwiredMenuItemsDisabled_data();
    void unwiredMenuItemsDisabled();
    void driveListWindowToggles();
    void driveButtonActivatesItsWindow();
    void treesFollowTheBlackTheme();
    void viewStylesSetRatios();
    void shareKeptAfterSplitterMoveAndResize();
    void exceptionIsLogged_data();
    void exceptionIsLogged();
    void configurationClampedAndWritten();
    void titleBarStaysOnScreen();
    void foldersRoundTrip_data();
    void foldersRoundTrip();
    void settingsDialogFromMenu();
    void activeWindow();
    void emptyDesktopBarStripHidden();
    void commandPromptOpensInTheActiveFolder_data();
    void commandPromptOpensInTheActiveFolder();
    void optionsMenuActsOnActiveWindow_data();
    void optionsMenuActsOnActiveWindow();
    void barMenusActOnTheirOwnWindow_data();
    void barMenusActOnTheirOwnWindow();
    void tabCyclesThroughVisibleWindows_data();
    void tabCyclesThroughVisibleWindows();
    void languageSwitchWhileWorkerLogs();
    void languageSwitchReachesEveryText();
    void helpOpensExtractedArchive_data();
    void helpOpensExtractedArchive();
    void closeWaitsForWorkersAndCleansOwnTempFolder();
    void closeInsideHandOverIsDeferred_data();
    void closeInsideHandOverIsDeferred();
    void closeTakesNoInput();
    void closeGivesUpOnStuckWorker();
    void closeAsksOnceWhileJobsRun_data();
    void closeAsksOnceWhileJobsRun();
    void terminateClosesEveryProgressWindow_data();
    void terminateClosesEveryProgressWindow();
    void terminateDuringAJobQuestion();

private:
    // Looks the item up by its object name and fires its action directly, without opening the
    // menu. The menu's aboutToShow is therefore not sent; tests that depend on it send it
    // themselves.
    void Trigger(const char *Name) { FForm->MainMenu()->Item(QString::fromLatin1(Name))->trigger(); }
    // Odd panes are in the left column (splitter 1) and even ones in the right (splitter 2); panes
    // 1 and 2 are the upper ones. PanelHeight(3) gives 3 % 2 = 1, so splitter 1, and 3 > 2, so
    // size index 1: the lower left pane.
    int PanelHeight(int N) { return FForm->BrowsingArea()->HorizontalSplitter(N % 2 ? 1 : 2)->sizes().at(N <= 2 ? 0 : 1); }
    void StopWatching();
    TCopy_Form *StartCopy(const QTemporaryDir &Dir, std::function<void(TCopy_Form *, QDialog *)> OnQuestion);
    // Shared by all tests of the run and deleted with the test object. What one test leaves in it
    // is seen by the next main form.
    QTemporaryDir FHome;
    TLogWindow_Form *FLogWindow = nullptr;
    TMainForm *FForm = nullptr;
};

// Runs once, before the first init(), so the environment and the program folders point to the
// temporary home before a main form exists that could read or write them.
void tst_MainForm::initTestCase()
{
    qputenv("ORVANEL_HOME", FHome.path().toUtf8());
    qputenv("HOME", FHome.path().toUtf8()); // the panes list the home folder: never the real one
    // No desktop data: nothing the program opens starts an application of this machine.
    for (const char *Name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"})
        qputenv(Name, FHome.filePath("xdg").toUtf8());
    // With the temporary home given for both arguments, the Config and Languages folders that the
    // tests fill below FHome are the ones the program uses.
    SetProgramFolders(ResolveProgramFolders(FHome.path(), FHome.path()));
}

void tst_MainForm::init()
{
    // The order matters: the log exists before the window for it, and the main form is handed that
    // window. The form has the fixed size 1000 x 700, which leaves each pane enough room for the
    // size checks.
    TLog::Create(false);
    FLogWindow = new TLogWindow_Form;
    FForm = new TMainForm(FLogWindow);
    FForm->setGeometry(0, 0, 1000, 700);
    FForm->show();
    // Focus, mouse and layout checks need a window that is really on the screen, so no test starts
    // before the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(FForm));
}

// The lists watch their folders with a worker each; tests that count workers switch them off
// so that only the workers they start remain.
void tst_MainForm::StopWatching()
{
    for (int N = 1; N <= 4; ++N)
        FForm->FileList(N)->SetWatchFolder(false);
    // Switching the watching off does not mean that the threads have gone at once, so the count is
    // polled. Tests that call this can later take a count of zero as proof that their own workers
    // ended.
    QTRY_COMPARE(TWorkerThread::LiveCount(), 0);
}

void tst_MainForm::cleanup()
{
    // The form goes first because it was given the log window, then the log is shut down with the
    // file to write to, and the log window goes last.
    delete FForm;
    TLog::Shutdown(FHome.filePath("Logs/Log.txt"));
    delete FLogWindow;
}

void tst_MainForm::fourPanesAndMenus()
{
    for (int N = 1; N <= 4; ++N) {
        // The panel's object name carries its number, so this also proves that FileViewPanel(N)
        // returns the N-th panel and not a neighbour.
        QFrame *Panel = FForm->BrowsingArea()->FileViewPanel(N);
        QCOMPARE(Panel->objectName(), QStringLiteral("FileViewPanel%1").arg(N));
        QVERIFY(Panel->isVisible());
        QVERIFY(Panel->width() > 100 && Panel->height() > 100);
    }
    // each pane lists a folder: the home folder without a start folder
    for (int N = 1; N <= 4; ++N)
        QCOMPARE(FForm->FileList(N)->CurrentFolder(), QDir::homePath() + "/");
    // every item of the view and window commands is there, with its caption from the table
    for (const char *Name : {"View_Console", "View_Themes_Default", "View_Themes_Black", "View_Themes_Classic", "View_Refresh",
                             "View_Refresh_All", "View_Previews", "View_Swap_Window4", "View_SameFolder_Window1", "View_Log",
                             "Extras_ProcessList", "Extras_SoftwareList", "Extras_Search", "Extras_FileSplit",
                             "Extras_VirtualDrives", "Extras_DriveList", "Extras_SynchronizeFolders", "Extras_DosCommand",
                             "Tools_Edit", "Configuration_Settings", "AboutMenu_Help", "AboutMenu_UpdateOV", "AboutMenu_About",
                             "MainMenu_Close"}) {
        // The name is passed to QVERIFY2 as well, so that a failure tells which item of the list
        // is missing or has no caption.
        QAction *Item = FForm->MainMenu()->Item(QString::fromLatin1(Name));
        QVERIFY2(Item, Name);
        QVERIFY2(!Item->text().isEmpty(), Name);
    }
    QCOMPARE(FForm->MainMenu()->Item("View_ViewStyle_FourWindows")->text(), QString("Four windows"));
}

void tst_MainForm::unwiredMenuItemsDisabled_data()
{
    // The rows are named after the items, so a failing row points straight to its menu item. An
    // item that changes from one state to the other has to move between the two lists.
    QTest::addColumn<QString>("Item");
    QTest::addColumn<bool>("Enabled");
    for (const char *Name : {"View_Previews", "Tools_Edit", "Extras_ProcessList", "Extras_SoftwareList",
                             "Extras_SynchronizeFolders", "Extras_Search", "Extras_FileSplit",
                             "Extras_VirtualDrives", "AboutMenu_UpdateOV"})
        QTest::newRow(Name) << QString::fromLatin1(Name) << false;
    for (const char *Name : {"MainMenu_Close", "EditMenu_Open", "EditMenu_SelectMask", "View_Refresh", "View_Refresh_All",
                             "View_ViewStyle_OneWindow", "View_SplitView_Horizontal_50", "View_SameFolder_Window2", "View_Log",
                             "AboutMenu_Help", "AboutMenu_About", "Configuration_Settings", "Extras_DriveList",
                             "ListOptions_SubFolderSize", "ListOptions_WatchFolder", "ListOptions_Coloring_Folder",
                             "ListOptions_Sort_AccessDate", "View_Console", "View_Themes", "View_Themes_Default",
                             "View_Themes_Black", "View_Themes_Classic"})
        QTest::newRow(Name) << QString::fromLatin1(Name) << true;
}

void tst_MainForm::unwiredMenuItemsDisabled()
{
    QFETCH(QString, Item);
    QFETCH(bool, Enabled);
    // The state is read as it stands after the start, without sending aboutToShow first, so an
    // item that is enabled or disabled just when its menu opens would not show that here.
    QAction *Action = FForm->MainMenu()->Item(Item);
    QVERIFY(Action);
    QCOMPARE(Action->isEnabled(), Enabled);
}

void tst_MainForm::driveListWindowToggles()
{
    // The drive list is built by the first command that needs it. Later commands hide and show
    // that same form, which is why Form stays valid through the whole test.
    QVERIFY(!FForm->findChild<TDriveList_Form *>());
    Trigger("Extras_DriveList");
    auto *Form = FForm->findChild<TDriveList_Form *>();
    QVERIFY(Form);
    QVERIFY(Form->isVisible());
    QCOMPARE(Form->windowTitle(), Tr(TStr::Trans_DriveList_Caption));
    QTRY_VERIFY(Form->Model()->rowCount() > 0); // each showing reads the drives
    Trigger("Extras_DriveList");
    QVERIFY(!Form->isVisible());
    Trigger("Extras_DriveList");
    // The third command must bring back the existing form; a second instance would make the count
    // 2.
    QCOMPARE(FForm->findChildren<TDriveList_Form *>().size(), 1);
    Trigger("Extras_DriveList");
}

void tst_MainForm::driveButtonActivatesItsWindow()
{
    // Window 1 is active after the start, so ending up with window 4 active can come from nothing
    // but the click on that window's own drive bar.
    QCOMPARE(FForm->ActiveFileView(), 1);
    auto *Bar = qobject_cast<TDriveSelectionBar *>(FForm->FileView(4)->DriveBar());
    QVERIFY(Bar);
    QTRY_VERIFY(Bar->DriveButtons().size() > 1); // the drives have been read
    QAction *Root = Bar->DriveButtons().first();
    QCOMPARE(Root->data().toString(), "/");
    // The action itself has no place on the screen. widgetForAction returns the tool button that
    // shows it, so that the click takes the same way as a user's.
    auto *Button = Bar->findChild<QToolBar *>()->widgetForAction(Root);
    QVERIFY(Button);
    QTest::mouseClick(Button, Qt::LeftButton);
    // The folder is polled because it is loaded after the click. Once it has changed, the active
    // window must have changed too, so that check needs no polling.
    QTRY_COMPARE(FForm->FileList(4)->CurrentFolder(), "/");
    QCOMPARE(FForm->ActiveFileView(), 4);
}

void tst_MainForm::treesFollowTheBlackTheme()
{
    auto *Console = FForm->findChild<TConsoleWindow_Form *>();
    if (!Console)
        QSKIP("no console window to run the theme");
    // The theme is run through the console window, the reason for the skip above when there is
    // none.
    Console->RunTheme("Black");
    for (int N = 1; N <= 4; ++N) {
        const TFileListView *List = FForm->FileView(N)->FileList();
        // The list's colour is polled; once it is black, the tree beside it must already match.
        // The tree is compared with the list's own text colour and font, so the test holds
        // whatever values the theme sets for these.
        QTRY_COMPARE(List->BackgroundColor(), QColor(Qt::black));
        const QWidget *Tree = FForm->FileView(N)->FolderTree();
        QCOMPARE(Tree->palette().color(QPalette::Base), QColor(Qt::black));
        QCOMPARE(Tree->palette().color(QPalette::Text), List->DefaultFileColor());
        QCOMPARE(Tree->font(), List->font());
    }
}

// The ratio names and the splitter names cross over. VerticalSplitLeft and VerticalSplitRight
// divide the heights inside HorizontalSplitter(1) and (2), while HorizontalSplit divides the
// widths of the two columns in VerticalSplitter. A ratio is the share of the first part: 1.0 gives
// it all the room, 0.0 none.
void tst_MainForm::viewStylesSetRatios()
{
    TBrowsingArea *Area = FForm->BrowsingArea();
    Trigger("View_ViewStyle_OneWindow");
    QCOMPARE(Area->Ratios.VerticalSplitLeft, 1.0f);
    QCOMPARE(Area->Ratios.HorizontalSplit, 1.0f);
    // With both ratios at 1.0 the upper left pane fills the area: the pane below it has no height
    // and the right column no width.
    QCOMPARE(PanelHeight(3), 0);
    QCOMPARE(Area->VerticalSplitter()->sizes().at(1), 0);
    Trigger("View_ViewStyle_FourWindows");
    // equal but for the splitter handle, which the lower window gives up
    const int Handle = Area->HorizontalSplitter(1)->handleWidth();
    QVERIFY(qAbs(PanelHeight(1) - PanelHeight(3)) <= Handle);
    QVERIFY(qAbs(PanelHeight(2) - PanelHeight(4)) <= Handle);
    const QList<int> Columns = Area->VerticalSplitter()->sizes();
    QVERIFY(qAbs(Columns.at(0) - Columns.at(1)) <= Area->VerticalSplitter()->handleWidth());
    // Share 0 for the right column takes all height from its upper pane, number 2, and leaves the
    // column to pane 4.
    Trigger("View_SplitView_RightVertical_0");
    QCOMPARE(Area->Ratios.VerticalSplitRight, 0.0f);
    QCOMPARE(PanelHeight(2), 0);
    Trigger("View_SplitView_Horizontal_100");
    QCOMPARE(Area->Ratios.HorizontalSplit, 1.0f);
}

void tst_MainForm::shareKeptAfterSplitterMoveAndResize()
{
    TBrowsingArea *Area = FForm->BrowsingArea();
    QSplitter *Left = Area->HorizontalSplitter(1);
    // The height before the resize is kept for two uses: to work out the quarter, and to tell
    // later that the layout has really grown.
    const int Height = Left->height();
    // A user drags the left column's splitter to a quarter of the height.
    QMetaObject::invokeMethod(Left, [&] {
        // setSizes does not emit splitterMoved, the signal a real drag sends, so it is emitted by
        // hand. With a height of 600 the sizes are 150 and 450, and the signal reports position
        // 150 for handle 1, the one between the two panes.
        Left->setSizes({Height / 4, Height - Height / 4});
        emit Left->splitterMoved(Height / 4, 1);
    });
    // The tolerance of 0.02 covers the handle's own pixels and the rounding of the division by
    // four.
    QVERIFY(qAbs(Area->Ratios.VerticalSplitLeft - 0.25f) < 0.02f);
    FForm->resize(900, 1000);
    // The new size reaches the splitter through the event loop, so the share is measured after the
    // splitter has grown; measured earlier, it would pass without proving anything.
    QTRY_VERIFY(Left->height() > Height);
    const double Share = double(Left->sizes().at(0)) / Left->height();
    QVERIFY2(qAbs(Share - 0.25) < 0.02, qPrintable(QString::number(Share)));
}

void tst_MainForm::exceptionIsLogged_data()
{
    QTest::addColumn<bool>("InWorker"); // else a menu command
    QTest::newRow("menu command") << false;
    QTest::newRow("worker") << true;
}

void tst_MainForm::exceptionIsLogged()
{
    QFETCH(bool, InWorker);
    auto *App = qobject_cast<TOvApplication *>(qApp);
    // The hook holds this test's form, which cleanup() deletes, so it is set back to null at the
    // end of the test. The application object lives on for the other tests.
    App->OnException = [this](const QString &Message) { FForm->ApplicationEventsException(Message); };
    QVERIFY(!FLogWindow->isVisible());
    // The folder watchers are stopped first, so that the count of zero at the end speaks for the
    // failing worker and not for them.
    StopWatching();
    bool Ended = false;
    if (InWorker) {
        // The worker is not deleted here. OnTerminate reports its end, and the live count falling
        // to zero shows that it is gone.
        auto *Worker = new TLambdaWorker;
        Worker->Body = [](TLambdaWorker *) { throw std::runtime_error("disk on fire"); };
        Worker->OnTerminate = [&](TWorkerThread *) { Ended = true; };
        Worker->Start();
    } else {
        QMenu *View = FForm->MainMenu()->Menu("MainMenu_View");
        // The action is added to a real menu and throws from its triggered signal, so the
        // exception passes through the application's event delivery, where OnException picks it
        // up.
        QAction *Faulty = View->addAction("Faulty");
        connect(Faulty, &QAction::triggered, this, [] { throw std::runtime_error("disk on fire"); });
        // delivered through the event loop, as a click on the item would be
        QMetaObject::invokeMethod(Faulty, &QAction::trigger, Qt::QueuedConnection);
    }
    QTRY_VERIFY(FLogWindow->isVisible());
    TLogRows *Rows = TLog::Instance()->Rows();
    // The exception must be the last row, so nothing may be logged after it by the time the log
    // window appears. The expected text includes the blank at its end.
    const int Last = Rows->rowCount() - 1;
    QCOMPARE(Rows->index(Last, TLogRows::colLog).data().toString(), QString("MainForm:Exception:disk on fire "));
    QCOMPARE(Rows->index(Last, 0).data(TLogRows::KindRole).toInt(), int(lkError));
    QVERIFY(FForm->isVisible()); // the program goes on
    // OnTerminate must run even though Body was left by an exception; otherwise whoever waits for
    // the worker would wait for ever.
    if (InWorker) // and the worker ends as any other
        QTRY_VERIFY(Ended);
    QTRY_COMPARE(TWorkerThread::LiveCount(), 0);
    App->OnException = nullptr;
}

void tst_MainForm::configurationClampedAndWritten()
{
    const QString Config = FHome.filePath("Config/config.ini");
    QDir().mkpath(FHome.filePath("Config"));
    QFile File(Config);
    QVERIFY(File.open(QIODevice::WriteOnly));
    // Each value tests one rule: 7 is above the range and becomes 1, -1 is below it and becomes 0,
    // and "oops" is no number and gives the default 0.5. The window far off the screen is brought
    // back near it, and 10 x 10 grows to at least 600 x 400.
    File.write("[General]\nVerticalSplitLeft=7\nVerticalSplitRight=-1\nHorizontalSplit=oops\n"
               "WindowLeft=-90000\nWindowTop=-90000\nWindowWidth=10\nWindowHeight=10\n[Other]\nKeep=me\n");
    File.close();
    // As used here, the first argument chooses the direction: false reads the file into the
    // running form, true writes the form's state back.
    FForm->ProcessConfiguration(false, false);
    const TSplitRatios &R = FForm->BrowsingArea()->Ratios;
    QCOMPARE(R.VerticalSplitLeft, 1.0f);
    QCOMPARE(R.VerticalSplitRight, 0.0f);
    QCOMPARE(R.HorizontalSplit, 0.5f);
    QVERIFY(FForm->width() >= 600 && FForm->height() >= 400);
    QVERIFY(FForm->x() > -1000 && FForm->y() > -1000);
    // Writing must store the corrected ratio, 1 in place of 7, and keep the section that the
    // program does not know.
    FForm->ProcessConfiguration(true, false);
    QVERIFY(File.open(QIODevice::ReadOnly));
    const QByteArray Text = File.readAll();
    QVERIFY(Text.contains("VerticalSplitLeft=1\n"));
    QVERIFY(Text.contains("[Other]\nKeep=me\n"));
    // The file has to go, or the next test's main form would start with these values.
    File.remove();
}

// The bounds place the client area, with the window manager's title bar above it: the first
// start, whose bounds are the whole work area, places the window by its frame at the top of the
// screen and leaves the title bar its room; stored bounds below the top are taken as they are.
void tst_MainForm::titleBarStaysOnScreen()
{
    const QRect Area = QGuiApplication::primaryScreen()->availableGeometry();
    // Built before the configuration file is written, so it takes the path of a first start. It
    // gets no log window, and the form from init() stays open beside it.
    TMainForm First(nullptr);
    QCOMPARE(First.pos(), Area.topLeft()); // the frame's position
    // The height compared is that of the client area. If it equalled the height of the work area,
    // the title bar above it would push the lower edge off the screen.
    QVERIFY2(First.height() < Area.height(), qPrintable(QString::number(First.height())));
    WriteFile(FHome.filePath("Config/config.ini"),
              QStringLiteral("[General]\nWindowLeft=%1\nWindowTop=%2\nWindowWidth=500\nWindowHeight=300\n")
                  .arg(Area.left() + 40)
                  .arg(Area.top() + 60)
                  .toUtf8());
    // The constructor reads the stored bounds by itself, so the file must be complete before this
    // line. With a work area starting at 0,0 the stored place is 40,60, and the size 500 x 300 is
    // raised to 600 x 400.
    TMainForm Stored(nullptr);
    QCOMPARE(Stored.geometry(), QRect(Area.left() + 40, Area.top() + 60, 600, 400)); // at least the minimum size
    QFile::remove(FHome.filePath("Config/config.ini"));
}

void tst_MainForm::foldersRoundTrip_data()
{
    QTest::addColumn<QByteArray>("Name"); // bytes of a folder's name
    // The bytes ff and fe occur in no valid UTF-8 text, so this name is lost if it passes through
    // an ordinary conversion to QString and back.
    QTest::newRow("not UTF-8") << QByteArray("dir-\xff\xfe");
    QTest::newRow("line break") << QByteArray("two\nlines");
    // The literal is split before the e because a hex escape takes in all hex digits that follow:
    // written together, \x9fe would be read as one number too large for a char.
    QTest::newRow("UTF-8") << QByteArray("gr\xc3\xbc\xc3\x9f" "e");
}

void tst_MainForm::foldersRoundTrip()
{
    QFETCH(QByteArray, Name);
    // The folder is made with mkdir from the raw bytes, so that its name on disk is exactly the
    // one in the row and no conversion by Qt can change it.
    const QByteArray Raw = QFile::encodeName(FHome.path()) + "/" + Name;
    QVERIFY(::mkdir(Raw.constData(), 0700) == 0);
    // DecodeFileName gives the text form in which the program handles such names. The slash is
    // added because CurrentFolder() reports folders with one at the end.
    const QString Folder = DecodeFileName(Raw) + "/";
    FForm->FileList(2)->SetCurrentFolder(Folder);
    QTRY_COMPARE(FForm->FileList(2)->CurrentFolder(), Folder);
    FForm->ProcessConfiguration(true, false);
    // The pane moves elsewhere between writing and reading, so that the folder can come back from
    // nowhere but the file.
    FForm->FileList(2)->SetCurrentFolder(FHome.path());
    FForm->ProcessConfiguration(false, false);
    QTRY_COMPARE(FForm->FileList(2)->CurrentFolder(), Folder);
    QFile::remove(FHome.filePath("Config/config.ini"));
    ::rmdir(Raw.constData());
}

void tst_MainForm::settingsDialogFromMenu()
{
    QString Parent;
    // The handler must be armed before the command is triggered, because Parent is checked as soon
    // as Trigger returns, and by then the dialog has been opened and cancelled.
    WhenModal([&Parent](QDialog *Dialog) {
        // A dialog without a parent gives an empty name, and so does one that never appears; both
        // fail the comparison at the end.
        Parent = Dialog->parentWidget() ? Dialog->parentWidget()->objectName() : QString();
        Dialog->findChild<QPushButton *>("Cancel_Button")->click();
    });
    Trigger("Configuration_Settings");
    QCOMPARE(Parent, QStringLiteral("MainForm"));
}

void tst_MainForm::activeWindow()
{
    QCOMPARE(FForm->ActiveFileView(), 1);
    // Setting the focus to the list's current view is what makes a window the active one. The
    // other tests here that need a certain active window use the same step.
    FForm->FileView(3)->FileList()->CurrentView()->setFocus();
    QTRY_COMPARE(FForm->ActiveFileView(), 3);
    QMenu *Swap = FForm->MainMenu()->Menu("View_Swap");
    // The entries for swapping are brought up to date when the menu is about to open. Sending the
    // signal by hand does that without showing a popup. Window 3 is active, so swapping with
    // window 3 is disabled.
    QMetaObject::invokeMethod(Swap, "aboutToShow");
    QVERIFY(!FForm->MainMenu()->Item("View_Swap_Window3")->isEnabled());
    QVERIFY(FForm->MainMenu()->Item("View_Swap_Window1")->isEnabled());
}

// A stored weather bar that this program does not have yet leaves no empty strip under the panes.
void tst_MainForm::emptyDesktopBarStripHidden()
{
    WriteFile(FHome.filePath("Config/config.ini"), "[Gimicks.Weather]\nEnabled=1\n");
    FForm->ProcessConfiguration(false, false);
    // Confirms that the setting was really read as enabled; without this the strip could be hidden
    // simply because the file was ignored.
    QVERIFY(ProgramSettings().WeatherEnabled);
    QVERIFY(!FForm->findChild<QWidget *>(QStringLiteral("BrowsingWindowBottom"))->isVisible());
    QFile::remove(FHome.filePath("Config/config.ini"));
}

void tst_MainForm::commandPromptOpensInTheActiveFolder_data()
{
    QTest::addColumn<QString>("Location"); // "folder", "zip", "network"
    QTest::addColumn<bool>("Installed");   // a terminal on PATH
    QTest::addColumn<bool>("Opens");
    QTest::newRow("a folder") << "folder" << true << true;
    QTest::newRow("no terminal installed") << "folder" << false << false;
    QTest::newRow("inside an archive") << "zip" << true << false;
    QTest::newRow("the network") << "network" << true << false;
}

// Extras > Command prompt starts the desktop's terminal with the active window's folder as its
// working folder; with no terminal, or no folder to open it in, the item is disabled and does
// nothing. A recording terminal on PATH stands in for the real one.
void tst_MainForm::commandPromptOpensInTheActiveFolder()
{
    QFETCH(QString, Location);
    QFETCH(bool, Installed);
    QFETCH(bool, Opens);
    QTemporaryDir Bin, Work;
    const QString Record = Bin.filePath("recorded.txt");
    if (Installed) {
        WriteFile(Bin.filePath("x-terminal-emulator"),
                  ("#!/bin/sh\npwd > " + Record + ".tmp && /bin/mv " + Record + ".tmp " + Record + "\n").toUtf8());
        QVERIFY(QFile::setPermissions(Bin.filePath("x-terminal-emulator"), QFile::ReadOwner | QFile::ExeOwner));
    }
    const QByteArray OldPath = qgetenv("PATH");
    // The guard puts PATH back on all ways out of the test, including the early return of a failed
    // check, so the tests that follow find the usual programs.
    const auto Restore = qScopeGuard([&] { qputenv("PATH", OldPath); });
    qputenv("PATH", QFile::encodeName(Bin.path())); // the machine's own terminals do not count
    QString Folder = Work.path() + "/";
    if (Location == "zip") {
        QVERIFY(MakeZip(Work.filePath("a.zip"), "inner.txt", "x"));
        // An archive is entered like a folder, by its path with a slash at the end. It exists in
        // the file system as a file, so it cannot be a terminal's working folder.
        Folder = Work.filePath("a.zip") + "/";
    } else if (Location == "network") {
        Folder = "smb://";
    }
    FForm->FileView(2)->FileList()->CurrentView()->setFocus();
    QTRY_COMPARE(FForm->ActiveFileView(), 2);
    FForm->FileList(2)->SetCurrentFolder(Folder);
    QTRY_COMPARE(FForm->FileList(2)->CurrentFolder(), Folder);
    // The current folder can already be the new one while its contents are still being read, so
    // the end of the loading is awaited as well.
    QTRY_VERIFY(!FForm->FileList(2)->Loading());
    // Whether the item is enabled is worked out when its menu opens, from the active window's
    // folder and the terminals found on the PATH set above.
    QMetaObject::invokeMethod(FForm->MainMenu()->Menu("MainMenu_Extras"), "aboutToShow");
    QCOMPARE(FForm->MainMenu()->Item("Extras_DosCommand")->isEnabled(), Opens);
    FForm->Extras_DosCommandClick(); // as the shortcut does, whatever the menu shows
    if (Opens) {
        QTRY_VERIFY(QFile::exists(Record));
        // The record holds the line break written by pwd, which is trimmed, and no slash at the
        // end, so it is compared with the plain path of Work.
        QCOMPARE(ReadFile(Record).trimmed(), QFile::encodeName(Work.path()));
    } else {
        // There is no event to wait for when nothing should happen, so a terminal started by
        // mistake gets 300 ms to leave its record.
        QTest::qWait(300);
        QVERIFY(!QFile::exists(Record));
    }
    // The pane leaves Work before the end of the function deletes that folder.
    FForm->FileList(2)->SetCurrentFolder(FHome.path() + "/");
}

void tst_MainForm::optionsMenuActsOnActiveWindow_data()
{
    QTest::addColumn<QString>("Item");
    // A plain name means that the item flips this setting. A name with a value, such as
    // "SortType=8", means that the item sets it to just that value whatever it was before.
    QTest::addColumn<QString>("Changed"); // what the item changes in the active window
    QTest::newRow("folder sizes") << "ListOptions_SubFolderSize" << "CalcSubFolderSize";
    QTest::newRow("hidden files") << "ListOptions_ShowHiddenFiles" << "ShowHiddenFiles";
    QTest::newRow("watching") << "ListOptions_WatchFolder" << "WatchFolder";
    QTest::newRow("colouring") << "ListOptions_Coloring_Enabled" << "EnableColoring";
    QTest::newRow("tree") << "ListOptions_TreeVisible" << "TreeVisible";
    QTest::newRow("grid") << "ListOptions_GridCells" << "GridLines";
    QTest::newRow("small icons") << "ListOptions_ViewStyle_SmallSymbols" << "ViewStyle=1";
    // The names of this row and the next follow the column that is sorted by, not the item:
    // ListOptions_Sort_SubFiles must give sort type 2 and ListOptions_Sort_SubFolders type 1.
    QTest::newRow("sort by the sub folders column") << "ListOptions_Sort_SubFiles" << "SortType=2";
    QTest::newRow("sort by the files column") << "ListOptions_Sort_SubFolders" << "SortType=1";
    QTest::newRow("sort by last access") << "ListOptions_Sort_AccessDate" << "SortType=8";
}

void tst_MainForm::optionsMenuActsOnActiveWindow()
{
    QFETCH(QString, Item);
    QFETCH(QString, Changed);
    FForm->FileView(2)->FileList()->CurrentView()->setFocus();
    QTRY_COMPARE(FForm->ActiveFileView(), 2);
    // Takes a snapshot of all settings the rows can change in one window. Comparing whole
    // snapshots also shows any setting that an item changed by accident, and the one of window 1
    // shows whether the item reached the wrong window.
    const auto State = [this](int N) {
        const TFileView *View = FForm->FileView(N);
        const TFileList *List = View->FileList()->List();
        return QMap<QString, QString>{{"CalcSubFolderSize", QString::number(List->CalcSubFolderSize())},
                                      {"ShowHiddenFiles", QString::number(List->ShowHiddenFiles())},
                                      {"WatchFolder", QString::number(List->WatchFolder())},
                                      {"EnableColoring", QString::number(List->EnableColoring())},
                                      {"TreeVisible", QString::number(View->TreeVisible())},
                                      {"GridLines", QString::number(View->FileList()->GridLines())},
                                      {"ViewStyle", QString::number(View->FileList()->ViewStyle())},
                                      {"SortType", QString::number(List->SortType())}};
    };
    const QMap<QString, QString> Before = State(2), Other = State(1);
    QMenu *Options = FForm->MainMenu()->OptionsPopupMenu();
    // The check marks are set from the active window when the menu is about to open, so this has
    // to come before isChecked() is read.
    QMetaObject::invokeMethod(Options, "aboutToShow");
    QAction *Action = FForm->MainMenu()->Item(Item);
    QVERIFY(Action && Action->isCheckable());
    const bool WasChecked = Action->isChecked();
    Action->trigger();
    QMap<QString, QString> Expected = Before;
    const QString Key = Changed.section('=', 0, 0);
    // For "ViewStyle=1" the key is ViewStyle and the expected value "1". For "GridLines" with "0"
    // before, the value is turned round to "1". The other entries must stay as they were.
    Expected[Key] = Changed.contains('=') ? Changed.section('=', 1) : QString::number(!Before[Key].toInt());
    QCOMPARE(State(2), Expected);
    QCOMPARE(State(1), Other);
    QMetaObject::invokeMethod(Options, "aboutToShow");
    // An item that sets a value must be checked after the menu is prepared again, while one that
    // flips a setting must show the opposite of its earlier mark.
    QCOMPARE(Action->isChecked(), Changed.contains('=') ? true : !WasChecked);
}

// The focus stays in window 1 while the bar of another window is clicked: its menus act on
// that other window, also once the menu has closed and the focus came back.
void tst_MainForm::barMenusActOnTheirOwnWindow_data()
{
    QTest::addColumn<int>("Window");
    QTest::addColumn<int>("Button"); // 2 options, 3 drive
    QTest::addColumn<QString>("Item");
    QTest::newRow("window 4, hidden files") << 4 << 2 << "ListOptions_ShowHiddenFiles";
    QTest::newRow("window 3, folder tree") << 3 << 2 << "ListOptions_TreeVisible";
    QTest::newRow("window 2, drive menu") << 2 << 3 << "";
}

void tst_MainForm::barMenusActOnTheirOwnWindow()
{
    QFETCH(int, Window);
    QFETCH(int, Button);
    QFETCH(QString, Item);
    FForm->FileView(1)->FileList()->CurrentView()->setFocus();
    QTRY_COMPARE(FForm->ActiveFileView(), 1);
    const auto State = [this](int N) {
        const TFileView *View = FForm->FileView(N);
        return std::pair(View->FileList()->List()->ShowHiddenFiles(), View->TreeVisible());
    };
    const auto Before = State(Window), Other = State(1);
    TFolderInformationBar *Bar = FForm->FileView(Window)->FolderInfoBar();
    // The buttons are counted from the right edge. With a width of 300 and a distance of 20,
    // button 2 is clicked at x = 300 - 2 * 20 + 5 = 265 and button 3 at 300 - 20 + 5 = 285, in
    // both cases 5 pixels inside the button.
    QTest::mouseClick(Bar, Qt::LeftButton, {}, QPoint(Bar->width() - (4 - Button) * Bar->ButtonDistance() + 5, 9));
    QMenu *Menu = Button == 2 ? FForm->MainMenu()->OptionsPopupMenu() : FForm->MainMenu()->DriveOptionsPopupMenu();
    QTRY_VERIFY(Menu->isVisible());
    // The drive menu's items act on the active window: it must still be this one once it closed.
    int ActiveWhenTriggered = 0;
    QAction *Action = Item.isEmpty() ? nullptr : FForm->MainMenu()->Item(Item);
    if (Action) {
        // Records which window is active at the very moment the item fires, since a check made
        // afterwards could not tell whether the focus had come too late for the command.
        connect(Action, &QAction::triggered, this, [&] { ActiveWhenTriggered = FForm->ActiveFileView(); });
        QTest::mouseClick(Menu, Qt::LeftButton, {}, Menu->actionGeometry(Action).center());
    } else {
        // The row without an item closes the menu by Escape, which leaves just the focus and the
        // unchanged window 1 to be checked.
        QTest::keyClick(Menu, Qt::Key_Escape);
    }
    QTRY_VERIFY(!Menu->isVisible());
    QTest::qWait(50); // the focus comes back after the menu
    QCOMPARE(FForm->ActiveFileView(), Window);
    QVERIFY(FForm->FileView(Window)->isAncestorOf(FForm->focusWidget()));
    QCOMPARE(State(1), Other);
    if (!Action)
        return;
    // The connected lambda refers to a local variable of this function while the action lives on
    // until cleanup(), so the connection is cut before the variable goes.
    disconnect(Action, &QAction::triggered, this, nullptr);
    QCOMPARE(ActiveWhenTriggered, Window);
    // The pair holds hidden files first and tree visibility second; one of them must have flipped
    // and the other kept its value.
    if (Item == "ListOptions_ShowHiddenFiles")
        QCOMPARE(State(Window), std::pair(!Before.first, Before.second));
    else
        QCOMPARE(State(Window), std::pair(Before.first, !Before.second));
}

// Tab and Shift+Tab go from list to list through the windows the view style shows, never into
// a window that has no room.
void tst_MainForm::tabCyclesThroughVisibleWindows_data()
{
    QTest::addColumn<int>("ViewStyle");
    QTest::addColumn<bool>("Forward");
    // Each number is the window expected after one more key press. With three windows, 1, 2 and 4
    // have room, so Tab gives 2, 4, 1 and Shift+Tab the reverse, 4, 2, 1. With one window the
    // focus stays where it is.
    QTest::addColumn<QList<int>>("Visited"); // starting in window 1
    QTest::newRow("two windows, Tab") << 2 << true << QList<int>{2, 1, 2};
    QTest::newRow("two windows, Shift+Tab") << 2 << false << QList<int>{2, 1, 2};
    QTest::newRow("three windows, Tab") << 3 << true << QList<int>{2, 4, 1};
    QTest::newRow("three windows, Shift+Tab") << 3 << false << QList<int>{4, 2, 1};
    QTest::newRow("four windows, Tab") << 4 << true << QList<int>{2, 3, 4, 1};
    QTest::newRow("four windows, Shift+Tab") << 4 << false << QList<int>{4, 3, 2, 1};
    QTest::newRow("one window, Tab") << 1 << true << QList<int>{1, 1};
}

void tst_MainForm::tabCyclesThroughVisibleWindows()
{
    QFETCH(int, ViewStyle);
    QFETCH(bool, Forward);
    QFETCH(QList<int>, Visited);
    FForm->View_ViewStyleClick(ViewStyle);
    FForm->FileView(1)->FileList()->CurrentView()->setFocus();
    QTRY_COMPARE(FForm->ActiveFileView(), 1);
    for (int Expected : Visited) {
        // The key goes to whatever has the focus now, so each step starts from where the last one
        // ended. Shift+Tab reaches a widget as Key_Backtab with the Shift modifier, which is why
        // both differ between the directions.
        QTest::keyClick(QApplication::focusWidget(), Forward ? Qt::Key_Tab : Qt::Key_Backtab,
                        Forward ? Qt::NoModifier : Qt::ShiftModifier);
        QTRY_COMPARE(FForm->ActiveFileView(), Expected);
        // The active window alone would not be enough: the focus must be in its list and not in
        // its tree, path box or another control.
        QCOMPARE(QApplication::focusWidget(), FForm->FileView(Expected)->FileList()->CurrentView());
    }
    // From the path box too: the next window's list.
    if (ViewStyle == 2) {
        FForm->FileView(1)->PathBox()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), FForm->FileView(2)->FileList()->CurrentView());
    }
}

// After a switch of language the bars' texts, their tool tips and the other windows follow.
void tst_MainForm::languageSwitchReachesEveryText()
{
    QDir().mkpath(FHome.filePath("Languages"));
    // The file translates three texts, one for each kind of place checked below: a tool tip, a
    // text drawn by the information bar with a placeholder in it, and the caption of another
    // window.
    WriteFile(FHome.filePath("Languages/Other.lng"), "[Translation]\nDriveSelectionBar_MaskEdit_Hint=MASK HINT\n"
                                                     "FolderInformationBar_Objects_OnlyTotal=%OBJECTS:TOTAL% THINGS\n"
                                                     "Trans_ConsoleForm_Caption=KONSOLE\n");
    // The language belongs to the program and not to the form, so deleting the form does not bring
    // the old one back. The guard resets it even if a check fails.
    const auto Restore = qScopeGuard([] { ResetLanguage(); });
    // Waits until each bar has drawn its object count in the first language, so that the new text
    // seen later must come from the switch and not from a first drawing after it.
    for (int N = 1; N <= 4; ++N)
        QTRY_VERIFY(FForm->FileView(N)->findChild<TFolderInformationBar *>()->DrawnTexts().join('|').contains(
            "object(s)"));
    // The checks that follow do not poll: by the time SwitchLanguage returns, the bars and the
    // console window must have their new texts.
    FForm->SwitchLanguage("Other.lng");
    for (int N = 1; N <= 4; ++N) {
        TFileView *View = FForm->FileView(N);
        QCOMPARE(View->DriveBar()->findChild<QLineEdit *>()->toolTip(), QStringLiteral("MASK HINT"));
        const QStringList Drawn = View->findChild<TFolderInformationBar *>()->DrawnTexts();
        QVERIFY2(Drawn.join('|').contains("THINGS"), qPrintable(Drawn.join('|')));
    }
    QCOMPARE(FForm->findChild<TConsoleWindow_Form *>()->windowTitle(), QStringLiteral("KONSOLE"));
}

void tst_MainForm::languageSwitchWhileWorkerLogs()
{
    // OV_SOURCE_DIR has to name the source tree, because the shipped language files are taken from
    // there; without it the copying below fails and ends the test.
    const QString Resources = qEnvironmentVariable("OV_SOURCE_DIR") + "/resources/Languages/";
    QDir().mkpath(FHome.filePath("Languages"));
    // QFile::copy does not overwrite, so these two files must not be in the folder yet.
    for (const char *Name : {"German.lng", "English.lng"})
        QVERIFY(QFile::copy(Resources + Name, FHome.filePath(QString("Languages/") + Name)));
    std::atomic<bool> Stop{false};
    // The thread looks up translations and logs them while the main thread keeps replacing the
    // language, so both the table of texts and the log are used from two threads at once.
    QThread *Worker = QThread::create([&] {
        while (!Stop.load()) {
            Log(Tr(TStr::Trans_LoggingForm_Clear) + " " + Tr(TStr::Trans_Main_ViewMenu_Log), lkError, 1000);
            QThread::usleep(300); // a busy worker, not a flood the window could never catch up with
        }
    });
    Worker->start();
    // Twenty rounds of two switches make it likely that a lookup falls into a switch. Events are
    // processed after each one, so that the windows take in the new language and the rows logged
    // meanwhile.
    for (int I = 0; I < 20; ++I) {
        FForm->SwitchLanguage("German.lng");
        QCoreApplication::processEvents();
        FForm->SwitchLanguage("English.lng");
        QCoreApplication::processEvents();
    }
    FForm->SwitchLanguage("German.lng");
    // The worker is stopped and awaited before the texts are checked and the thread object
    // deleted, because it uses the local Stop flag and a running QThread must not be destroyed.
    Stop = true;
    QVERIFY(Worker->wait(5000));
    delete Worker;
    QCOMPARE(FForm->MainMenu()->Item("View_ViewStyle_FourWindows")->text(), QString("Vier Fenster"));
    QCOMPARE(FForm->MainMenu()->Item("View_Refresh_All")->statusTip(), QString("Refresh all four windows")); // not translated: kept
    QCOMPARE(FLogWindow->windowTitle(), QString("Protokoll"));
    QCOMPARE(FLogWindow->findChild<QPushButton *>("Clear_Button")->text(), QString("Leeren"));
    QCOMPARE(LanguageFileName(), QString("German.lng"));
    // The language would stay German for the tests that follow. Switching back also shows that
    // texts return to English after a translation.
    FForm->SwitchLanguage("English.lng");
    QCOMPARE(FLogWindow->windowTitle(), QString("Debug"));
}

void tst_MainForm::helpOpensExtractedArchive_data()
{
    QTest::addColumn<bool>("Present");
    QTest::newRow("missing") << false;
    QTest::newRow("present") << true;
}

void tst_MainForm::helpOpensExtractedArchive()
{
    QFETCH(bool, Present);
    // Without the watchers, a live count of zero further down means that the worker unpacking the
    // help has ended.
    StopWatching();
    TLog::Instance()->SetVerboseLevel(0);
    const QString Help = ProgramFolders().HelpFolder;
    // The rows share the program's help folder, so each one starts by emptying it and then creates
    // just what it needs.
    QDir(Help).removeRecursively();
    if (Present) {
        QVERIFY(QDir().mkpath(Help));
        QVERIFY(MakeZip(Help + "help.zip", "index.html", "<html/>"));
    }
    const QString Page = GetTempFolder() + "Help/index.html";
    // A page left by an earlier run would look like a fresh one, so it is removed before the
    // command. Its existence afterwards then proves that the archive was unpacked now.
    QFile::remove(Page);
    Trigger("AboutMenu_Help");
    QTRY_COMPARE(TWorkerThread::LiveCount(), 0);
    QCOMPARE(LogContains("Could not find the help file"), !Present);
    QCOMPARE(QFileInfo::exists(Page), Present);
    // The page goes to its default application (none here, so only the attempt is logged).
    QCOMPARE(LogContains("MainForm:ShellExecute:Executing " + Page), Present);
}

namespace {

// Works through items of 30 ms until CheckPause() returns false. Started is raised before an item
// and Finished after it, so the two differ by one in the middle of an item and are equal if the
// worker ended between items.
class TItemWorker : public TWorkerThread
{
public:
    std::atomic<int> *Started = nullptr, *Finished = nullptr; // outlive the worker

protected:
    void Execute() override
    {
        while (CheckPause()) {
            ++*Started;
            QThread::msleep(30); // an item that must not be cut short
            ++*Finished;
        }
    }
};

} // namespace

void tst_MainForm::closeWaitsForWorkersAndCleansOwnTempFolder()
{
    const QString Mine = GetTempFolder();
    QVERIFY(QDir().mkpath(Mine + "Previews/sub"));
    // The slash at the end must go first, since QFileInfo::path() of "a/b/" is "a/b" and not "a".
    // For an own folder "a/b/" the result is "a/1-other-instance/", a neighbour as another running
    // program would have it.
    const QString Other = QFileInfo(ExcludeBackslash(Mine)).path() + "/1-other-instance/";
    QVERIFY(QDir().mkpath(Other));
    std::atomic<int> Started{0}, Finished{0};
    auto *Worker = new TItemWorker;
    Worker->Started = &Started;
    Worker->Finished = &Finished;
    QPointer<TItemWorker> Guard(Worker);
    Worker->Start();
    // Closing starts once an item has begun, so the close has real work to wait for and does not
    // meet a worker that never ran.
    QTRY_VERIFY(Started.load() > 0);
    FForm->close();
    QVERIFY(Guard.isNull()); // the close returned only after the worker ended
    // Equal counters show that the worker was let finish its item and was not broken off in the
    // middle.
    QCOMPARE(Started.load(), Finished.load());
    QTRY_COMPARE(TWorkerThread::LiveCount(), 0); // the clean-up worker deletes itself next
    QVERIFY(!QFileInfo::exists(Mine));
    QVERIFY(QFileInfo::exists(Other));
    QDir(Other).removeRecursively();
}

void tst_MainForm::closeInsideHandOverIsDeferred_data()
{
    QTest::addColumn<bool>("FromCompletion"); // OnTerminate, else a Synchronize handler
    QTest::newRow("Synchronize") << false;
    QTest::newRow("OnTerminate") << true;
}

void tst_MainForm::closeInsideHandOverIsDeferred()
{
    // As a question of a worker, or a console command run from a hand-over, would close.
    QFETCH(bool, FromCompletion);
    // -1 means that Synchronize has not returned, 0 that it reported failure and 1 that it
    // succeeded. In the OnTerminate row it is not called, so -1 must remain.
    std::atomic<int> Handed{-1};
    // Starts as true, so the test fails if the handler never runs; the close attempted inside the
    // hand-over has to return false.
    bool ClosedAtOnce = true;
    const auto CloseHere = [&] { ClosedAtOnce = FForm->close(); };
    auto *Worker = new TLambdaWorker;
    QPointer<TLambdaWorker> Guard(Worker);
    Worker->Body = [&, FromCompletion](TLambdaWorker *W) {
        if (!FromCompletion)
            Handed = W->Synchronize(CloseHere) ? 1 : 0;
    };
    if (FromCompletion)
        Worker->OnTerminate = [&](TWorkerThread *) { CloseHere(); };
    Worker->Start();
    // The refused close is made up for after the hand-over has returned, so the window disappears
    // later without a second request. By then the worker must be gone too.
    QTRY_VERIFY(!FForm->isVisible());
    QVERIFY(!ClosedAtOnce);
    QVERIFY(Guard.isNull());
    // Synchronize must still report success to the worker, although its handler asked for the
    // close in the middle of the hand-over.
    QCOMPARE(Handed.load(), FromCompletion ? -1 : 1);
}

void tst_MainForm::closeTakesNoInput()
{
    // While the close waits for a worker, a Backspace in a pane would start a load (and the
    // configuration would keep the folder it went to).
    FForm->activateWindow();
    // The key is sent to the window and goes on to the widget with the focus, so the window must
    // be active and the list focused, or the Backspace would miss the pane and prove nothing.
    QVERIFY(QTest::qWaitForWindowActive(FForm));
    QAbstractItemView *View = FForm->FileView(1)->FileList()->CurrentView();
    View->setFocus();
    QTRY_VERIFY(View->hasFocus());
    const QString Folder = FForm->FileList(1)->CurrentFolder();
    std::atomic<int> Started{0}, Finished{0};
    auto *Worker = new TItemWorker;
    Worker->Started = &Started;
    Worker->Finished = &Finished;
    Worker->Start();
    QTRY_VERIFY(Started.load() > 0);
    QObject Context;
    // The timer fires when close() runs the event loop while waiting for the worker. Sending the
    // key to the window handle takes it through the window system's event path, like real typing,
    // and not straight to the list.
    QTimer::singleShot(0, &Context, [this] { QTest::keyClick(FForm->windowHandle(), Qt::Key_Backspace); });
    FForm->close();
    QCOMPARE(FForm->FileList(1)->CurrentFolder(), Folder);
}

void tst_MainForm::closeGivesUpOnStuckWorker()
{
    std::atomic<bool> Release{false};
    // The worker stays stuck until Release becomes true, so Release has to live longer than the
    // worker. The end of the test therefore sets it and waits for the worker to be gone.
    QPointer<TLambdaWorker> Guard(StartStuckWorker(Release));
    QObject Context;
    QTimer::singleShot(5000, &Context, [&] { Release = true; }); // a close that would wait for ever
    // The limit is cut to 300 ms. A close that respects it returns well before the 4000 ms checked
    // below, while one that waited for the worker would take the full 5000 ms until the timer
    // releases it.
    FForm->ExitWaitLimit = std::chrono::milliseconds(300);
    QElapsedTimer Waited;
    Waited.start();
    FForm->close();
    QVERIFY2(Waited.elapsed() < 4000, qPrintable(QString::number(Waited.elapsed())));
    QVERIFY(!FForm->isVisible());
    QVERIFY(LogContains("MainForm:CloseQuery:Workers still running: 1"));
    Release = true;
    QTRY_VERIFY(Guard.isNull());
}

// A progress window of the main window copying "a.txt", which clashes with the target's, and a
// tree; OnQuestion gets the overwrite question while the job waits for it.
TCopy_Form *tst_MainForm::StartCopy(const QTemporaryDir &Dir, std::function<void(TCopy_Form *, QDialog *)> OnQuestion)
{
    // Asking must be on, or the clash of the two a.txt files would raise no question. Closing when
    // done is off, so that a test can look at the window of a job that has ended.
    ProgramSettings().AskBeforeOverwrite = true;
    ProgramSettings().CloseDialogAfterDone = false;
    const QString Source = Dir.filePath("src/"), Target = Dir.filePath("dst/");
    for (int I = 0; I < 20; ++I)
        WriteFile(Source + QStringLiteral("tree/f%1").arg(I), QByteArray(4096, 'x'));
    WriteFile(Source + "a.txt", "new");
    WriteFile(Target + "a.txt", "old");
    auto *Form = new TCopy_Form(FForm);
    Form->show();
    // Armed before the job starts, since the question can come at any time after that. The handler
    // gets its own copy of OnQuestion, because this function returns while the job is still
    // running.
    WhenModal([Form, OnQuestion](QDialog *Question) { OnQuestion(Form, Question); });
    // a.txt is named ahead of the tree, and the tests that end the job at or just after the
    // question expect files of the tree to be missing from the target.
    Form->StartCopy({Source + "a.txt", Source + "tree"}, Target);
    return Form;
}

namespace {

// Held at its pause gate: Pause while the job waits for the answer, then Continue.
void PauseAndContinue(TCopy_Form *Form, QDialog *Question)
{
    // The pause must be set before the question is answered. The other way round the job could run
    // on, or even finish, before the pause reached it.
    Form->PauseResumeClick();
    Click(Question, "Continue_Button");
}

} // namespace

void tst_MainForm::closeAsksOnceWhileJobsRun_data()
{
    QTest::addColumn<bool>("Stop");
    QTest::newRow("Return: stop and close") << true;
    QTest::newRow("Escape: keep running") << false;
}

// The user's close while a job runs asks one question, centred over the main window and
// answered by keyboard; No leaves everything running.
void tst_MainForm::closeAsksOnceWhileJobsRun()
{
    QFETCH(bool, Stop);
    QTemporaryDir Dir;
    QPointer<TCopy_Form> Progress = StartCopy(Dir, PauseAndContinue);
    // Parked() tells that the job has really stopped at its gate, so it is certain to be
    // unfinished when the main window is asked to close.
    QTRY_VERIFY(Progress->Job() && Progress->Job()->Parked());
    QPointer<TWorkerThread> Worker(Progress->Job());
    QSignalSpy Closed(FForm, &TMainForm::ProgramClosed);
    int Asked = 0;
    QString Text;
    QPoint Offset;
    WhenModal([&](QDialog *Box) {
        ++Asked;
        Text = Box->findChild<QLabel *>(QStringLiteral("Message_Label"))->text();
        // The distance between the two centres is taken while the box is open, because its
        // geometry is of no use once it has been answered.
        Offset = Box->geometry().center() - FForm->geometry().center();
        QTest::keyClick(Box, Stop ? Qt::Key_Return : Qt::Key_Escape);
    });
    // close() returns false for both answers, so its result does not tell whether the program
    // closed. That is read from the window's visibility and the ProgramClosed signal.
    QVERIFY(!FForm->close());
    QCOMPARE(Asked, 1);
    QCOMPARE(Text, Tr(TStr::Trans_MainForm_Close_StopJobs));
    // The sum of both distances must stay below 40 pixels, which leaves room for the window frame
    // and rounding: an offset of 12,-20 counts as 32 and passes.
    QVERIFY2(Offset.manhattanLength() < 40, qPrintable(QStringLiteral("%1,%2").arg(Offset.x()).arg(Offset.y())));
    if (!Stop) {
        QVERIFY(FForm->isVisible());
        QVERIFY(!FForm->Closing());
        QCOMPARE(Closed.size(), 0);
        QVERIFY(Progress && Progress->JobRunning());
        // A second click on the same button lets the paused job go on. Its end is awaited, so that
        // it no longer writes to Dir when that folder is deleted.
        Progress->PauseResumeClick();
        QTRY_VERIFY_WITH_TIMEOUT(!Worker, 10000);
        return;
    }
    QVERIFY(!FForm->isVisible());
    QCOMPARE(Closed.size(), 1);
    QVERIFY(!Worker); // the close returned once the job had stopped
    // The progress window is deleted a little later than the job, through the event loop, so its
    // end is polled while the worker's is not.
    QTRY_VERIFY(!Progress);
    // f19 is the highest number in the tree; its absence shows that the job was stopped and not
    // quietly run to its end.
    QVERIFY(!QFileInfo::exists(Dir.filePath("dst/tree/f19")));
}

void tst_MainForm::terminateClosesEveryProgressWindow_data()
{
    QTest::addColumn<bool>("Running"); // a job held at its pause gate, else one that has ended
    QTest::newRow("running job") << true;
    QTest::newRow("ended, window kept open") << false;
}

// SIGTERM and the console's Terminate ask nothing; they stop the job and close its window,
// which refuses every other close.
void tst_MainForm::terminateClosesEveryProgressWindow()
{
    QFETCH(bool, Running);
    QTemporaryDir Dir;
    QPointer<TCopy_Form> Progress = StartCopy(Dir, [Running](TCopy_Form *Form, QDialog *Question) {
        // Only the row with a running job pauses before it answers; in the other the copy runs
        // through and its window stays open with nothing left to do.
        if (Running)
            Form->PauseResumeClick();
        Click(Question, "Continue_Button");
    });
    if (Running)
        QTRY_VERIFY(Progress->Job() && Progress->Job()->Parked());
    else
        QTRY_VERIFY_WITH_TIMEOUT(!Progress->JobRunning(), 10000);
    // The user cannot close the progress window in either state, so its disappearance below must
    // be the work of CloseProgram.
    QVERIFY(!Progress->close());
    QPointer<TWorkerThread> Worker(Progress->Job());
    QSignalSpy Closed(FForm, &TMainForm::ProgramClosed);
    // No handler for a question is armed here: if this call asked something, nobody would answer
    // it and the test would hang instead of passing.
    FForm->CloseProgram(false);
    QVERIFY(!FForm->isVisible());
    QCOMPARE(Closed.size(), 1);
    QVERIFY(!Worker);
    QTRY_VERIFY(!Progress);
}

// A terminate while a job waits for its overwrite answer (a hand-over): the question is
// answered with what changes nothing, and the close follows once the hand-over is over.
void tst_MainForm::terminateDuringAJobQuestion()
{
    QTemporaryDir Dir;
    QSignalSpy Closed(FForm, &TMainForm::ProgramClosed);
    bool Asked = false;
    // The handler clicks no button of the question. CloseProgram has to get it answered, because
    // the job goes on waiting for that answer and the close in turn waits for the job.
    QPointer<TCopy_Form> Progress = StartCopy(Dir, [&](TCopy_Form *, QDialog *) {
        Asked = true;
        FForm->CloseProgram(false);
    });
    QTRY_VERIFY(Asked);
    // Inside the hand-over the close can only be noted, so the signal comes later and is polled.
    // Exactly one must arrive, even though the end of the job and the request both lead to
    // closing.
    QTRY_COMPARE_WITH_TIMEOUT(Closed.size(), 1, 10000);
    QVERIFY(!FForm->isVisible());
    QTRY_VERIFY(!Progress);
    QCOMPARE(TWorkerThread::InHandOver(), false);
    // The old content shows that the forced answer did not count as permission to overwrite, and
    // the missing f0 that the job did not carry on with the tree.
    QCOMPARE(ReadFile(Dir.filePath("dst/a.txt")), QByteArray("old"));
    QVERIFY(!QFileInfo::exists(Dir.filePath("dst/tree/f0")));
}

// Written out in place of QTEST_MAIN because the tests need a TOvApplication, whose OnException
// hook exceptionIsLogged() uses. It is made before the test object and outlives it, and the exit
// code is nonzero when tests have failed.
int main(int Argc, char **Argv)
{
    TOvApplication App(Argc, Argv);
    tst_MainForm Test;
    return QTest::qExec(&Test, Argc, Argv);
}

#include "tst_MainForm.moc"
