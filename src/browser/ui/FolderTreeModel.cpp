/*
 * Serves a folder tree to Qt views, with the drives at the top and each folder read only when
 * needed. Expanding a node, GoToFolder and Reload all end in Load, which starts a worker for one
 * folder; Loaded merges its result into the nodes already there, or GiveUp marks the folder
 * unavailable at the time limit. Workers know nodes by key only, and FNodes maps the keys to the
 * nodes that still exist, so a late result for a removed node is dropped. Added folders start with
 * a plain icon and are queued for a common icon scan.
 */
#include "FolderTreeModel.h"

#include "DriveIcons.h"
#include "base/Log.h"
#include "browser/core/EntryIconIndexThread.h"
#include "browser/core/FileListSort.h"
#include "browser/core/TimeLimitedWorker.h"
#include "core/FileNameCodec.h"
#include "folders/core/helper_functions.h"
#include "folders/ui/PlainText.h"
#include "folders/ui/ShellIcons.h"
#include "platform/ProgramFolders.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <cerrno>

namespace {

QIcon FolderIcon()
{
    // Must run before the theme lookup below, whose result is kept for the rest of the run.
    EnsureIconTheme();
    static const QIcon Icon = QIcon::fromTheme(QStringLiteral("folder"), QApplication::style()->standardIcon(QStyle::SP_DirIcon));
    return Icon;
}

} // namespace

TFolderTreeModel::TFolderTreeModel(QObject *Parent)
    : QAbstractItemModel(Parent)
    , FCollator(ListCollator())
    , FIconTimer(new QTimer(this))
{
    // The invisible root is never read from disk; its children come from SetDrives.
    FRoot.Read = true;
    FIconTimer->setInterval(IconBatchMs);
    // Each added node restarts the timer, so a scan begins only after a pause of IconBatchMs and
    // covers the whole burst.
    FIconTimer->setSingleShot(true);
    connect(FIconTimer, &QTimer::timeout, this, &TFolderTreeModel::StartIconScan);
}

TFolderTreeModel::~TFolderTreeModel()
{
    // A copy of the map's values, so the loop does not depend on FLoads staying unchanged while
    // workers are stopped. Workers already gone are null in their QPointer.
    QList<QPointer<TWorkerThread>> Workers = FLoads.values();
    Workers << FIconThread;
    for (const QPointer<TWorkerThread> &Worker : Workers)
        if (Worker) {
            Worker->Detach();
            Worker->Terminate();
        }
}

// An invalid index stands for the invisible root, so the result is never null. The pointer in an
// index stays good while siblings come and go, because each node is held by its own unique_ptr,
// but it dies with the node.
TFolderTreeModel::TNode *TFolderTreeModel::NodeOf(const QModelIndex &Index) const
{
    return Index.isValid() ? static_cast<TNode *>(Index.internalPointer()) : const_cast<TNode *>(&FRoot);
}

// The row is searched among the siblings and not stored, so nothing needs renumbering after an
// insertion. The node must already be in its parent's Children.
QModelIndex TFolderTreeModel::IndexOf(const TNode *Node) const
{
    if (!Node || Node == &FRoot)
        return {};
    const auto &Siblings = Node->Parent->Children;
    const auto Found = std::find_if(Siblings.begin(), Siblings.end(), [&](const auto &S) { return S.get() == Node; });
    return createIndex(int(Found - Siblings.begin()), 0, const_cast<TNode *>(Node));
}

QModelIndex TFolderTreeModel::index(int Row, int Column, const QModelIndex &Parent) const
{
    const TNode *Node = NodeOf(Parent);
    if (Column != 0 || Row < 0 || Row >= int(Node->Children.size()))
        return {};
    return createIndex(Row, 0, Node->Children[Row].get());
}

// A drive's parent is FRoot, for which IndexOf gives the invalid index that Qt expects above
// top-level rows.
QModelIndex TFolderTreeModel::parent(const QModelIndex &Child) const
{
    return Child.isValid() ? IndexOf(NodeOf(Child)->Parent) : QModelIndex();
}

int TFolderTreeModel::rowCount(const QModelIndex &Parent) const
{
    return int(NodeOf(Parent)->Children.size());
}

int TFolderTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant TFolderTreeModel::data(const QModelIndex &Index, int Role) const
{
    const TNode *Node = NodeOf(Index);
    if (!Index.isValid())
        return {};
    switch (Role) {
    case Qt::DisplayRole:
        return Node->Text;
    case Qt::DecorationRole:
        return Node->Unavailable ? QIcon(Node->Icon.pixmap(16, QIcon::Disabled)) : Node->Icon;
    case Qt::ToolTipRole:
        return PlainToolTip(DisplayFileName(Node->Path));
    case Qt::ForegroundRole:
        if (Node->Unavailable)
            return QApplication::palette().brush(QPalette::Disabled, QPalette::Text);
        return {};
    default:
        return {};
    }
}

