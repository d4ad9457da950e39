/*
 * Builds the main window, connects its menus to the four browser windows and carries the program
 * through to its orderly end. FormCreate sets up layout, menu, file views, commands, tray icon and
 * timer in that order, then loads the configuration and opens the console, which rely on all of
 * these. Most menu handlers look up the active window when they run, so they follow the user's
 * last choice. Split ratios live in the browsing area; code that changes them must call FormResize
 * afterwards. Closing goes through CloseProgram, which stops workers before it cleans up, saves
 * and emits ProgramClosed.
 */
#include "MainForm_main.h"

#include "BrowsingArea.h"
#include "FileCommands.h"
#include "LogWindow_main.h"
#include "MainMenu.h"
#include "MessageBoxes.h"
#include "Settings_main.h"
#include "app/core/Configuration.h"
#include "app/core/ProcessConfiguration.h"
#include "app/core/ShortCuts.h"
#include "app/core/SilentDeleteThread.h"
#include "app/core/StartupOptions.h"
#include "base/Log.h"
#include "base/TranslationStrings.h"
#include "browser/core/DriveChangeNotifier.h"
#include "browser/core/DriveEjectThread.h"
#include "browser/core/FileList.h"
#include "browser/ui/DriveList_main.h"
#include "browser/ui/DriveSelectionBar.h"
#include "browser/ui/FileListView_main.h"
#include "browser/ui/FileView_main.h"
#include "browser/ui/FolderTreeView.h"
#include "browser/ui/ListOptionsMenu.h"
#include "console/ui/ConsoleWindow_main.h"
#include "core/MemIniFile.h"
#include "core/TransferList.h"
#include "core/WorkerThread.h"
#include "fileops/ui/Copy_Form_main.h"
#include "folders/core/ExecuteThread.h"
#include "folders/core/ZipExtractAndExecuteThread.h"
#include "folders/ui/CentredWindow.h"
#include "folders/ui/OwnerDrawnMenu.h"
#include "platform/ProgramFolders.h"
#include "platform/SystemInfo.h"
#include "platform/TempFolder.h"
#include "tools/core/ToolListFile.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Without a primary screen a fixed 1024 by 768 area stands in, so callers get a usable rectangle
// in either case.
QRect WorkArea()
{
    const QScreen *Screen = QGuiApplication::primaryScreen();
    return Screen ? Screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// Bounds from the configuration, kept on a visible screen and at least the minimum size.
QRect VisibleBounds(QRect Bounds, QSize Minimum)
{
    // Enlarged before the screen test, so the test sees the size the window will really have. A
    // stored 300 by 200 becomes 600 by 400 with the main window's minimum.
    Bounds.setSize(Bounds.size().expandedTo(Minimum));
    // The first screen the bounds touch decides. At least 100 pixels of width must show on it: on
    // a screen 1920 wide, a window starting at x 1850 shows 70, so the work area replaces its
    // bounds. Bounds that touch no screen, such as those of an unplugged monitor, end the same
    // way.
    for (const QScreen *Screen : QGuiApplication::screens())
        if (Screen->availableGeometry().intersects(Bounds))
            return Bounds.intersected(Screen->availableGeometry()).size().width() >= 100 ? Bounds : WorkArea();
    return WorkArea();
}

// Bounds are the client area's, and the window manager puts its title bar above them. Bounds so
// high that the title bar would be above the screen (the first start's whole work area) place
// the window by its frame instead: a position given before the first showing is the frame's, and
// the client gives up the room the title bar takes.
void PlaceWindow(QWidget *Window, const QRect &Bounds)
{
    // The screen under the centre of the bounds counts; a centre outside all screens falls back to
    // the primary work area.
    const QScreen *Screen = QGuiApplication::screenAt(Bounds.center());
    const QRect Area = Screen ? Screen->availableGeometry() : WorkArea();
    const QStyle *Style = Window->style();
    const int TitleBar =
        Style->pixelMetric(QStyle::PM_TitleBarHeight) + 2 * Style->pixelMetric(QStyle::PM_DefaultFrameWidth);
    // A visible window already has its frame, so its client area can be set directly. The same
    // holds when the bounds leave enough room above for the title bar.
    if (Window->isVisible() || Bounds.top() >= Area.top() + TitleBar) {
        Window->setGeometry(Bounds);
        return;
    }
    // With a title bar of 30 and a work area 1080 high starting at 0, bounds filling that area
    // give a client height of 1050 and a frame at top 0, so the bottom edge stays on the screen.
    Window->resize(Bounds.width(), std::min(Bounds.height(), Area.height() - TitleBar));
    Window->move(Bounds.left(), std::max(Bounds.top(), Area.top()));
}

// The console window with its objects bound to this window's lists and menus; it runs the
// start-up script once the lists have loaded.
void CreateConsoleWindow(TMainForm *Form)
{
    // The console gets the main window through these callbacks. They look up lists and state at
    // each call, and FileClipboard is shared by pointer, so both sides work on one list.
    TConsoleHost Host;
    Host.MainWindow = Form;
    Host.FileListView = [Form](int N) { return Form->FileView(N)->FileList(); };
    Host.FileClipboard = &Form->FileClipboard;
    // Close takes the user's path with the question about running jobs, while Terminate below
    // skips that question.
    Host.Close = [Form] { Form->close(); };
    Host.Terminate = [Form] { Form->CloseProgram(false); };
    Host.Closing = [Form] { return Form->Closing(); };
    Host.ShowMessage = [Form](const QString &Text) { MessageBox(Form, Text, mkInformation); };
    Host.AskLanguageFile = [Form](const QString &Initial) {
        return QFileDialog::getSaveFileName(Form, QString(), Initial, QStringLiteral("OV Language file (*.lng)"));
    };
    QList<QAction *> Menus;
    for (const char *Name : {"MainMenu_File", "MainMenu_Edit", "MainMenu_View", "MainMenu_Tools", "MainMenu_Extras",
                             "MainMenu_Configuration", "MainMenu_About"}) {
        auto *Menu = Form->menuBar()->findChild<QMenu *>(QLatin1String(Name));
        // A menu that is not found leaves a null entry, so the later ones keep their positions in
        // the list.
        Menus << (Menu ? Menu->menuAction() : nullptr);
    }
    // The form is the parent, which is how the menu handlers and ApplyTranslation find the console
    // again with findChild.
    auto *Console = new TConsoleWindow_Form(Host, Menus, Form);
    if (!StartupOptions().Script.isEmpty())
        Console->RunStartupScript(StartupOptions().Script);
}

} // namespace

