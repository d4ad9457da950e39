/*
 * Puts up the console window and connects it to the one TConsole that runs script text. Typed
 * commands go from the memo through Execute to RunConsoleScript, where theme and start-up scripts
 * arrive as well, and replies and errors come back through the console's callbacks into AddLog.
 * The objects a script can name wrap the memo, the main menu items and the file lists; the window
 * owns them and the console knows them by name. The widgets must exist before CreateObjects runs,
 * and the objects must go before the console they point to.
 */
#include "ConsoleWindow_main.h"

#include "base/Log.h"
#include "base/LogRows.h"
#include "base/TranslationStrings.h"
#include "browser/core/FileList.h"
#include "browser/ui/FileListView_main.h"
#include "core/LocaleText.h"
#include "platform/ProgramFolders.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTime>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstdio>

// Outside any namespace, as Qt's resource initialiser needs.
static void InitThemeResources()
{
    // Registers the theme files under ":/themes/" by hand, because resources linked in from a
    // static library are not registered on their own. RunTheme could then find no theme.
    Q_INIT_RESOURCE(themes);
}

namespace {

// Tested with ">" before an entry is added, so the log may pass it: with 30 rows nothing is
// removed and the next line makes 31, and only the entry after that drops the oldest.
constexpr int LogRowLimit = 30;
constexpr int LogTextColumnWidth = 410;
const QColor Cream(255, 255, 230);

QLabel *BoldLabel(QWidget *Parent)
{
    auto *Label = new QLabel(Parent);
    Label->setTextFormat(Qt::PlainText);
    QFont Font = Label->font();
    Font.setBold(true);
    Label->setFont(Font);
    return Label;
}

} // namespace

TConsoleWindow_Form::TConsoleWindow_Form(const TConsoleHost &Host, const QList<QAction *> &Menus, QWidget *Parent)
    : QWidget(Parent, Qt::Window | Qt::WindowStaysOnTopHint)
    , FHost(Host)
{
    InitThemeResources();
    setObjectName(QStringLiteral("ConsoleWindow_Form"));
    resize(516, 294);
    // Needs the size set just above: a 516 by 294 window has its centre at (257, 146), which is
    // taken from the screen's centre to get the top left corner.
    if (const QScreen *Screen = QGuiApplication::primaryScreen())
        move(Screen->availableGeometry().center() - rect().center());
    auto *Rows = new QVBoxLayout(this);
    Rows->setContentsMargins(0, 0, 0, 0);
    Rows->setSpacing(2);

    FTitle = BoldLabel(this);
    FTitle->setFixedHeight(25);
    FTitle->setStyleSheet(QStringLiteral("background: white; padding-left: 6px;"));
    auto *Rule = new QFrame(this);
    Rule->setFixedHeight(3);
    Rule->setStyleSheet(QStringLiteral("background: navy;"));
    FLogTitle = BoldLabel(this);
    FLog = new QTreeWidget(this);
    FLog->setObjectName(QStringLiteral("ConsoleLog"));
    FLog->setFixedHeight(90);
    FLog->setColumnCount(2);
    FLog->setHeaderHidden(true);
    FLog->setRootIsDecorated(false);
    FLog->setSelectionBehavior(QAbstractItemView::SelectRows);
    FLog->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FLog->setColumnWidth(0, 80);
    FLog->setColumnWidth(1, LogTextColumnWidth);
    // Lines are wrapped to the column, so a horizontal bar would only take a row of the log.
    FLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FLog->setFont(QFont(QStringLiteral("Courier New"), 10));
    FCommandTitle = BoldLabel(this);
    FMemo = new QPlainTextEdit(this);
    FMemo->setObjectName(QStringLiteral("ConsoleMemo"));
    FMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    FMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont MemoFont(QStringLiteral("Courier New"));
    MemoFont.setPixelSize(13);
    FMemo->setFont(MemoFont);
    QPalette Palette = FMemo->palette();
    Palette.setColor(QPalette::Base, Cream);
    Palette.setColor(QPalette::Text, QColor(0, 0, 128));
    FMemo->setPalette(Palette);
    FMemo->installEventFilter(this);

    auto *Bottom = new QHBoxLayout;
    Bottom->setContentsMargins(2, 0, 2, 2);
    FAddButton = new QPushButton(QStringLiteral("Add"), this);
    FExecuteButton = new QPushButton(this);
    FExecuteButton->setObjectName(QStringLiteral("ConsoleExecute"));
    Bottom->addWidget(FAddButton);
    Bottom->addStretch();
    Bottom->addWidget(FExecuteButton);
    connect(FAddButton, &QPushButton::clicked, this, [this] { AddMenu()->popup(QCursor::pos()); });
    connect(FExecuteButton, &QPushButton::clicked, this, &TConsoleWindow_Form::Execute);

    Rows->addWidget(FTitle);
    Rows->addWidget(Rule);
    Rows->addWidget(FLogTitle);
    Rows->addWidget(FLog);
    Rows->addWidget(FCommandTitle);
    Rows->addWidget(FMemo, 1);
    Rows->addLayout(Bottom);
    ApplyTranslation();
    CreateObjects(Menus);
    FMemo->setFocus(); // typing starts in the memo whenever the window is activated
}