bool TFolderTreeModel::hasChildren(const QModelIndex &Parent) const
{
    const TNode *Node = NodeOf(Parent);
    // Before a folder is read, the flag found by its parent's read decides about the expand mark,
    // so no extra disk access is needed. Children added by GoToFolder count as well. After the
    // read only real children count.
    return Node->Read ? !Node->Children.empty() : (Node->HasSubFolders || !Node->Children.empty());
}

bool TFolderTreeModel::canFetchMore(const QModelIndex &Parent) const
{
    const TNode *Node = NodeOf(Parent);
    // False while a load runs, so a view asking repeatedly starts no second one, and false for the
    // invisible root.
    return Parent.isValid() && !Node->Read && !Node->Loading;
}

void TFolderTreeModel::fetchMore(const QModelIndex &Parent)
{
    if (canFetchMore(Parent))
        Load(NodeOf(Parent));
}

QString TFolderTreeModel::NodePath(const QModelIndex &Index) const
{
    return Index.isValid() ? NodeOf(Index)->Path : QString();
}

// Needs Children sorted by the same collator. With "a" and "c" present, "b" gets row 1; a name
// that compares equal goes behind its equals. Drives keep another order, so this is for folders
// only.
int TFolderTreeModel::SortedRow(const TNode *Parent, const QString &Name) const
{
    const auto &Children = Parent->Children;
    const auto At =
        std::upper_bound(Children.begin(), Children.end(), Name,
                         [this](const QString &N, const auto &Child) { return FCollator.compare(N, Child->Name) < 0; });
    return int(At - Children.begin());
}

// Row must lie between 0 and the parent's child count. The parent has to be in the tree already,
// since its index is needed to announce the row.
TFolderTreeModel::TNode *TFolderTreeModel::AddNode(TNode *Parent, int Row, std::unique_ptr<TNode> Node)
{
    // Keys only grow and are not reused, so a late result cannot hit a different node, and Loaded
    // can tell from a key whether a node is newer than its read.
    Node->Key = FNextKey++;
    Node->Parent = Parent;
    TNode *Added = Node.get();
    beginInsertRows(IndexOf(Parent), Row, Row);
    Parent->Children.insert(Parent->Children.begin() + Row, std::move(Node));
    // Registered before endInsertRows, when views may already react to the new row.
    FNodes.insert(Added->Key, Added);
    endInsertRows();
    // Drives get their icon in MakeDriveNode and need no scan.
    if (!Added->IsDrive) {
        FWaitingIcons.push_back(Added->Key);
        FIconTimer->start();
    }
    return Added;
}

void TFolderTreeModel::Forget(TNode *Node)
{
    // Results of workers for this node or below find no node any more and are dropped.
    FNodes.remove(Node->Key);
    for (const auto &Child : Node->Children)
        Forget(Child.get());
}

// The row and the keys are dealt with before erase, which destroys the node and everything below
// it. Node must not be used afterwards.
void TFolderTreeModel::RemoveNode(TNode *Node)
{
    TNode *Parent = Node->Parent;
    const int Row = IndexOf(Node).row();
    beginRemoveRows(IndexOf(Parent), Row, Row);
    Forget(Node);
    Parent->Children.erase(Parent->Children.begin() + Row);
    endRemoveRows();
}

std::unique_ptr<TFolderTreeModel::TNode> TFolderTreeModel::MakeDriveNode(const TDrive &Drive)
{
    auto Node = std::make_unique<TNode>();
    Node->Name = Drive.Id;
    // Child paths are built as Path + name + "/", so a drive's id has to end with a slash.
    Node->Path = Drive.Id;
    Node->Text = DriveCaption(Drive);
    Node->IsDrive = true;
    Node->Icon = Drive.Home ? HomeIcon() : DriveIcon(Drive.Type);
    return Node;
}

void TFolderTreeModel::SetDrives(const std::vector<TDrive> &Drives)
{
    // Runs backwards so that a removal does not shift the rows still to be visited.
    for (size_t Row = FRoot.Children.size(); Row-- > 0;) {
        const QString Id = FRoot.Children[Row]->Name;
        if (std::none_of(Drives.begin(), Drives.end(), [&](const TDrive &D) { return D.Id == Id; }))
            RemoveNode(FRoot.Children[Row].get());
    }
    // Drive nodes keep the drive list's order: the root first, then the mount points by path.
    for (size_t Row = 0; Row < Drives.size(); ++Row) {
        std::unique_ptr<TNode> Fresh = MakeDriveNode(Drives[Row]);
        const auto Existing = std::find_if(FRoot.Children.begin(), FRoot.Children.end(),
            [&](const auto &Node) { return Node->Name == Drives[Row].Id; });
        // A known drive keeps its node, and with it the folders already read below; only its
        // caption and icon are renewed.
        if (Existing == FRoot.Children.end()) {
            // With "/" and "/mnt/b/" present and "/mnt/a/" new between them, the new drive goes to
            // row 1 and "/mnt/b/" moves to 2. The minimum keeps the row within the current count.
            AddNode(&FRoot, std::min(int(Row), int(FRoot.Children.size())), std::move(Fresh));
            continue;
        }
        (*Existing)->Text = Fresh->Text;
        (*Existing)->Icon = Fresh->Icon;
        const QModelIndex Index = IndexOf(Existing->get());
        emit dataChanged(Index, Index);
    }
}