// The minimum size is set before FormCreate, because loading the configuration there checks the
// stored bounds against it. The log window may be null, so each use of it is guarded.
TMainForm::TMainForm(TLogWindow_Form *LogWindow)
    : FLogWindow(LogWindow)
{
    setObjectName(QStringLiteral("MainForm"));
    setMinimumSize(600, 400);
    FormCreate();
}

// The order of the steps matters. The menu needs the menu bar, the file views need the panels of
// CreateLayout and the options menu of FMainMenu, and the configuration hooks write into all of
// them. A new part that reads settings must exist before ProcessConfiguration runs.
void TMainForm::FormCreate()
{
    QElapsedTimer Started;
    Started.start();
    Log(QStringLiteral("MainForm:Instance started ") + QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat),
        lkInformation, 100);
    // System information is only a help in the log; an exception while gathering it must not keep
    // the program from starting.
    try {
        if (TLog *L = TLog::Instance())
            L->LogSystemInformation();
    } catch (...) {
    }
    const TProgramFolders &Folders = ProgramFolders();
    Log(QStringLiteral("Application : ") + QCoreApplication::applicationFilePath(), lkSystem, 40);
    Log(QStringLiteral("Languages : ") + Folders.LanguagesFolder, lkSystem, 40);
    Log(QStringLiteral("Configuration : ") + Folders.ConfigFolder, lkSystem, 40);
    Log(QStringLiteral("Help file : ") + Folders.HelpFolder, lkSystem, 40);
    setWindowTitle(QStringLiteral("Orvanel"));
    setWindowTitle(QStringLiteral("Orvanel ") + VersionText() + QStringLiteral(" beta 3"));
    Log(QStringLiteral("MainForm:Version ") + VersionText(), lkInformation, 100);
    if (FLogWindow)
        FLogWindow->hide();
    // Gives the window a sensible geometry before the configuration is read, since
    // ProcessConfiguration takes the current geometry as the starting value for the bounds.
    PlaceWindow(this, WorkArea());

    CreateLayout();
    FMainMenu = new TMainMenu(menuBar());
    // Connected before the file views exist. That works because the handlers fetch a view when
    // they run, not now.
    ConnectMenu();
    ApplyTranslation();

    CreateFileViews();
    FFileCommands = new TFileCommands(this, FMainMenu);

    FTrayIcon = new QSystemTrayIcon(QApplication::windowIcon(), this);
    // A double click brings the window back from the tray. Leaving the minimized state then
    // reaches changeEvent, which clears FMinimized and removes the icon.
    connect(FTrayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason Reason) {
        if (Reason != QSystemTrayIcon::DoubleClick)
            return;
        showNormal();
        raise();
        activateWindow();
    });

    FGeneralTimer = new QTimer(this);
    // One tick a second; FSchedule decides which ticks lead to work.
    FGeneralTimer->setInterval(1000);
    connect(FGeneralTimer, &QTimer::timeout, this, &TMainForm::GeneralTimerTimer);
    FGeneralTimer->start();

    // Loads without saving. It comes after the views, menu and layout because the Loaded and
    // LoadWindows hooks fill them.
    ProcessConfiguration(false, false);
    // Last, so that a start-up script meets configured windows and menus.
    CreateConsoleWindow(this);
    Log(QStringLiteral("MainForm:OnCreate done in ") + QLocale().toString(Started.nsecsElapsed() / 1e9, 'f', 5)
            + QStringLiteral(" sec"),
        lkSystem, 10);
}

