/*
 * Keeps the tree's current node and the file list's folder in step, in both directions. A finished
 * list load runs through GoToListFolder and TreeFolderOf into GoToFolder, which selects the node
 * without emitting; a click, or FChangeTimer after a key press, ends in FireFolderChanged, whose
 * signal sets the list's folder. FKeyMove tells the two directions apart, as currentChanged starts
 * the timer just while it is set. FScrollTarget holds the node to bring back into view while rows
 * come and go, and user input clears it.
 */
#include "FolderTreeView.h"

#include "FileListView_main.h"
#include "FolderTreeModel.h"
#include "browser/core/DriveChangeNotifier.h"
#include "browser/core/FileList.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>

TFolderTreeView::TFolderTreeView(TDriveChangeNotifier *Notifier, QWidget *Parent)
    : QTreeView(Parent)
    , FModel(new TFolderTreeModel(this))
    , FChangeTimer(new QTimer(this))
    , FScrollTimer(new QTimer(this))
{
    setModel(FModel);
    setHeaderHidden(true);
    setEditTriggers(NoEditTriggers);
    setUniformRowHeights(true);
    setIconSize(QSize(16, 16));
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);
    FChangeTimer->setSingleShot(true);
    FChangeTimer->setInterval(ChangeDelayMs);
    connect(FChangeTimer, &QTimer::timeout, this, &TFolderTreeView::FireFolderChanged);
    // The view itself fetches only for nodes it has laid out; an expansion before that counts too,
    // and expanding a node read before reads it again.
    connect(this, &QTreeView::expanded, FModel, [this](const QModelIndex &Index) {
        if (FModel->canFetchMore(Index))
            FModel->fetchMore(Index);
        else
            FModel->Reload(Index);
    });
    // Reads add and remove rows above the selected node: it is scrolled back once they settle.
    FScrollTimer->setSingleShot(true);
    // Zero lets the timer fire once control is back in the event loop, so a burst of row signals
    // ends in one scrollTo.
    FScrollTimer->setInterval(0);
    connect(FScrollTimer, &QTimer::timeout, this, [this] {
        if (FScrollTarget.isValid())
            scrollTo(FScrollTarget);
    });
    // actionTriggered comes from the user working a scroll bar and not from setValue, so the
    // view's own scrollTo leaves the target in place.
    for (QScrollBar *Bar : {verticalScrollBar(), horizontalScrollBar()})
        connect(Bar, &QAbstractSlider::actionTriggered, this, [this] { FScrollTarget = QPersistentModelIndex(); });
    for (auto Signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(FModel, Signal, FScrollTimer, [this] {
            if (FScrollTarget.isValid())
                FScrollTimer->start();
        });
    if (Notifier) {
        connect(Notifier, &TDriveChangeNotifier::DrivesChanged, this, [this](const std::vector<TDrive> &Drives) {
            FModel->SetDrives(Drives);
            if (FList) // the first drives may arrive after the list's first folder
                GoToListFolder();
        });
        connect(Notifier, &TDriveChangeNotifier::VolumesChanged, FModel, &TFolderTreeModel::ApplyVolumeNames);
        // The signal reports later changes; the drives known by now have to be fetched here.
        FModel->SetDrives(Notifier->Drives());
    }
}

void TFolderTreeView::SetFileList(TFileList *List)
{
    FList = List;
    // These two connections form a circle that ends in GoToFolder: it changes the current node
    // outside a key press, so no second FolderChanged follows.
    connect(List, &TFileList::FolderLoadDone, this, &TFolderTreeView::GoToListFolder);
    connect(this, &TFolderTreeView::FolderChanged, List, &TFileList::SetCurrentFolder);
    GoToListFolder();
}

QString TFolderTreeView::TreeFolderOf(const QString &Location, TFolderType Type)
{
    switch (Type) {
    case ftNetwork:
        return {};
    case ftZIP:
    case ftRAR:
    case ft7zip: {
        const QString Archive = GetFolderType(Location).ArchiveFile;
        // "/a/b/c.zip" has its last slash at index 4, so left(5) gives "/a/b/". Without a slash,
        // -1 + 1 takes nothing, and GoToListFolder ignores the empty result.
        return Archive.left(Archive.lastIndexOf(QLatin1Char('/')) + 1);
    }
    case ftFolder:
        break;
    }
    return Location;
}