void TFolderTreeModel::ApplyVolumeNames(const std::vector<TDrive> &Changed)
{
    for (const TDrive &Drive : Changed)
        for (const auto &Node : FRoot.Children)
            if (Node->Name == Drive.Id) {
                Node->Text = DriveCaption(Drive);
                const QModelIndex Index = IndexOf(Node.get());
                emit dataChanged(Index, Index);
            }
}

QModelIndex TFolderTreeModel::GoToFolder(const QString &Path)
{
    const QString Folder = IncludeBackslash(Path);
    // The longest matching drive path wins: "/mnt/usb/music/" lies below both "/" and "/mnt/usb/"
    // and goes to the second. The closing slash keeps "/mnt/usb2/" from matching "/mnt/usb/".
    TNode *Node = nullptr;
    for (const auto &Drive : FRoot.Children)
        if (Folder.startsWith(Drive->Path) && (!Node || Drive->Path.size() > Node->Path.size()))
            Node = Drive.get();
    if (!Node)
        return {};
    // Walks down without waiting for any read. Each level's load is started if it was not read
    // yet, and a part not found among the children is added at once by name.
    for (const QString &Part : Folder.mid(Node->Path.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        Load(Node);
        const auto Found = std::find_if(Node->Children.begin(), Node->Children.end(),
            [&](const auto &Child) { return Child->Name == Part; });
        if (Found != Node->Children.end()) {
            Node = Found->get();
            continue;
        }
        auto Child = std::make_unique<TNode>();
        Child->Name = Part;
        Child->Text = DisplayFileName(Part);
        Child->Path = Node->Path + Part + QLatin1Char('/');
        Child->Attributes = GetPathAttributes(Child->Path);
        Child->Icon = FolderIcon();
        // The new node's key is not below the one noted by a read already running for its parent,
        // so Loaded will not remove it even if that read missed it.
        Node = AddNode(Node, SortedRow(Node, Part), std::move(Child));
    }
    // The folder the list shows is read afresh: what was made or deleted there since shows.
    Load(Node, true);
    return IndexOf(Node);
}

void TFolderTreeModel::Reload(const QModelIndex &Index)
{
    if (Index.isValid())
        Load(NodeOf(Index), true);
}

void TFolderTreeModel::Load(TNode *Node, bool Again)
{
    // One read per node at a time, even with Again, so FLoads needs just one thread per key.
    if (Node->Loading || (Node->Read && !Again))
        return;
    Node->Loading = true;
    const quint64 Key = Node->Key;
    // Nodes made while the read runs (by GoToFolder) may be newer than what it finds.
    const quint64 FirstNewKey = FNextKey;
    auto *Thread = new TFolderTreeLoadThread(Node->Path, this);
    // The key is captured and not the node, which may be removed while the thread runs.
    Thread->OnLoaded = [this, Key, FirstNewKey](std::vector<TTreeFolder> &&Folders, int Error) {
        Loaded(Key, FirstNewKey, std::move(Folders), Error);
    };
    Thread->OnTerminate = [this, Key](TWorkerThread *) { FLoads.remove(Key); };
    FLoads.insert(Key, Thread);
    // Without an answer within LoadLimit, GiveUp ends the waiting, so an unresponsive mount does
    // not leave the node loading for good.
    StartWithTimeLimit(Thread, this, LoadLimit, [this, Key] { GiveUp(Key); });
}

void TFolderTreeModel::Loaded(quint64 Key, quint64 FirstNewKey, std::vector<TTreeFolder> &&Folders, int Error)
{
    TNode *Node = FNodes.value(Key);
    if (!Node)
        return;
    Node->Loading = false;
    // The folder no longer exists, so its node goes too, without a FolderLoaded signal. A drive
    // stays, because only SetDrives decides which drives are shown.
    if ((Error == ENOENT || Error == ENOTDIR) && !Node->IsDrive) {
        RemoveNode(Node);
        return;
    }
    Node->Read = true;
    Node->Unavailable = false;
    // After any other error, such as a refused access, nothing is removed: the result does not
    // show which children are gone.
    if (Error == 0) {
        QSet<QString> Found;
        for (const TTreeFolder &Folder : Folders)
            Found.insert(Folder.Name);
        for (size_t Row = Node->Children.size(); Row-- > 0;) {
            TNode *Child = Node->Children[Row].get();
            // If the read noted 40 as the first new key, a child with key 12 that was not found is
            // removed, while one with key 41 stays, as it was added after the read began.
            if (Child->Key < FirstNewKey && !Found.contains(Child->Name))
                RemoveNode(Child);
        }
    }
    // Sorted names let a first read append its rows one after another: "a", "b" and "c" go to rows
    // 0, 1 and 2.
    std::sort(Folders.begin(), Folders.end(),
              [this](const TTreeFolder &A, const TTreeFolder &B) { return FCollator.compare(A.Name, B.Name) < 0; });
    for (TTreeFolder &Folder : Folders) {
        const auto Found = std::find_if(Node->Children.begin(), Node->Children.end(),
            [&](const auto &Child) { return Child->Name == Folder.Name; });
        // A child already present keeps its node, and so its own children, its icon and its place
        // in the view; only the three values below are refreshed.
        TNode *Child = Found != Node->Children.end() ? Found->get() : nullptr;
        if (!Child) {
            auto Fresh = std::make_unique<TNode>();
            Fresh->Name = Folder.Name;
            Fresh->Text = DisplayFileName(Folder.Name);
            Fresh->Path = Node->Path + Folder.Name + QLatin1Char('/');
            Fresh->Icon = FolderIcon();
            Child = AddNode(Node, SortedRow(Node, Folder.Name), std::move(Fresh));
        }
        Child->Attributes = Folder.Attributes;
        Child->IsLink = Folder.IsLink;
        Child->HasSubFolders = Folder.HasSubFolders;
    }
    const QModelIndex Index = IndexOf(Node);
    emit dataChanged(Index, Index);
    // Without children the last row would be -1, which has no valid index.
    if (!Node->Children.empty())
        emit dataChanged(index(0, 0, Index), index(int(Node->Children.size()) - 1, 0, Index));
    // Also sent after a read that failed but left the node in place, so a listener cannot take it
    // as proof of success.
    emit FolderLoaded(Index);
}

void TFolderTreeModel::GiveUp(quint64 Key)
{
    FLoads.remove(Key);
    TNode *Node = FNodes.value(Key);
    if (!Node)
        return;
    Log(QStringLiteral("FolderTree:The folder does not answer: ") + Node->Path, lkError, 1000);
    Node->Loading = false;
    // Counting the folder as read stops views from fetching it again and again. Reload and
    // GoToFolder pass Again and so still try anew; a later result then clears Unavailable.
    Node->Read = true;
    Node->Unavailable = true;
    const QModelIndex Index = IndexOf(Node);
    emit dataChanged(Index, Index);
    emit FolderLoaded(Index);
}

void TFolderTreeModel::StartIconScan()
{
    // Only one scan runs at a time. The queue is left untouched, and the restarted timer asks
    // again later.
    if (FIconThread) {
        FIconTimer->start(); // the running scan ends first; these nodes wait for the next one
        return;
    }
    std::vector<TIconRequest> Requests;
    for (const quint64 Key : FWaitingIcons)
        if (const TNode *Node = FNodes.value(Key))
            Requests.push_back({Key, ExcludeBackslash(Node->Path), true, true});
    FWaitingIcons.clear();
    if (Requests.empty())
        return;
    // Names are absolute paths: the thread looks at Folder + Name.
    auto *Thread = new TEntryIconIndexThread(QString(), false, std::move(Requests), {}, this);
    Thread->OnIcons = [this](std::vector<TIconResult> &&Batch) {
        for (const TIconResult &Result : Batch) {
            TNode *Node = FNodes.value(Result.Key);
            if (!Node || Result.IconName.isEmpty())
                continue;
            // Falls back from the exact icon to the generic one and then to the plain folder. A
            // result without a name was skipped above and leaves the present icon.
            Node->Icon = QIcon::fromTheme(Result.IconName, QIcon::fromTheme(Result.GenericIconName, FolderIcon()));
            const QModelIndex Index = IndexOf(Node);
            // Naming the role tells views that only the icon changed, not the text.
            emit dataChanged(Index, Index, {Qt::DecorationRole});
        }
    };
    Thread->OnTerminate = [this](TWorkerThread *) { FIconThread = nullptr; };
    FIconThread = Thread;
    // At the time limit the pointer is cleared as well, so nodes queued later can start a new
    // scan.
    StartWithTimeLimit(Thread, this, LoadLimit, [this] { FIconThread = nullptr; });
}