void TMainForm::CreateLayout()
{
    auto *Central = new QWidget(this);
    auto *Rows = new QVBoxLayout(Central);
    Rows->setContentsMargins(0, 0, 0, 0);
    Rows->setSpacing(0);

    auto *Bookmarks_Splitter = new QSplitter(Qt::Horizontal, Central);
    // This name is a key: ProcessConfiguration finds the splitter by it to save and restore the
    // bookmarks width. Renaming it here alone would silently drop that setting. Bookmarks_Title is
    // looked up in the same way by ApplyTranslation.
    Bookmarks_Splitter->setObjectName(QStringLiteral("Bookmarks_Splitter"));
    Bookmarks_Splitter->setChildrenCollapsible(false);
    FBrowsingArea = new TBrowsingArea(Bookmarks_Splitter);
    Bookmarks_Splitter->addWidget(FBrowsingArea);

    FBrowsingWindowRight = new QWidget(Bookmarks_Splitter);
    FBrowsingWindowRight->setObjectName(QStringLiteral("BrowsingWindowRight"));
    auto *Right = new QVBoxLayout(FBrowsingWindowRight);
    Right->setContentsMargins(0, 0, 0, 0);
    Right->setSpacing(0);
    auto *Monitor = new QFrame(FBrowsingWindowRight);
    Monitor->setObjectName(QStringLiteral("SystemMonitorPanel"));
    Monitor->setFixedHeight(120);
    Monitor->setFrameShape(QFrame::StyledPanel);
    auto *Title = new QLabel(FBrowsingWindowRight);
    Title->setObjectName(QStringLiteral("Bookmarks_Title"));
    Title->setTextFormat(Qt::PlainText);
    Title->setStyleSheet(QStringLiteral("background: navy; color: white; font-weight: bold; padding: 3px;"));
    auto *BookmarkBar = new QFrame(FBrowsingWindowRight);
    BookmarkBar->setObjectName(QStringLiteral("BookmarkBar"));
    BookmarkBar->setFrameShape(QFrame::StyledPanel);
    Right->addWidget(Monitor);
    Right->addWidget(Title);
    Right->addWidget(BookmarkBar, 1);
    Bookmarks_Splitter->addWidget(FBrowsingWindowRight);
    // Extra width goes to the browsing area alone, so the right panel keeps its width when the
    // window grows.
    Bookmarks_Splitter->setStretchFactor(0, 1);
    Bookmarks_Splitter->setStretchFactor(1, 0);
    // A starting division, for example 1740 and 180 in a window 1920 wide, which stands until the
    // Loaded hook sets the configured width.
    Bookmarks_Splitter->setSizes({width() - 180, 180});

    FBrowsingWindowBottom = new QWidget(Central);
    FBrowsingWindowBottom->setObjectName(QStringLiteral("BrowsingWindowBottom"));
    FBrowsingWindowBottom->setFixedHeight(20);
    // Hidden until ApplyDesktopBars finds bars to show, so the 20 pixels are not taken from the
    // browsing area.
    FBrowsingWindowBottom->hide();

    Rows->addWidget(Bookmarks_Splitter, 1);
    Rows->addWidget(FBrowsingWindowBottom);
    setCentralWidget(Central);
}

// Makes the four browser windows and ties each to its drive bar and folder tree. Windows are
// numbered from 1 to 4 throughout, while the array starts at 0, hence N - 1. The drive bar and
// tree work on the same TFileList as the view, so a folder change through one of them concerns the
// shared list.
void TMainForm::CreateFileViews()
{
    Log(QStringLiteral("MainForm:Creating folder windows"), lkSystem, 10);
    for (int N = 1; N <= 4; ++N) {
        auto *View = new TFileView(N, FBrowsingArea->FileViewPanel(N));
        auto *Layout = new QVBoxLayout(FBrowsingArea->FileViewPanel(N));
        Layout->setContentsMargins(0, 0, 0, 0);
        Layout->addWidget(View);
        FFileViews[size_t(N - 1)] = View;
        View->OptionsPopup = FMainMenu->OptionsPopupMenu();
        // Entering a list makes its window the active one. N is captured by value, because the
        // loop variable is gone when the signal arrives.
        connect(View->FileList(), &TFileListView::Entered, this, [this, N] { SetActiveFileView(N); });
        // The list asks through this callback instead of opening a box itself; any answer other
        // than Yes counts as no.
        View->FileList()->List()->AskYesNo = [this](const QString &Question) {
            return MessageBox(this, Question, mkConfirmation) == idYes;
        };
        auto *DriveBar = new TDriveSelectionBar(TDriveChangeNotifier::Instance());
        DriveBar->SetFileList(View->FileList()->List());
        connect(DriveBar, &TDriveSelectionBar::Entered, this, [this, N] { SetActiveFileView(N); });
        View->SetDriveBar(DriveBar);
        auto *Tree = new TFolderTreeView(TDriveChangeNotifier::Instance());
        Tree->SetFileList(View->FileList()->List());
        Tree->FollowLook(View->FileList());
        View->SetFolderTree(Tree);
    }
    // One options menu serves all four windows, so it receives a function that finds the active
    // view at the time of use rather than a fixed view.
    new TListOptionsMenu(
        FMainMenu->OptionsPopupMenu(), [this] { return FileView(ActiveFileView()); },
        [this](const QString &Name, QObject *Context, std::function<void()> Handler) {
            FMainMenu->On(Name, Context, std::move(Handler));
        });
    // Asked at each call, since the current view widget of a list can be a different one later.
    FBrowsingArea->WindowFocusWidget = [this](int N) { return FileView(N)->FileList()->CurrentView(); };
}