void TFolderTreeView::GoToListFolder()
{
    const QString Folder = TreeFolderOf(FList->CurrentFolder(), FList->FolderType());
    if (!Folder.isEmpty())
        GoToFolder(Folder);
}

void TFolderTreeView::FollowLook(TFileListView *View)
{
    FLookSource = View;
    // A font change reaches a widget as an event, while the colours are announced by the list's
    // signal, hence the two routes to CopyLook.
    View->installEventFilter(this); // its font changes
    connect(View->List(), &TFileList::ColorChanged, this, &TFolderTreeView::CopyLook);
    CopyLook();
}

void TFolderTreeView::CopyLook()
{
    if (!FLookSource)
        return;
    // Starting from the tree's own palette keeps the roles not set here, such as the selection
    // colours.
    QPalette Look = palette();
    Look.setColor(QPalette::Base, FLookSource->BackgroundColor());
    // The expand arrows are drawn in the window text colour.
    for (const QPalette::ColorRole Role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        Look.setColor(Role, FLookSource->DefaultFileColor());
    setPalette(Look);
    setFont(FLookSource->font());
}

bool TFolderTreeView::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == FLookSource && Event->type() == QEvent::FontChange)
        CopyLook();
    return QTreeView::eventFilter(Watched, Event);
}

QModelIndex TFolderTreeView::GoToFolder(const QString &Path)
{
    if (BlockGoToFolder || Path.startsWith(QLatin1String("smb://"), Qt::CaseInsensitive))
        return {};
    const QModelIndex Index = FModel->GoToFolder(Path);
    if (!Index.isValid())
        return Index;
    // Opens the ancestors but not the node itself. Each one that was closed emits expanded, which
    // makes the model read it.
    for (QModelIndex Up = Index.parent(); Up.isValid(); Up = Up.parent())
        expand(Up);
    setCurrentIndex(Index);
    scrollTo(Index);
    FScrollTarget = Index;
    return Index;
}

void TFolderTreeView::wheelEvent(QWheelEvent *Event)
{
    FScrollTarget = QPersistentModelIndex();
    QTreeView::wheelEvent(Event);
}

void TFolderTreeView::currentChanged(const QModelIndex &Current, const QModelIndex &Previous)
{
    QTreeView::currentChanged(Current, Previous);
    if (FKeyMove && Current.isValid())
        FChangeTimer->start();
}

void TFolderTreeView::keyPressEvent(QKeyEvent *Event)
{
    FScrollTarget = QPersistentModelIndex();
    // The base class moves the current node during this call, so currentChanged sees the flag. It
    // must be cleared straight after, or a later GoToFolder would count as a key move.
    FKeyMove = true;
    QTreeView::keyPressEvent(Event);
    FKeyMove = false;
}

void TFolderTreeView::mousePressEvent(QMouseEvent *Event)
{
    FScrollTarget = QPersistentModelIndex();
    QTreeView::mousePressEvent(Event);
    // Looked up after the base class has handled the press, when the current node has already
    // moved. A press that leaves another node current, as one on an expand arrow can, emits
    // nothing, while a press on the node already current emits again.
    const QModelIndex Index = indexAt(Event->position().toPoint());
    if (Index.isValid() && Event->button() == Qt::LeftButton && Index == currentIndex())
        FireFolderChanged();
}

void TFolderTreeView::FireFolderChanged()
{
    if (BlockChangeEvent) {
        BlockChangeEvent = false;
        return;
    }
    // The path is read when the timer fires, not at the key press: with presses at 0, 300 and 600
    // ms, one signal comes at 1350 ms, for the node current by then.
    const QString Path = FModel->NodePath(currentIndex());
    if (!Path.isEmpty())
        emit FolderChanged(Path);
}
