#pragma once

#include "browser/core/FolderTreeLoadThread.h"
#include "platform/DriveList.h"

#include <QAbstractItemModel>
#include <QCollator>
#include <QHash>
#include <QIcon>
#include <QPointer>
#include <QSet>
#include <chrono>
#include <memory>
#include <vector>

class QTimer;
class TWorkerThread;

// The folders of the tree: one top-level node per drive, in the drive list's order; a node's
// sub-folders are read on a worker when it is first expanded (fetchMore), sorted by name as the
// file list sorts them. Until then a node shows an expand button when its folder was found to
// hold a sub-folder. Each read drops the nodes of folders that are gone: the children the read did
// not find, and the node itself when its folder no longer exists. New nodes
// show the folder icon; their own icons are fetched in the background, for the nodes gathered
// over 500 ms at a time. A folder that cannot be read within LoadLimit (a mount that stopped
// answering) is shown as unavailable, without sub-folders. User-interface thread only.
class TFolderTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit TFolderTreeModel(QObject *Parent = nullptr);
    ~TFolderTreeModel() override;

    // Adds the nodes of new drives, removes those of drives that are gone and refreshes the
    // captions and icons of the others.
    void SetDrives(const std::vector<TDrive> &Drives);
    // Shows the new volume names of drives (from the drive watcher).
    void ApplyVolumeNames(const std::vector<TDrive> &Changed);
    // The node of Path (a location ending in "/" or not), made on the way from the drive node
    // that holds it: existing nodes are reused, missing ones added in their sorted place, and
    // each node on the way is read as if expanded, and the node of Path read again. Invalid when
    // no drive node holds the path.
    QModelIndex GoToFolder(const QString &Path);
    // Reads the sub-folders of a node again, if it was read before (an expansion by the user).
    void Reload(const QModelIndex &Index);
    // The folder of a node, ending in "/".
    QString NodePath(const QModelIndex &Index) const;
    bool Loading() const { return !FLoads.isEmpty(); }
    int NodeCount() const { return int(FNodes.size()); }

    std::chrono::milliseconds LoadLimit{5000};
    static constexpr int IconBatchMs = 500;

    QModelIndex index(int Row, int Column, const QModelIndex &Parent = {}) const override;
    QModelIndex parent(const QModelIndex &Child) const override;
    int rowCount(const QModelIndex &Parent = {}) const override;
    int columnCount(const QModelIndex &Parent = {}) const override;
    QVariant data(const QModelIndex &Index, int Role) const override;
    bool hasChildren(const QModelIndex &Parent = {}) const override;
    bool canFetchMore(const QModelIndex &Parent) const override;
    void fetchMore(const QModelIndex &Parent) override;

signals:
    // The sub-folders of a node have been read (or given up on).
    void FolderLoaded(const QModelIndex &Index);

private:
    struct TNode {
        quint64 Key = 0;
        QString Name; // the folder name; a drive node's is its Id
        QString Text; // what the tree shows
        QString Path; // ends in "/"
        int Attributes = -1;
        bool IsDrive = false;
        bool IsLink = false;
        bool HasSubFolders = true; // before reading: whether to offer an expand button
        bool Read = false;         // sub-folders read (or given up on)
        bool Loading = false;
        bool Unavailable = false;
        QIcon Icon;
        TNode *Parent = nullptr;
        std::vector<std::unique_ptr<TNode>> Children;
    };

    TNode *NodeOf(const QModelIndex &Index) const;
    QModelIndex IndexOf(const TNode *Node) const;
    TNode *AddNode(TNode *Parent, int Row, std::unique_ptr<TNode> Node);
    void RemoveNode(TNode *Node);
    void Forget(TNode *Node);
    // Again: read a node that was read before, for the folders made or gone since.
    void Load(TNode *Node, bool Again = false);
    void Loaded(quint64 Key, quint64 FirstNewKey, std::vector<TTreeFolder> &&Folders, int Error);
    void GiveUp(quint64 Key);
    int SortedRow(const TNode *Parent, const QString &Name) const;
    void StartIconScan();
    std::unique_ptr<TNode> MakeDriveNode(const TDrive &Drive);

    QCollator FCollator; // the file list's name order
    TNode FRoot;
    QHash<quint64, TNode *> FNodes; // every live node by key; workers' results find theirs here
    QHash<quint64, QPointer<TWorkerThread>> FLoads; // running reads by node key
    quint64 FNextKey = 1;
    std::vector<quint64> FWaitingIcons; // nodes whose icon is to be fetched
    QTimer *FIconTimer;
    // The running icon scan; cleared by its OnTerminate, and null once it was ended from outside
    // (program exit), which runs no OnTerminate.
    QPointer<TWorkerThread> FIconThread;
};
