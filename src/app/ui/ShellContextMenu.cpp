/*
 * Builds the context menu for entries on disk and carries out the chosen command. The two free
 * functions at the end drop paths that are not on disk, make the menu on the stack and call Exec,
 * which blocks until the menu closes. Each command item carries its verb as the action's data; Run
 * dispatches on that verb, and Exec hands the same verb to the caller. Run has no branch for
 * "paste" and "rename", so those two are merely reported. The path list must not be empty, because
 * several commands read its first entry.
 */
#include "ShellContextMenu.h"

#include "MessageBoxes.h"
#include "base/Log.h"
#include "base/TranslationStrings.h"
#include "core/FileNameCodec.h"
#include "core/TransferList.h"
#include "folders/core/ExecuteThread.h"
#include "folders/ui/PropertiesDialog.h"
#include "platform/DesktopApplications.h"
#include "platform/ProgramFolders.h"
#include "platform/Trash.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QIcon>
#include <QMimeData>
#include <sys/stat.h>

namespace {

// The action's data already holds the verb "openwith", which is the same for each application, so
// the id and the name travel as dynamic properties.
constexpr char ApplicationProperty[] = "OvApplication";
constexpr char ApplicationNameProperty[] = "OvApplicationName";

void LogError(const QString &Text)
{
    Log(Text, lkError, 1000);
}

// Uses lstat, so a link whose target is gone still counts as an entry. The slash test comes first,
// so that a relative path is not looked up in the working directory.
bool OnDisk(const QString &Path)
{
    struct stat St {
    };
    return Path.startsWith(QLatin1Char('/')) && lstat(EncodeFileName(Path).constData(), &St) == 0;
}

// Keeps at least one character: "/home/a.txt" gives "/home", and "/a.txt", whose last slash is at
// 0, gives "/" and not an empty string.
QString FolderOf(const QString &Path)
{
    return Path.left(qMax(Path.lastIndexOf(QLatin1Char('/')), 1));
}

bool ClipboardHoldsFiles()
{
    const QMimeData *Data = QGuiApplication::clipboard()->mimeData();
    return Data && !TransferListFromMimeData(*Data).isEmpty();
}

} // namespace

TShellContextMenu::TShellContextMenu(const QStringList &Paths, bool CanRename, QWidget *Owner)
    : FPaths(Paths)
    , FOwner(Owner)
{
    setObjectName(QStringLiteral("ShellContextMenu"));
    AddItem(this, QStringLiteral("open"), Tr(TStr::Trans_ShellMenu_Open));
    AddOpenWith();
    addSeparator();
    AddItem(this, QStringLiteral("cut"), Tr(TStr::Trans_ShellMenu_Cut));
    AddItem(this, QStringLiteral("copy"), Tr(TStr::Trans_ShellMenu_Copy));
    // Decided once, while the menu is built; a clipboard change while it is open does not add or
    // remove the item.
    if (ClipboardHoldsFiles())
        AddItem(this, QStringLiteral("paste"), Tr(TStr::Trans_ShellMenu_Paste));
    addSeparator();
    if (CanRename)
        AddItem(this, QStringLiteral("rename"), Tr(TStr::Trans_ShellMenu_Rename));
    AddItem(this, QStringLiteral("delete"), Tr(TStr::Trans_ShellMenu_Trash));
    addSeparator();
    AddItem(this, QStringLiteral("properties"), Tr(TStr::Trans_ShellMenu_Properties));
}

QAction *TShellContextMenu::AddItem(QMenu *Menu, const QString &Verb, const QString &Text)
{
    QAction *Item = Menu->addAction(Text);
    Item->setObjectName(QStringLiteral("ShellMenu_") + Verb);
    Item->setData(Verb);
    return Item;
}

void TShellContextMenu::AddOpenWith()
{
    QMenu *Menu = addMenu(Tr(TStr::Trans_ShellMenu_OpenWith));
    Menu->setObjectName(QStringLiteral("ShellMenu_OpenWith"));
    // The distinct types in order of first appearance: ten files of one type ask for that type
    // once.
    QStringList Types;
    for (const QString &Path : FPaths) {
        const QString Type = ContentTypeOfPath(Path);
        if (!Types.contains(Type))
            Types << Type;
    }
    for (const TDesktopApplication &Application : ApplicationsForTypes(Types)) {
        // An application's name is outside text: a "&" in it is no accelerator.
        QAction *Item = AddItem(Menu, QStringLiteral("openwith"),
                                QString(Application.Name).replace(QLatin1Char('&'), QStringLiteral("&&")));
        Item->setIcon(QIcon::fromTheme(Application.IconName));
        Item->setProperty(ApplicationProperty, Application.Id);
        Item->setProperty(ApplicationNameProperty, Application.Name);
        // Replaces the object name AddItem gave, which would be "ShellMenu_openwith" for each
        // application.
        Item->setObjectName(QStringLiteral("ShellMenu_openwith_") + Application.Id);
    }
    // Without an application the submenu gets one disabled item, so that it says so and does not
    // open empty.
    if (Menu->isEmpty())
        Menu->addAction(Tr(TStr::Trans_ShellMenu_OpenWith_None))->setEnabled(false);
}