// The flag comes first, so ShouldStop answers true and RunConsoleScript does nothing from here on.
// The objects were given the console's pointer and therefore go before it. The child widgets are
// deleted later by the QWidget base, so the memo outlives the object that wraps it.
TConsoleWindow_Form::~TConsoleWindow_Form()
{
    FDestroying = true;
    FObjects.clear();
    FConsole.reset();
}

// FObjects owns the objects, while the console receives the bare pointers under their script
// names. The console has to be made first because the objects' constructors take it.
void TConsoleWindow_Form::CreateObjects(const QList<QAction *> &Menus)
{
    FConsole = std::make_unique<TConsole>();
    FConsole->OnError = [this](TConsole *, int Kind, const QString &Msg) { AddLog(Msg, Kind); };
    FConsole->OnOutput = [this](TConsoleObject *, const QString &Msg) { AddLog(Msg, 2); };
    FConsole->OnShowMessage = FHost.ShowMessage;
    FConsole->ShouldStop = [this] { return FDestroying || (FHost.Closing && FHost.Closing()); };
    const auto Add = [this](const char *Name, TMainComponent *Object) {
        FObjects.emplace_back(Object);
        FConsole->RegisterObject(QLatin1String(Name), Object);
    };
    Add("Main", new TMainComponent(FConsole.get()));
    Add("Application", new TApplicationComponent(FConsole.get(), FHost));
    // A script line without an object name goes to Application; the trailing dot belongs to the
    // prefix, as SplitScriptLine expects.
    FConsole->SetDefaultObject(QStringLiteral("Application."));
    Add("Console", new TMemoComponent(FConsole.get(), FMemo));
    const char *const MenuNames[] = {"FileMenu",  "EditMenu",   "ViewMenu", "ToolMenu",
                                     "ExtraMenu", "ConfigMenu", "AboutMenu"};
    // MenuNames follows the order of Menus. QList::value gives null past the end, so a shorter
    // list or a null entry just leaves that menu unregistered.
    for (int I = 0; I < 7; ++I)
        if (QAction *Item = Menus.value(I))
            Add(MenuNames[I], new TMenuComponent(FConsole.get(), Item));
    const char *const ListNames[] = {"FileListView1", "FileListView2", "FileListView3", "FileListView4"};
    for (int N = 1; N <= 4; ++N)
        if (TFileListView *View = FHost.FileListView ? FHost.FileListView(N) : nullptr)
            Add(ListNames[N - 1], new TFileListViewComponent(FConsole.get(), View, FHost));
}

void TConsoleWindow_Form::ApplyTranslation()
{
    setWindowTitle(Tr(TStr::Trans_ConsoleForm_Caption));
    FTitle->setText(Tr(TStr::Trans_ConsoleForm_TitleCaption));
    FLogTitle->setText(Tr(TStr::Trans_ConsoleForm_LogTitleCaption));
    FCommandTitle->setText(Tr(TStr::Trans_ConsoleForm_CommandTitleCaption));
    FExecuteButton->setText(Tr(TStr::Trans_ConsoleFrom_RunButton));
}

void TConsoleWindow_Form::RunConsoleScript(const QString &Text)
{
    if (!FDestroying && FConsole)
        FConsole->RunScript(Text);
}

