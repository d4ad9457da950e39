#pragma once

#include "folders/core/FolderType.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <QTreeView>

class QTimer;
class TDriveChangeNotifier;
class TFileList;
class TFileListView;
class TFolderTreeModel;

// The folder tree on the left of a browser window (TFolderTreeModel). It follows the list (each
// new folder of the list is selected, the nodes on the way made, and kept in view while the nodes
// around it are read; for an archive the folder that holds the archive file) and its look (the
// list's background, text colour and font), and the list follows it:
// FolderChanged fires at once on a click, and 750 ms after the last change of the selected node
// by keyboard. Selecting a node through GoToFolder, or the view picking a current node of its
// own (on the first focus), fires nothing.
class TFolderTreeView : public QTreeView
{
    Q_OBJECT
public:
    // Notifier (may be null, as in tests that set the drives themselves) supplies the drives.
    explicit TFolderTreeView(TDriveChangeNotifier *Notifier, QWidget *Parent = nullptr);

    TFolderTreeModel *Model() const { return FModel; }
    // The list that the tree follows and that follows the tree.
    void SetFileList(TFileList *List);
    // The list control whose colours and font the tree takes, now and whenever they change.
    void FollowLook(TFileListView *View);
    // The folder the tree shows for a list location: the folder itself, the folder that holds
    // the archive file of an archive location, nothing ("") for the network.
    static QString TreeFolderOf(const QString &Location, TFolderType Type);
    // Selects the node of Path, making the nodes on the way, and returns it; nothing for a
    // network path or while BlockGoToFolder is set.
    QModelIndex GoToFolder(const QString &Path);
    bool BlockGoToFolder = false;
    // The next click or change fires no FolderChanged (and clears the flag).
    bool BlockChangeEvent = false;

    static constexpr int ChangeDelayMs = 750;

signals:
    void FolderChanged(const QString &Path);

protected:
    void currentChanged(const QModelIndex &Current, const QModelIndex &Previous) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void wheelEvent(QWheelEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

  private:
    void FireFolderChanged();
    void GoToListFolder();
    void CopyLook();

    TFolderTreeModel *FModel;
    QTimer *FChangeTimer;
    QPointer<TFileList> FList;
    QPointer<TFileListView> FLookSource;
    // The node GoToFolder selected, scrolled into view again as reads add nodes around it, until
    // the user scrolls or picks a node himself.
    QPersistentModelIndex FScrollTarget;
    QTimer *FScrollTimer;
    bool FKeyMove = false; // a key press is moving the current node
};