TFileList *TMainForm::FileList(int WindowNumber) const
{
    return FileView(WindowNumber)->FileList()->List();
}

// Binds menu items to handlers by item name. Handlers that act on a browser window ask
// ActiveFileView when they run. Items whose state depends on the moment are updated in aboutToShow
// of their menu, so that state is as old as the last opening.
void TMainForm::ConnectMenu()
{
    // Passes this window as the context of each handler, so call sites need only a name and a
    // function.
    auto On = [this](const QString &Name, std::function<void()> Handler) {
        FMainMenu->On(Name, this, std::move(Handler));
    };
    On("MainMenu_Close", [this] { MainMenu_CloseClick(); });
    On("View_Log", [this] { View_LogClick(); });
    On("Extras_DriveList", [this] {
        // Made on first use; each showing reads the drives anew.
        auto *Form = findChild<TDriveList_Form *>();
        if (!Form) {
            Form = new TDriveList_Form(this);
            // Each request gets its own worker thread, so ejecting a drive does not block the
            // window.
            Form->OnEject = [](const TDrive &Drive) { (new TDriveEjectThread(Drive))->Start(); };
        }
        Form->setVisible(!Form->isVisible());
    });
    for (const char *Name : {"View_ViewStyle_OneWindow", "View_ViewStyle_TwoWindows", "View_ViewStyle_ThreeWindows",
                             "View_ViewStyle_FourWindows"}) {
        QAction *Item = FMainMenu->Item(QString::fromLatin1(Name));
        // The item is found once now; its tag, which selects the style, is read at the click.
        On(Name, [this, Item] { View_ViewStyleClick(MenuTag(Item)); });
    }
    // The number of windows shown is the style that would change nothing; none after a split.
    connect(FMainMenu->Menu(QStringLiteral("View_ViewStyle")), &QMenu::aboutToShow, this, [this] {
        for (QAction *Item : FMainMenu->Menu(QStringLiteral("View_ViewStyle"))->actions()) {
            // Tries the style on a copy of the ratios and ticks the item if the copy comes out
            // unchanged. The live ratios are not touched by opening the menu.
            TSplitRatios Ratios = FBrowsingArea->Ratios;
            ApplyViewStyle(Ratios, MenuTag(Item));
            Item->setChecked(Ratios == FBrowsingArea->Ratios);
        }
    });
    const std::pair<const char *, TSplitGroup> Groups[] = {{"View_SplitView_LeftVertical_", sgLeftVertical},
                                                           {"View_SplitView_RightVertical_", sgRightVertical},
                                                           {"View_SplitView_Horizontal_", sgHorizontal}};
    for (const auto &[Prefix, Group] : Groups)
        for (const char *Percent : {"0", "50", "100"}) {
            // Prefix and percent form the item's name, such as "View_SplitView_Horizontal_50";
            // three groups with three values each give nine items.
            const QString Name = QString::fromLatin1(Prefix) + QString::fromLatin1(Percent);
            QAction *Item = FMainMenu->Item(Name);
            // Group is copied into a capture of its own, because a structured binding cannot be
            // captured by plain name in C++17.
            On(Name, [this, Item, Group = Group] { View_SplitViewClick(Group, MenuTag(Item)); });
        }
    On("EditMenu_SelectAll", [this] { FileList(ActiveFileView())->SelectAll(); });
    On("EditMenu_SelectNone", [this] { FileList(ActiveFileView())->SelectNone(); });
    On("EditMenu_InvertSelection", [this] { FileList(ActiveFileView())->InvertSelection(); });
    On("EditMenu_SelectMask", [this] { EditMenu_SelectMaskClick(); });
    On("View_Refresh", [this] { FileView(ActiveFileView())->FileList()->RefreshKeepingPosition(); });
    On("View_Refresh_All", [this] {
        for (int N = 1; N <= 4; ++N)
            FileView(N)->FileList()->RefreshKeepingPosition();
    });
    for (int N = 1; N <= 4; ++N) {
        // N is the fixed partner and the active window the other side. For "same folder" below,
        // the active window moves to the folder of window N, not the reverse.
        On(QStringLiteral("View_Swap_Window%1").arg(N),
           [this, N] { FileList(ActiveFileView())->SwapFolderWith(*FileList(N)); });
        On(QStringLiteral("View_SameFolder_Window%1").arg(N),
           [this, N] { FileList(ActiveFileView())->SetCurrentFolder(FileList(N)->CurrentFolder()); });
    }
    // The active window cannot swap with itself.
    connect(FMainMenu->Menu(QStringLiteral("View_Swap")), &QMenu::aboutToShow, this, [this] {
        for (int N = 1; N <= 4; ++N)
            FMainMenu->Item(QStringLiteral("View_Swap_Window%1").arg(N))->setEnabled(N != ActiveFileView());
    });
    On("View_Console", [this] {
        if (auto *Console = findChild<TConsoleWindow_Form *>())
            Console->setVisible(!Console->isVisible());
    });
    for (const char *Theme : {"Default", "Black", "Classic"})
        On(QStringLiteral("View_Themes_") + QLatin1String(Theme), [this, Theme] {
            // The lambda keeps only the pointer to the theme's name, which stays valid because
            // string literals live as long as the program.
            if (auto *Console = findChild<TConsoleWindow_Form *>())
                Console->RunTheme(QLatin1String(Theme));
        });
    On("Extras_DosCommand", [this] { Extras_DosCommandClick(); });
    // The active window may have moved from a folder into an archive since the last opening, so
    // the state is worked out each time.
    connect(FMainMenu->Menu(QStringLiteral("MainMenu_Extras")), &QMenu::aboutToShow, this, [this] {
        FMainMenu->Item(QStringLiteral("Extras_DosCommand"))->setEnabled(!CommandPromptProgram().isEmpty());
    });
    On("Configuration_Settings", [this] { Configuration_SettingsClick(); });
    On("AboutMenu_Help", [this] { AboutMenu_HelpClick(); });
    On("AboutMenu_About", [this] { AboutMenu_AboutClick(); });
    // Their windows and engines do not exist yet: shown, but nothing to click.
    for (const char *Name : {"View_Previews", "Tools_Edit", "Extras_ProcessList", "Extras_SoftwareList",
                             "Extras_SynchronizeFolders", "Extras_Search", "Extras_FileSplit",
                             "Extras_VirtualDrives", "AboutMenu_UpdateOV"})
        FMainMenu->Item(QString::fromLatin1(Name))->setEnabled(false);
}