QString TShellContextMenu::Exec(const QPoint &Point)
{
    // exec runs its own event loop, in which the owner can be destroyed; FOwner is null then, so
    // it is tested after the call and not before.
    const QAction *Chosen = exec(Point);
    if (!Chosen || !FOwner)
        return QString();
    Run(Chosen);
    // The verb says what was chosen, not that it worked: "delete" also comes back when the
    // question was declined or a move failed.
    return Chosen->data().toString();
}

void TShellContextMenu::Run(const QAction *Chosen)
{
    const QString Verb = Chosen->data().toString();
    if (Verb == QLatin1String("open")) {
        // Each entry is started on its own, with its own folder, while "openwith" hands the whole
        // list to a single launch.
        for (const QString &Path : FPaths)
            StartShellExecute(Path, QString(), FolderOf(Path), 1);
    } else if (Verb == QLatin1String("openwith")) {
        OpenWith(Chosen->property(ApplicationProperty).toString(),
                 Chosen->property(ApplicationNameProperty).toString());
    } else if (Verb == QLatin1String("cut") || Verb == QLatin1String("copy")) {
        PutOnClipboard(Verb == QLatin1String("cut"));
    } else if (Verb == QLatin1String("delete")) {
        MoveToTrashAsked();
    } else if (Verb == QLatin1String("properties")) {
        // Of several entries the first one alone is shown.
        ShowPropertiesDialog(FPaths.front(), FOwner);
    }
}

void TShellContextMenu::OpenWith(const QString &Application, const QString &Name)
{
    QString Error;
    if (!LaunchApplication(Application, FPaths, Error))
        LogError(ReplacePlaceholders(
            Tr(TStr::Trans_ShellMenu_OpenWith_Failed),
            {QStringLiteral("%FILENAME%"), QStringLiteral("%APPLICATION%"), QStringLiteral("%ERROR%")},
            {VisibleName(FPaths.front()), Name, Error}));
}

// The clipboard takes ownership of Data, so it is not deleted here. A cut moves nothing at this
// point; the flag just goes into the transfer list.
void TShellContextMenu::PutOnClipboard(bool Cut)
{
    auto *Data = new QMimeData;
    SetClipboardTransferList(*Data, FPaths, Cut);
    QGuiApplication::clipboard()->setMimeData(Data);
}

void TShellContextMenu::MoveToTrashAsked()
{
    const QString Question = FPaths.size() == 1
                                 ? ReplacePlaceholders(Tr(TStr::Trans_ShellMenu_Trash_ConfirmOne),
                                                       {QStringLiteral("%FILENAME%")}, {VisibleName(FPaths.front())})
                                 : ReplacePlaceholders(Tr(TStr::Trans_ShellMenu_Trash_ConfirmMany),
                                                       {QStringLiteral("%COUNT%")}, {QString::number(FPaths.size())});
    // The question runs an event loop too, so the owner is tested again: a yes that arrives after
    // the owner has gone moves nothing.
    if (MessageBox(FOwner, Question, mkConfirmation) != idYes || !FOwner)
        return;
    // A failure is logged and the remaining entries are still tried. Error is declared inside the
    // loop, so one entry's text cannot turn up in the message of the next.
    for (const QString &Path : FPaths) {
        QString Error;
        if (!MoveToTrash(Path, Error))
            LogError(ReplacePlaceholders(Tr(TStr::Trans_ShellMenu_Trash_Failed),
                                         {QStringLiteral("%FILENAME%"), QStringLiteral("%ERROR%")},
                                         {VisibleName(Path), Error}));
    }
}

QString ShowShellMenuForPath(QWidget *Owner, const QPoint &Point, const QString &Path, bool CanRename)
{
    const QString Entry = ExcludeBackslash(Path);
    if (!OnDisk(Entry))
        return QString();
    TShellContextMenu Menu({Entry}, CanRename, Owner);
    return Menu.Exec(Point);
}

QString ShowShellMenuForNames(QWidget *Owner, const QPoint &Point, const QString &FolderPath, const QStringList &Names)
{
    QStringList Paths;
    for (const QString &Name : Names)
        if (OnDisk(IncludeBackslash(FolderPath) + Name))
            Paths << IncludeBackslash(FolderPath) + Name;
    if (Paths.isEmpty())
        return QString();
    TShellContextMenu Menu(Paths, false, Owner);
    return Menu.Exec(Point);
}