// Name becomes part of a resource path, so "Black" reads ":/themes/Black.txt". A name without such
// a file does nothing and logs nothing.
void TConsoleWindow_Form::RunTheme(const QString &Name)
{
    QFile Theme(QStringLiteral(":/themes/") + Name + QStringLiteral(".txt"));
    if (Theme.open(QIODevice::ReadOnly))
        RunConsoleScript(QString::fromUtf8(Theme.readAll()));
}

// The file is read at once, but its text runs only from the event loop. A file that can't be
// opened is reported to the log and to standard error, and then neither the echo nor the script
// starts.
void TConsoleWindow_Form::RunStartupScript(const QString &FileName)
{
    QFile Script(FileName);
    if (!Script.open(QIODevice::ReadOnly)) {
        const QString Error = QStringLiteral("Console:Script not readable: ") + FileName + QStringLiteral(" (") +
                              Script.errorString() + QLatin1Char(')');
        Log(Error, lkError, 1000);
        std::fprintf(stderr, "%s\n", Error.toLocal8Bit().constData());
        return;
    }
    const QString Text = QString::fromUtf8(Script.readAll());
    // Stays on for the life of the window, so replies to later commands are echoed too.
    FEchoToStdout = true;
    // The text is captured by value because this method has returned by the time the timer fires.
    // With the window as context, the call is dropped if the window is deleted first.
    QTimer::singleShot(0, this, [this, Text] {
        // The lists' first loads come first, so the script sees the folders the program opened.
        const bool Loaded = FConsole->Wait(
            [this] {
                for (int N = 1; N <= 4; ++N)
                    if (TFileListView *View = FHost.FileListView ? FHost.FileListView(N) : nullptr)
                        if (View->List()->Loading())
                            return false;
                return true;
            },
            10);
        if (Loaded)
            RunConsoleScript(Text);
    });
}