TMainForm::~TMainForm()
{
    FileClipboard.clear();
    CopyMoveList.clear();
    Log(QStringLiteral("MainForm:Destroyed"), lkSystem, 30);
}

// Takes over file paths from the desktop clipboard. If it holds none, for instance plain text, the
// program's own file clipboard keeps its previous entries.
void TMainForm::PasteSystemClipboardFiles()
{
    const QMimeData *Data = QGuiApplication::clipboard()->mimeData();
    const QStringList Paths = Data ? TransferListFromMimeData(*Data) : QStringList();
    if (!Paths.isEmpty())
        FileClipboard = Paths;
}

// Returns the first selected window, or 1 if none is selected, so callers can use the result as a
// window number without checking.
int TMainForm::ActiveFileView() const
{
    for (int N = 1; N <= 4; ++N)
        if (FileView(N)->Selected())
            return N;
    return 1;
}

// Sets the state of all four windows in one pass, which keeps at most one selected. Change the
// selection through here, as ActiveFileView stops at the first one it finds.
void TMainForm::SetActiveFileView(int WindowNumber)
{
    for (int N = 1; N <= 4; ++N)
        FileView(N)->SetSelected(N == WindowNumber);
}

void TMainForm::EditMenu_SelectMaskClick()
{
    TFileList *List = FileList(ActiveFileView());
    // Masks holds the proposal at first and the user's text after OK. Cancel leaves the selection
    // as it was.
    QString Masks = List->SelectWithMaskProposal();
    if (InputBox(this, Tr(TStr::Trans_Main_SelectWithMask_Caption), Tr(TStr::Trans_Main_SelectWithMask_Title), Masks))
        List->SelectWithMask(Masks);
}

void TMainForm::FormResize()
{
    FBrowsingArea->FormResize();
}

// Sets the texts anew in the menu, views, drive list and console. It runs during start-up and
// again on each language change, so it must cope with parts not yet made.
void TMainForm::ApplyTranslation()
{
    Log(QStringLiteral("MainForm:Apply translation strings"), lkSystem, 10);
    TOwnerDrawnMenu::SetExtended(ProgramSettings().ExtendedMenus);
    FMainMenu->ApplyTranslation();
    // On the first call, from FormCreate, the views have not been created, hence the null test.
    for (TFileView *View : FFileViews)
        if (View)
            View->ApplyTranslation();
    if (auto *Title = findChild<QLabel *>(QStringLiteral("Bookmarks_Title")))
        Title->setText(Tr(TStr::Trans_MainForm_Bookmarks_Title));
    // The drive list exists only after its first use; until then there is nothing to translate
    // here.
    if (auto *DriveList = findChild<TDriveList_Form *>())
        DriveList->ApplyTranslation();
    if (auto *Console = findChild<TConsoleWindow_Form *>())
        Console->ApplyTranslation();
}

