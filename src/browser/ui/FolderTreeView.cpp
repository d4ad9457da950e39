/*
 * Couples a folder tree to a file list so that each follows the other. A finished load in the list
 * moves the tree through GoToFolder, while clicks and key moves in the tree reach the list through
 * FireFolderChanged. Key moves wait on a single-shot timer first. FKeyMove tells them from
 * selections made by code, so following the list does not send a change back to it.
 */
#include "FolderTreeView.h"

#include "FolderTreeModel.h"
#include "browser/core/DriveChangeNotifier.h"
#include "browser/core/FileList.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

TFolderTreeView::TFolderTreeView(TDriveChangeNotifier *Notifier, QWidget *Parent)
    : QTreeView(Parent)
    , FModel(new TFolderTreeModel(this))
    , FChangeTimer(new QTimer(this))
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
    // The view itself fetches only for nodes it has laid out; an expansion before that counts too.
    connect(this, &QTreeView::expanded, FModel, &TFolderTreeModel::fetchMore);
    if (Notifier) {
        connect(Notifier, &TDriveChangeNotifier::DrivesChanged, this, [this](const std::vector<TDrive> &Drives) {
            FModel->SetDrives(Drives);
            if (FList) // the first drives may arrive after the list's first folder
                GoToFolder(FList->CurrentFolder());
        });
        connect(Notifier, &TDriveChangeNotifier::VolumesChanged, FModel, &TFolderTreeModel::ApplyVolumeNames);
        FModel->SetDrives(Notifier->Drives());
    }
}

void TFolderTreeView::SetFileList(TFileList *List)
{
    FList = List;
    connect(List, &TFileList::FolderLoadDone, this, [this, List] { GoToFolder(List->CurrentFolder()); });
    connect(this, &TFolderTreeView::FolderChanged, List, &TFileList::SetCurrentFolder);
    GoToFolder(List->CurrentFolder());
}

QModelIndex TFolderTreeView::GoToFolder(const QString &Path)
{
    if (BlockGoToFolder || Path.startsWith(QLatin1String("smb://"), Qt::CaseInsensitive))
        return {};
    const QModelIndex Index = FModel->GoToFolder(Path);
    if (!Index.isValid())
        return Index;
    // Expands the ancestors so that the node can be seen; the node itself stays as it was.
    for (QModelIndex Up = Index.parent(); Up.isValid(); Up = Up.parent())
        expand(Up);
    setCurrentIndex(Index);
    scrollTo(Index);
    return Index;
}

void TFolderTreeView::currentChanged(const QModelIndex &Current, const QModelIndex &Previous)
{
    QTreeView::currentChanged(Current, Previous);
    // Restarting the timer on each move means that holding an arrow key down ends in one folder
    // change, not one per node passed.
    if (FKeyMove && Current.isValid())
        FChangeTimer->start();
}

void TFolderTreeView::keyPressEvent(QKeyEvent *Event)
{
    FKeyMove = true;
    QTreeView::keyPressEvent(Event);
    FKeyMove = false;
}

void TFolderTreeView::mousePressEvent(QMouseEvent *Event)
{
    // The base class moves the current node first, so the comparison below sees the state after
    // the click. A click on the node that is already current fires again.
    QTreeView::mousePressEvent(Event);
    const QModelIndex Index = indexAt(Event->position().toPoint());
    if (Index.isValid() && Event->button() == Qt::LeftButton && Index == currentIndex())
        FireFolderChanged();
}

void TFolderTreeView::FireFolderChanged()
{
    // The flag is used up by one suppressed change; the next one goes through.
    if (BlockChangeEvent) {
        BlockChangeEvent = false;
        return;
    }
    const QString Path = FModel->NodePath(currentIndex());
    if (!Path.isEmpty())
        emit FolderChanged(Path);
}