// Echoes first and filters after, so with the echo on, standard output gets the message even while
// the window is hidden.
void TConsoleWindow_Form::AddLog(const QString &Text, int Kind)
{
    if (FEchoToStdout) {
        std::fputs(Text.toLocal8Bit().constData(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    // A hidden window collects only errors; commands and replies sent meanwhile get no rows.
    if (!isVisible() && Kind != 1)
        return;
    // Wrapped at word boundaries to the width of the text column.
    const QFontMetrics Metrics(FLog->font());
    const QStringList Lines = WrapLogText(Text, FLog->columnWidth(1) - 20,
                                          [&Metrics](const QString &Line) { return Metrics.horizontalAdvance(Line); });
    // Removes the oldest entry as a whole: its first row, then the rows below it that have neither
    // icon nor time, which are the wrapped rest of the same message. Taking an item hands over its
    // ownership, hence the delete.
    if (FLog->topLevelItemCount() > LogRowLimit) {
        delete FLog->takeTopLevelItem(0);
        while (FLog->topLevelItemCount() > 0 && FLog->topLevelItem(0)->icon(0).isNull() &&
               FLog->topLevelItem(0)->text(0).isEmpty())
            delete FLog->takeTopLevelItem(0);
    }
    const QColor TextColor = Kind == 1 ? Qt::red : Qt::black;
    const QStyle::StandardPixmap Icons[] = {QStyle::SP_ArrowRight, QStyle::SP_MessageBoxCritical,
                                            QStyle::SP_MessageBoxInformation};
    for (qsizetype I = 0; I < Lines.size(); ++I) {
        auto *Row = new QTreeWidgetItem(FLog);
        Row->setText(1, Lines.at(I));
        Row->setForeground(1, TextColor);
        Row->setBackground(0, Cream);
        Row->setBackground(1, QColor(254, 254, 254));
        // Only the first row of a message gets time and icon; the removal above relies on that to
        // find where an entry ends.
        if (I == 0) {
            Row->setFont(0, QFont(QStringLiteral("MS Sans Serif"), 8));
            Row->setText(0, LongTimeText(QTime::currentTime()));
            Row->setIcon(0, style()->standardIcon(Icons[std::clamp(Kind, 0, 2)]));
        }
        FLog->scrollToItem(Row);
    }
    FLog->resizeColumnToContents(0); // the locale's long time may not fit the first width
}

// The memo is emptied before the script runs, so that text a script puts there, for instance with
// Console.Text(abc), is still in it afterwards. The text is therefore copied first.
void TConsoleWindow_Form::Execute()
{
    const QString Text = FMemo->toPlainText();
    if (Text.trimmed().isEmpty())
        return;
    // Blank lines run nothing, so they are not echoed either.
    for (const QString &Line : Text.split(QLatin1Char('\n')))
        if (!Line.trimmed().isEmpty())
            AddLog(QStringLiteral("> ") + Line, 0);
    FMemo->clear();
    RunConsoleScript(Text);
}

// Returning true keeps the key from the memo. The modifiers must be exactly Ctrl, so Ctrl+Shift+R
// passes through.
bool TConsoleWindow_Form::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == FMemo && Event->type() == QEvent::KeyPress) {
        const auto *Key = static_cast<QKeyEvent *>(Event);
        if (Key->key() == Qt::Key_R && Key->modifiers() == Qt::ControlModifier) {
            Execute();
            return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

void TConsoleWindow_Form::AppendMemoLine(const QString &Line)
{
    FMemo->appendPlainText(Line);
    FMemo->setFocus();
}

// Built once from the objects registered at that time and then kept, with the window as its parent
// and owner.
QMenu *TConsoleWindow_Form::AddMenu()
{
    if (FAddMenu)
        return FAddMenu;
    FAddMenu = new QMenu(this);
    FAddMenu->setObjectName(QStringLiteral("ConsoleAddMenu"));
    for (const char *Name :
         {"FileListView1", "FileListView2", "FileListView3", "FileListView4", "FileMenu", "EditMenu", "ViewMenu",
          "ToolMenu", "ExtraMenu", "ConfigMenu", "AboutMenu", "Console", "Application"}) {
        const TMainComponent *Object = FConsole->Find(QLatin1String(Name));
        if (!Object)
            continue;
        QStringList Lines;
        Object->ListCommands(Lines, QString(), QString());
        Lines.sort();
        QMenu *Sub = FAddMenu->addMenu(QLatin1String(Name));
        for (const QString &Line : Lines) {
            // Plain text: "&" in a help line is no accelerator.
            QAction *Item = Sub->addAction(QString(Line).replace(QLatin1Char('&'), QLatin1String("&&")));
            // Inserts the unescaped line, so a doubled "&" is seen only in the menu. Name can be
            // captured as a pointer because it points to a string literal, which lives as long as
            // the program.
            connect(Item, &QAction::triggered, this,
                    [this, Name, Line] { AppendMemoLine(QLatin1String(Name) + QLatin1Char('.') + Line); });
        }
    }
    QMenu *Examples = FAddMenu->addMenu(QStringLiteral("Examples"));
    // Blanks in a script argument are written "%20".
    const auto ScriptPath = [](const QString &Folder) {
        return IncludeBackslash(Folder).replace(QLatin1Char(' '), QLatin1String("%20"));
    };
    const QString ProgramFolder = ScriptPath(QCoreApplication::applicationDirPath());
    const std::pair<QString, QStringList> Scripts[] = {
        {QStringLiteral("Go to the home folder, select some files and copy them to Clipboard"),
         {QStringLiteral("FileListView1.Folder(") + ScriptPath(QDir::homePath()) + QLatin1Char(')'),
          QStringLiteral("FileListView1.SelectWithMask(*.txt;*.sys;*.com;*.bat;*.exe)"),
          QStringLiteral("FileListView1.CopyFileList")}},
        {QStringLiteral("Make a zipped backup of the Orvanel folder"),
         {QStringLiteral("FileListView1.Folder(") + ProgramFolder + QLatin1Char(')'),
          QStringLiteral("FileListView1.SelectAll"), QStringLiteral("FileListView1.CopyFileList"),
          QStringLiteral("FileListView1.CreateAndOpenZIP(backup%20%NOW:DATE%%20%NOW:TIME%)"),
          QStringLiteral("FileListView1.PasteFileList")}},
    };
    for (const auto &[Caption, Lines] : Scripts) {
        QAction *Item = Examples->addAction(Caption);
        connect(Item, &QAction::triggered, this, [this, Lines = Lines] {
            for (const QString &Line : Lines)
                AppendMemoLine(Line);
        });
    }
    return FAddMenu;
}