// Finds and loads the file first and records its name only on success, so a failed switch does not
// put an unusable name into the saved configuration.
void TMainForm::SwitchLanguage(const QString &FileName)
{
    const QString Path = FindLanguageFile(ProgramFolders().LanguagesFolders, FileName);
    if (Path.isEmpty() || !LoadLanguage(Path))
        return;
    SetLanguageFileName(FileName);
    ApplyTranslation();
    // The log window is handed in from outside and is not reached by ApplyTranslation, so it is
    // told separately.
    if (FLogWindow)
        FLogWindow->ApplyTranslation();
}

// Collects the window's state when saving, then passes hooks to the global function of the same
// name, which reads or writes the files. The leading :: at that call is needed, because the plain
// name would mean this method.
void TMainForm::ProcessConfiguration(bool Save, bool Force)
{
    TConfiguration &Config = ProgramSettings();
    if (Save) {
        Config.Language = LanguageFileName();
        Config.Ratios = FBrowsingArea->Ratios;
        // The normal geometry is the one without maximizing or minimizing, so a maximized window
        // does not store the full screen as its size. If there is none, the current geometry is
        // used.
        Config.WindowBounds = normalGeometry().isValid() ? normalGeometry() : geometry();
        // With fewer than two panes the default argument returns the width already stored, so
        // nothing is lost.
        if (const auto *Splitter = findChild<QSplitter *>(QStringLiteral("Bookmarks_Splitter")))
            Config.BookmarksWidth = Splitter->sizes().value(1, Config.BookmarksWidth);
    } else {
        Config.WindowBounds = geometry();
    }
    TConfigurationHooks Hooks;
    Hooks.SaveWindows = [this](TMemIniFile &Ini) { SaveFileViewSettings(Ini); };
    Hooks.LoadWindows = [this](const TMemIniFile &Ini) { LoadFileViewSettings(Ini); };
    // Applies the settings just read. Shortcuts come before the menu texts, which display them,
    // and the ratios are only stored here; ApplyLayout is the hook that lays the windows out by
    // them.
    Hooks.Loaded = [this, &Config](const TMemIniFile &Ini) {
        LoadShortCuts(Ini);
        TOwnerDrawnMenu::SetExtended(Config.ExtendedMenus);
        FMainMenu->ApplyTranslation(); // the menus show the keys just read
        FBrowsingArea->Ratios = Config.Ratios;
        PlaceWindow(this, VisibleBounds(Config.WindowBounds, minimumSize()));
        ApplyDesktopBars();
        if (auto *Splitter = findChild<QSplitter *>(QStringLiteral("Bookmarks_Splitter"))) {
            // The sum of both panes is divided anew: 1740 and 180 make 1920, so a stored width of
            // 250 gives 1670 and 250. If the total is smaller than the stored width, the left
            // share is held at 0 instead of going negative.
            const int Total = Splitter->sizes().value(0) + Splitter->sizes().value(1);
            Splitter->setSizes({std::max(0, Total - Config.BookmarksWidth), Config.BookmarksWidth});
        }
    };
    Hooks.ApplyLayout = [this] { FormResize(); };
    const QString ConfigFolder = ProgramFolders().ConfigFolder;
    Hooks.LoadTools = [this, ConfigFolder] { LoadToolList(ConfigFolder + QStringLiteral("tools.tsav"), FToolRoot); };
    Hooks.LoadBookmarks = [this, ConfigFolder] {
        // Default groups are made only when the file is missing. Any other load result leaves the
        // bookmarks as LoadFromFile set them, so an unreadable file is not answered with new
        // groups.
        if (FBookmarks.LoadFromFile(ConfigFolder + QStringLiteral("bookmarks.bsav")) == sfMissing)
            FBookmarks.CreateDefaultGroups();
    };
    Hooks.SaveBookmarks = [this, ConfigFolder] {
        FBookmarks.SaveToFile(ConfigFolder + QStringLiteral("bookmarks.bsav"));
    };
    ::ProcessConfiguration(Save, Force, Config, ConfigFolder, QCoreApplication::applicationFilePath(), Hooks);
}

// Each browser window reads and writes its own "FileView<N>" section; the folder given at start
// wins over the stored one for the first window.
void TMainForm::LoadFileViewSettings(const TMemIniFile &Ini)
{
    for (int N = 1; N <= 4; ++N)
        FileView(N)->LoadSettings(Ini, N == 1 ? StartupOptions().StartFolder : QString());
}

void TMainForm::SaveFileViewSettings(TMemIniFile &Ini) const
{
    for (int N = 1; N <= 4; ++N)
        FileView(N)->SaveSettings(Ini);
}

void TMainForm::View_ViewStyleClick(int Tag)
{
    // Changes the ratios in place; the windows move only with the FormResize that follows.
    ApplyViewStyle(FBrowsingArea->Ratios, Tag);
    FormResize();
}

void TMainForm::View_SplitViewClick(TSplitGroup Group, int Tag)
{
    ApplySplitView(FBrowsingArea->Ratios, Group, Tag);
    FormResize();
}

void TMainForm::View_LogClick()
{
    if (FLogWindow)
        FLogWindow->setVisible(!FLogWindow->isVisible());
}

void TMainForm::MainMenu_CloseClick()
{
    close();
}

void TMainForm::AboutMenu_HelpClick()
{
    const QString Archive = ProgramFolders().HelpFolder + QStringLiteral("help.zip");
    // A missing archive is reported in the log, and no thread is started.
    if (!QFileInfo::exists(Archive)) {
        Log(Tr(TStr::Trans_MainForm_HelpNotFound), lkError, 1000);
        return;
    }
    const QString Temp = GetTempFolder();
    if (Temp.isEmpty())
        return; // never unpacked relative to the working folder
    // The page opens in the desktop's web browser: the default application for HTML.
    (new TZIPExtractAndExecuteThread(Archive, Temp + QStringLiteral("Help/"), QStringLiteral("index.html"), QString()))
        ->Start();
}

// The bottom panel holds the desktop bars; it shows while either is on, and never as an empty strip.
void TMainForm::ApplyDesktopBars()
{
    // Only direct children count as bars; widgets nested inside a bar do not.
    const bool Bars = !FBrowsingWindowBottom->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty();
    FBrowsingWindowBottom->setVisible(Bars && (ProgramSettings().WeatherEnabled || ProgramSettings().GlobalTimeEnabled));
}

// Opens the settings dialog and gives it callbacks instead of access to this class. The dialog
// lives on the stack and ExecCentred runs it to its end, so the callbacks capturing this window
// are not used after the method returns.
void TMainForm::Configuration_SettingsClick()
{
    TSettings_Form::THost Host;
    Host.SwitchLanguage = [this](const QString &FileName) { SwitchLanguage(FileName); };
    Host.ApplyTranslation = [this] { ApplyTranslation(); };
    Host.ApplyDesktopBars = [this] { ApplyDesktopBars(); };
    // Saves at once with Force set, unlike the save at exit, which passes false.
    Host.SaveConfiguration = [this] { ProcessConfiguration(true, true); };
    Host.ProgramPath = QCoreApplication::applicationFilePath();
    Host.LanguagesFolders = ProgramFolders().LanguagesFolders;
    Host.FileView = [this](int N) { return FileView(N); };
    Host.DesktopContextMenu = bool(FFileCommands->ShowSystemContextMenu);
    TSettings_Form Form(ProgramSettings(), Host, this);
    ExecCentred(Form);
}

// The terminal opens in the active window's folder; an archive or the network has none to open in.
QString TMainForm::CommandPromptProgram() const
{
    // An empty result means no prompt can open here. It both greys the menu item and stops the
    // command itself.
    return FileList(ActiveFileView())->FolderType() == ftFolder ? TerminalProgram() : QString();
}

void TMainForm::Extras_DosCommandClick()
{
    const QString Terminal = CommandPromptProgram();
    // Checked again because the menu item's state dates from the last opening of the menu, and the
    // active window may have changed since then.
    if (Terminal.isEmpty())
        return;
    const QString Folder = FileList(ActiveFileView())->CurrentFolder();
    Log(QStringLiteral("MainForm:CommandPrompt:") + VisibleName(Terminal) + QStringLiteral(" - ") + VisibleName(Folder),
        lkInformation, 10);
    (new TExecuteThread(Terminal, QStringList(), Folder))->Start();
}

void TMainForm::AboutMenu_AboutClick()
{
    MessageBox(this, QStringLiteral("Orvanel ") + VersionText(), mkInformation);
}

void TMainForm::ApplicationEventsException(const QString &Message)
{
    Log(QStringLiteral("MainForm:Exception:") + Message, lkError, 10000);
}

// Asks the schedule once per tick what is due, telling it whether the window is minimized. Drive
// and volume checks share one Check call, so a tick on which both are due checks once.
void TMainForm::GeneralTimerTimer()
{
    const TGeneralTimerSchedule::TActions Actions = FSchedule.Tick(FMinimized);
    if (Actions.CheckDrives || Actions.CheckVolumes)
        TDriveChangeNotifier::Instance()->Check();
    // With an empty temporary folder the path would shrink to "Previews/" relative to the working
    // folder, and the deletion would hit whatever lies there.
    if (Actions.CleanPreviews && !GetTempFolder().isEmpty())
        StartSilentDelete({GetTempFolder() + QStringLiteral("Previews/")});
}

// The close is refused at the Qt level and handed to CloseProgram, which hides the window itself
// once the end is certain.
void TMainForm::closeEvent(QCloseEvent *Event)
{
    // The window never merely hides: the program ends, or stays as it was.
    Event->ignore();
    CloseProgram(true);
}

// Ends the program in a fixed order: settle questions, stop new work, end workers, remove
// temporary files, save, then announce the end. It can be entered again while a message box or a
// hand-over is running, which the flags below allow for. Callers pass false when the user is not
// to be asked about running jobs.
void TMainForm::CloseProgram(bool AskToStopJobs)
{
    // Once the end has begun, a second request has nothing to add.
    if (FClosing)
        return;
    if (AskToStopJobs && TCopy_Form::AnyJobRunning()) {
        // The message box runs its own event loop, so another click on close can arrive while it
        // is open; this keeps a second question from appearing.
        if (FAskingToStop)
            return;
        FAskingToStop = true;
        const bool Stop = MessageBox(this, Tr(TStr::Trans_MainForm_Close_StopJobs), mkConfirmation) == idYes;
        FAskingToStop = false;
        // A terminate while the question was open has ended the program already.
        if (!Stop || FClosing)
            return;
    }
    // Waiting here would be a deadlock, so the close is postponed and this call returns to let the
    // hand-over finish.
    if (TWorkerThread::InHandOver()) {
        // A worker waits for the running hand-over, so waiting for the workers would never end;
        // a question it waits for would hold the hand-over until the user answers.
        for (TCopy_Form *Form : TCopy_Form::OpenForms())
            Form->EndQuestions();
        // Started again without the question, since the user has either agreed already or was not
        // to be asked. FClosing is still false, so the new call runs in full.
        TWorkerThread::AfterHandOvers(this, [this] { CloseProgram(false); });
        return;
    }
    // Set before the window is hidden and the workers are awaited, so requests that arrive during
    // those steps return at once.
    FClosing = true;
    hide();
    // Nothing may start a worker from here on: a worker nobody awaits could outlive the log.
    setEnabled(false);
    // Includes the general timer, whose tick could otherwise start a new deletion thread during
    // the shutdown.
    for (QTimer *Timer : findChildren<QTimer *>())
        Timer->stop();
    Log(QStringLiteral("MainForm:CloseQuery"), lkNotice, 20);
    // The copy forms are closed for exit before the general wait, so their jobs are already told
    // to end when it begins.
    for (TCopy_Form *Form : TCopy_Form::OpenForms())
        Form->CloseForExit();
    // Workers end their current item first, so nothing they write is left half-done.
    const int Stuck = TWorkerThread::TerminateAll(ExitWaitLimit);
    // The wait is limited. Workers that outlast it are counted in the log, and the shutdown goes
    // on.
    if (Stuck > 0)
        Log(QStringLiteral("MainForm:CloseQuery:Workers still running: %1").arg(Stuck), lkError, 1000);
    // Comes after the wait for the workers, because a running one may still be using files in the
    // temporary folder.
    if (!SilentDeleteAndWait({GetTempFolder()}, ExitWaitLimit))
        Log(QStringLiteral("MainForm:CloseQuery:Temporary folder not removed in time"), lkError, 1000);
    // Saved while the views, splitter and ratios still exist, as the values are read from them.
    ProcessConfiguration(true, false);
    FTrayIcon->hide();
    // The very last step: whoever receives the signal may rely on the workers having been waited
    // for and the settings having been through the save.
    emit ProgramClosed();
}

void TMainForm::changeEvent(QEvent *Event)
{
    QMainWindow::changeEvent(Event);
    if (Event->type() != QEvent::WindowStateChange)
        return;
    // The event also arrives for maximizing and restoring to normal size. Comparing with
    // FMinimized lets through only real changes into or out of the minimized state, so each
    // handler runs once per change.
    if (isMinimized() && !FMinimized)
        ApplicationEventsMinimize();
    else if (!isMinimized() && FMinimized)
        ApplicationEventsRestore();
}

void TMainForm::ApplicationEventsMinimize()
{
    FMinimized = true;
    // The window is hidden only if a tray exists to hold the icon; otherwise it stays an ordinary
    // minimized window that the user can still reach.
    if (ProgramSettings().MinimizeToSystemTray && QSystemTrayIcon::isSystemTrayAvailable()) {
        FTrayIcon->show();
        // A zero timer puts the hiding off until the event loop runs again, after the current
        // state change has been dealt with.
        QTimer::singleShot(0, this, &QWidget::hide); // no taskbar button while in the tray
    }
}

void TMainForm::ApplicationEventsRestore()
{
    // Cleared whatever the tray setting says, since the timer's schedule depends on it as well.
    FMinimized = false;
    if (ProgramSettings().MinimizeToSystemTray)
        FTrayIcon->hide();
}
