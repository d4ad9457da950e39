/*
 * Drives a folder tree view and its model over real folders in a temporary directory and compares
 * the nodes with what is on disk. A test hands the model its drives with SetDrives, moves with
 * GoToFolder or an expansion, waits in Settled and only then reads child names through Children.
 * The wait matters because sub-folders are read in the background, so a node can exist before its
 * siblings do. The later tests connect the tree to a file list or a list view and check that
 * folder, order, colours and font agree.
 */
#include "browser/core/FileList.h"
#include "browser/core/FileListSort.h"
#include "browser/ui/FileListView_main.h"
#include "browser/ui/FolderTreeModel.h"
#include "browser/ui/FolderTreeView.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

class tst_FolderTree : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs this before each test function and again for each data row, so folders that one
    // test adds or deletes do not reach the next.
    void init();
    void goToFolderMakesAndReusesNodes();
    void goToFolderFindsNewFolders();
    void goToFolderIgnores_data();
    void goToFolderIgnores();
    void expandReadsChildrenOnce();
    void symlinkLoopIsNotExpanded();
    void drivesFollowTheDriveList();
    void folderChangedTiming();
    void listFollowsTreeAndBack();
    void sortsLikeTheList();
    void goneFoldersAreDropped();
    void archiveSelectsItsFolder_data();
    void archiveSelectsItsFolder();
    void selectedNodeStaysInView();
    void followsTheListsLook();

  private:
    // The view reads a node on expansion only while it is shown.
    static void Show(TFolderTreeView &Tree)
    {
        // The view is far smaller than the screen but large enough for several rows. A failed
        // QVERIFY below leaves this helper only; the calling test is marked as failed and goes on.
        Tree.resize(300, 400);
        Tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Tree));
    }
    // Waits until no folder is being read.
    static bool Settled(const TFolderTreeModel &Model) { return QTest::qWaitFor([&] { return !Model.Loading(); }, 10000); }
    // Captions of the direct children in row order. A node that was not read yet gives an empty
    // list, the same as a folder without sub-folders, so call Settled first.
    QStringList Children(const TFolderTreeModel &Model, const QModelIndex &Parent) const;
    // Held by pointer so that init can replace it; the old directory is deleted from disk with its
    // object.
    std::unique_ptr<QTemporaryDir> FDir;
    // Ends with "/", so relative paths are appended to it directly.
    QString FRoot;
    std::vector<TDrive> FDrives;
};

void tst_FolderTree::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    FRoot = FDir->path() + "/";
    // b, B0 and b1 differ in case and digits under a, c and c2 share a prefix under b, and z stays
    // empty. Tests that need more folders make them on top of these.
    for (const char *Path : {"a/b/c/d", "a/b/c2", "a/B0", "a/b1", "z"})
        QVERIFY(QDir().mkpath(FRoot + Path));
    FDrives.assign(2, {});
    // "/" holds the temporary directory as well, so each fixture path lies on two drives and the
    // choice between them can be tested.
    FDrives[0] = {"/", "/", dtFixed, "/dev/vda", "ext4"};
    FDrives[1] = {FRoot, "temp", dtRAMDisk, "tmpfs", "tmpfs"};
}

QStringList tst_FolderTree::Children(const TFolderTreeModel &Model, const QModelIndex &Parent) const
{
    QStringList Names;
    // Counts only the rows the model has now; the loop does not ask it to fetch more.
    for (int Row = 0; Row < Model.rowCount(Parent); ++Row)
        Names << Model.index(Row, 0, Parent).data().toString();
    return Names;
}

void tst_FolderTree::goToFolderMakesAndReusesNodes()
{
    TFolderTreeView Tree(nullptr);
    TFolderTreeModel &Model = *Tree.Model();
    Model.SetDrives(FDrives);
    // The count with nothing but the drives in the model, the baseline for the growth checked
    // below.
    const int Drives = Model.NodeCount();
    const QModelIndex Deep = Tree.GoToFolder(FRoot + "a/b/c/d");
    QVERIFY(Deep.isValid());
    QCOMPARE(Tree.currentIndex(), Deep);
    // The path was given without a closing slash, yet the node's path has one.
    QCOMPARE(Model.NodePath(Deep), FRoot + "a/b/c/d/");
    // The path starts at the deepest drive node that holds it, not at "/".
    QModelIndex Top = Deep;
    // Climbs from d through c, b and a to the node without a parent, which is the drive. Its
    // caption tells which of the two drives was taken.
    while (Top.parent().isValid())
        Top = Top.parent();
    QCOMPARE(Top.data().toString(), "temp");
    QVERIFY(Tree.isExpanded(Deep.parent()));
    QVERIFY(Settled(Model));
    // Each node on the way was read: the siblings are there, sorted.
    QCOMPARE(Children(Model, Deep.parent()), (QStringList{"d"}));
    // c2 is not on the path to d, so it can only come from reading b.
    QCOMPARE(Children(Model, Deep.parent().parent()), (QStringList{"c", "c2"}));
    QVERIFY(Children(Model, Top).contains("z"));
    // Taken after the reads have ended. An earlier count would lack siblings still to come, and
    // the comparisons below would fail although no node was made twice.
    const int Nodes = Model.NodeCount();
    QVERIFY(Nodes > Drives);

    // The same folder, now with a closing slash, must give the same node and add none.
    const QModelIndex Again = Tree.GoToFolder(FRoot + "a/b/c/d/");
    QCOMPARE(Again, Deep);
    QVERIFY(Settled(Model));
    QCOMPARE(Model.NodeCount(), Nodes);
    QCOMPARE(Tree.GoToFolder(FRoot), Top);
    QCOMPARE(Model.NodeCount(), Nodes);
}

void tst_FolderTree::goToFolderFindsNewFolders()
{
    TFolderTreeView Tree(nullptr);
    Show(Tree);
    TFolderTreeModel &Model = *Tree.Model();
    Model.SetDrives(FDrives);
    const QModelIndex B = Tree.GoToFolder(FRoot + "a/b/");
    // Going to a folder does not open it, so b is expanded here to have its own children read
    // before the new folder appears on disk.
    Tree.expand(B);
    QVERIFY(Settled(Model));
    QCOMPARE(Children(Model, B), (QStringList{"c", "c2"}));
    // A folder made after the node was read is added in its sorted place.
    QVERIFY(QDir().mkpath(FRoot + "a/b/c1"));
    // There is no wait between this call and the comparison of the children: the node for c1 has
    // to be in place when GoToFolder returns, between c and c2 and not at the end.
    const QModelIndex C1 = Tree.GoToFolder(FRoot + "a/b/c1/");
    QVERIFY(C1.isValid());
    QCOMPARE(Children(Model, B), (QStringList{"c", "c1", "c2"}));
    QCOMPARE(Tree.currentIndex(), C1);
}

void tst_FolderTree::goToFolderIgnores_data()
{
    QTest::addColumn<QString>("Path");
    QTest::addColumn<bool>("Blocked");
    // The test uses a path that starts with "smb:" as it stands and puts FRoot before the others.
    QTest::newRow("network") << "smb://srv/share/" << false;
    QTest::newRow("blocked") << "a/b/" << true;
}

void tst_FolderTree::goToFolderIgnores()
{
    QFETCH(QString, Path);
    QFETCH(bool, Blocked);
    TFolderTreeView Tree(nullptr);
    Tree.Model()->SetDrives(FDrives);
    // Selects a valid node first, so that an ignored call can be told from one that clears the
    // selection.
    const QModelIndex Before = Tree.GoToFolder(FRoot + "z/");
    const int Nodes = Tree.Model()->NodeCount();
    // Set only after the first visit, which would otherwise be ignored too and leave nothing
    // selected to compare with.
    Tree.BlockGoToFolder = Blocked;
    QVERIFY(!Tree.GoToFolder(Path.startsWith("smb:") ? Path : FRoot + Path).isValid());
    QCOMPARE(Tree.currentIndex(), Before);
    QCOMPARE(Tree.Model()->NodeCount(), Nodes);
}

void tst_FolderTree::expandReadsChildrenOnce()
{
    TFolderTreeView Tree(nullptr);
    Show(Tree);
    TFolderTreeModel &Model = *Tree.Model();
    Model.SetDrives(FDrives);
    // Row 1 is the second drive, the temporary directory.
    const QModelIndex Temp = Model.index(1, 0);
    // Nothing is read before the node is expanded; it offers to be.
    QCOMPARE(Model.rowCount(Temp), 0);
    // An unread node claims to have children although its row count is 0. The view needs that
    // claim to offer the expansion that starts the read.
    QVERIFY(Model.hasChildren(Temp));
    QVERIFY(Model.canFetchMore(Temp));
    Tree.expand(Temp);
    QVERIFY(Settled(Model));
    QCOMPARE(Children(Model, Temp), (QStringList{"a", "z"}));
    QVERIFY(!Model.canFetchMore(Temp));
    // A folder without sub-folders has no expand button; one with them has.
    const QModelIndex A = Model.index(0, 0, Temp), Z = Model.index(1, 0, Temp);
    QVERIFY(Model.hasChildren(A));
    QVERIFY(!Model.hasChildren(Z));
    // The read of the parent already found out that a has sub-folders, but the children of a are
    // not nodes until a itself is expanded.
    QCOMPARE(Model.rowCount(A), 0);
}

void tst_FolderTree::symlinkLoopIsNotExpanded()
{
    // This link leads from inside a back to a, so following it would go a/b/loop/b/loop without
    // end. The next link leads to z, which is not above it, and may be followed.
    QVERIFY(QFile::link(FRoot + "a", FRoot + "a/b/loop"));
    QVERIFY(QFile::link(FRoot + "z", FRoot + "a/b/toz"));
    // Without a sub-folder in z the link to it would have no expand button either, and the two
    // links could not be told apart.
    QVERIFY(QDir().mkpath(FRoot + "z/inside"));
    TFolderTreeView Tree(nullptr);
    Show(Tree);
    TFolderTreeModel &Model = *Tree.Model();
    Model.SetDrives(FDrives);
    const QModelIndex B = Tree.GoToFolder(FRoot + "a/b/");
    Tree.expand(B);
    QVERIFY(Settled(Model));
    QCOMPARE(Children(Model, B), (QStringList{"c", "c2", "loop", "toz"}));
    // Both links are shown as nodes. Rows 2 and 3 are loop and toz by the comparison above.
    const QModelIndex Loop = Model.index(2, 0, B), ToZ = Model.index(3, 0, B);
    QVERIFY(!Model.hasChildren(Loop));
    QVERIFY(Model.hasChildren(ToZ));
    Tree.expand(ToZ);
    QVERIFY(Settled(Model));
    QCOMPARE(Children(Model, ToZ), (QStringList{"inside"}));
}

void tst_FolderTree::drivesFollowTheDriveList()
{
    TFolderTreeView Tree(nullptr);
    TFolderTreeModel &Model = *Tree.Model();
    Model.SetDrives(FDrives);
    // Puts nodes below the temp drive, so that removing the drive later has a branch to take away.
    Tree.GoToFolder(FRoot + "a/b/");
    QVERIFY(Settled(Model));
    QCOMPARE(Children(Model, {}), (QStringList{"/", "temp"}));

    // A renamed volume shows its new name; a removed drive loses its node with everything below.
    std::vector<TDrive> Renamed = {FDrives[1]};
    Renamed[0].Caption = "scratch";
    // The list passed here lacks "/", yet that node stays: this call changes captions and removes
    // no drive, unlike SetDrives.
    Model.ApplyVolumeNames(Renamed);
    QCOMPARE(Children(Model, {}), (QStringList{"/", "scratch"}));
    const int Nodes = Model.NodeCount();
    Model.SetDrives({FDrives[0]});
    QCOMPARE(Children(Model, {}), (QStringList{"/"}));
    // The branch holds at least temp, a and b. Losing those three lowers the count by more than
    // two, whereas dropping the drive's node alone would lower it by one.
    QVERIFY(Model.NodeCount() < Nodes - 2);

    // A new drive comes in its place in the list.
    std::vector<TDrive> More = FDrives;
    // The new drive sits at a/, inside the temp drive, and at position 1, so the expected order is
    // "/", "stick", "temp".
    More.insert(More.begin() + 1, {FRoot + "a/", "stick", dtRemovable, "/dev/sdb1", "vfat"});
    Model.SetDrives(More);
    QCOMPARE(Children(Model, {}), (QStringList{"/", "stick", "temp"}));
    // A path goes to its deepest drive.
    const QModelIndex C = Tree.GoToFolder(FRoot + "a/b/c/");
    // Two steps up from c is the node for a/. Its caption is "stick" and not "a", so the path was
    // built under the inner drive.
    QCOMPARE(C.parent().parent().data().toString(), "stick");
}

void tst_FolderTree::folderChangedTiming()
{
    TFolderTreeView Tree(nullptr);
    Tree.Model()->SetDrives(FDrives);
    Show(Tree);
    Tree.setFocus(); // the view picks a current node of its own: no folder change
    QSignalSpy Changed(&Tree, &TFolderTreeView::FolderChanged);
    // Selecting through GoToFolder fires nothing.
    Tree.GoToFolder(FRoot + "a/");
    QVERIFY(Settled(*Tree.Model()));
    // Waits past the delay, so a signal that was merely late would be counted as well.
    QTest::qWait(TFolderTreeView::ChangeDelayMs + 100);
    QCOMPARE(Changed.count(), 0);

    // Keys: once, after the last change.
    QTest::keyClick(Tree.viewport(), Qt::Key_Down);
    QTest::keyClick(Tree.viewport(), Qt::Key_Down);
    // Half the delay after the second key nothing may have fired yet; the single signal comes
    // later and carries the path of the node that is current by then.
    QTest::qWait(TFolderTreeView::ChangeDelayMs / 2);
    QCOMPARE(Changed.count(), 0);
    QTRY_COMPARE(Changed.count(), 1);
    QCOMPARE(Changed.first().first().toString(), Tree.Model()->NodePath(Tree.currentIndex()));

    // A click on the selected node fires at once.
    Changed.clear();
    // The node is already current, so the clicks below change no selection. The signal has to come
    // from the click itself, and the count is compared without waiting for the delay.
    const QRect Row = Tree.visualRect(Tree.currentIndex());
    QTest::mouseClick(Tree.viewport(), Qt::LeftButton, {}, Row.center());
    QCOMPARE(Changed.count(), 1);

    // BlockChangeEvent swallows the next one only.
    Changed.clear();
    Tree.BlockChangeEvent = true;
    QTest::mouseClick(Tree.viewport(), Qt::LeftButton, {}, Row.center());
    QCOMPARE(Changed.count(), 0);
    // The flag resets itself with the click it swallowed, so the caller must set it again for
    // another one.
    QVERIFY(!Tree.BlockChangeEvent);
    QTest::mouseClick(Tree.viewport(), Qt::LeftButton, {}, Row.center());
    QCOMPARE(Changed.count(), 1);
}

void tst_FolderTree::listFollowsTreeAndBack()
{
    // Declared before the tree, so it is destroyed after the tree that was given its address.
    TFileList List(1);
    TFolderTreeView Tree(nullptr);
    Tree.Model()->SetDrives(FDrives);
    Tree.SetFileList(&List);
    List.SetCurrentFolder(FRoot + "a/b/");
    QTRY_COMPARE(Tree.Model()->NodePath(Tree.currentIndex()), FRoot + "a/b/");
    // Emitted by hand in place of a user's choice, which skips the delay. The list has taken the
    // folder when the signal returns; the tree's own selection follows later, hence the retrying
    // comparison.
    emit Tree.FolderChanged(FRoot + "z/");
    QCOMPARE(List.CurrentFolder(), FRoot + "z/");
    QTRY_COMPARE(Tree.Model()->NodePath(Tree.currentIndex()), FRoot + "z/");
}

void tst_FolderTree::sortsLikeTheList()
{
    for (const char *Name : {"Projects", "docs", "Zeta", "alpha", "b10", "B2"})
        QVERIFY(QDir().mkpath(FRoot + "z/" + Name));
    TFolderTreeView Tree(nullptr);
    Tree.Model()->SetDrives(FDrives);
    const QModelIndex Z = Tree.GoToFolder(FRoot + "z/");
    QVERIFY(Settled(*Tree.Model()));
    // The same collator the file list sorts with, so the expected order is derived from it and not
    // written out by hand.
    const QCollator Collator = ListCollator();
    const auto InListOrder = [&](QStringList Names) {
        std::stable_sort(Names.begin(), Names.end(),
                         [&](const QString &A, const QString &B) { return Collator.compare(A, B) < 0; });
        return Names;
    };
    const QStringList Shown = Children(*Tree.Model(), Z);
    // Compares the shown names with a sorted copy of themselves, which would also hold for an
    // empty list. The next check therefore names two folders.
    QCOMPARE(Shown, InListOrder(Shown));
    // By character code "P" (0x50) comes before "d" (0x64), so docs before Projects shows that
    // case does not decide the order.
    QVERIFY(Shown.indexOf("docs") < Shown.indexOf("Projects"));
    // A node made on the way (a folder made after the read) takes the same place.
    QVERIFY(QDir().mkpath(FRoot + "z/beta"));
    Tree.GoToFolder(FRoot + "z/beta/");
    QVERIFY(Settled(*Tree.Model()));
    QVERIFY(Children(*Tree.Model(), Z).contains("beta"));
    QCOMPARE(Children(*Tree.Model(), Z), InListOrder(Children(*Tree.Model(), Z)));
}

void tst_FolderTree::goneFoldersAreDropped()
{
    TFolderTreeView Tree(nullptr);
    Show(Tree);
    TFolderTreeModel &Model = *Tree.Model();
    Model.SetDrives(FDrives);
    // Persistent, because rows are added and removed around this node during the test and a plain
    // index would not survive that.
    const QPersistentModelIndex B = Tree.GoToFolder(FRoot + "a/b/");
    QVERIFY(Settled(Model));
    QCOMPARE(Children(Model, B), (QStringList{"c", "c2"}));
    // Deleted by another program: the next visit of the folder drops its node.
    QVERIFY(QDir(FRoot + "a/b/c2").removeRecursively());
    // b is already the current folder. Going there again still reads it anew, which is how the
    // deletion is noticed.
    Tree.GoToFolder(FRoot + "a/b/");
    QVERIFY(Settled(Model));
    QCOMPARE(Children(Model, B), (QStringList{"c"}));
    // The list went to a folder that is gone: its node goes with it, the rest stays.
    QVERIFY(QDir(FRoot + "a/b/c").removeRecursively());
    Tree.GoToFolder(FRoot + "a/b/c/d/");
    QVERIFY(Settled(Model));
    QVERIFY(Children(Model, B).isEmpty());
    QVERIFY(B.isValid());
    // A typed path that never existed leaves no nodes behind.
    const QPersistentModelIndex A = B.parent();
    // Two levels are missing here, so the check on the children of a covers the upper one and with
    // it whatever was below.
    Tree.GoToFolder(FRoot + "a/nothing/deeper/");
    QVERIFY(Settled(Model));
    QVERIFY(!Children(Model, A).contains("nothing"));
    // Collapsing and expanding a node reads it again.
    QVERIFY(QDir().mkpath(FRoot + "a/b/new"));
    // At this point b has no child nodes, so "new" can only come from the second read.
    Tree.collapse(B);
    Tree.expand(B);
    QVERIFY(Settled(Model));
    QCOMPARE(Children(Model, B), (QStringList{"new"}));
}

void tst_FolderTree::archiveSelectsItsFolder_data()
{
    QTest::addColumn<QString>("Location");
    QTest::addColumn<int>("Type");
    QTest::addColumn<QString>("Folder");
    QTest::newRow("folder") << "a/b/" << int(ftFolder) << "a/b/";
    // The locations go on behind the archive's name as if it were a folder; the expected folder is
    // the one that holds the archive file.
    QTest::newRow("top of an archive") << "a/x.zip/" << int(ftZIP) << "a/";
    QTest::newRow("inside an archive") << "a/x.zip/docs/more/" << int(ftZIP) << "a/";
    QTest::newRow("7-Zip") << "a/b/y.7z/in/" << int(ft7zip) << "a/b/";
    QTest::newRow("network") << "smb://srv/share/" << int(ftNetwork) << "";
}

void tst_FolderTree::archiveSelectsItsFolder()
{
    QFETCH(QString, Location);
    QFETCH(int, Type);
    QFETCH(QString, Folder);
    // Files without content are enough: the names have to exist on disk, but nothing is unpacked
    // from them.
    for (const char *Name : {"a/x.zip", "a/b/y.7z"}) {
        QFile File(FRoot + Name);
        QVERIFY(File.open(QIODevice::WriteOnly));
    }
    const QString Path = Location.startsWith("smb:") ? Location : FRoot + Location;
    QCOMPARE(TFolderTreeView::TreeFolderOf(Path, TFolderType(Type)), Folder.isEmpty() ? QString() : FRoot + Folder);

    // The list in the archive: the tree selects the archive's folder and makes no node for it.
    if (Type != ftZIP)
        return;
    TFileList List(1);
    TFolderTreeView Tree(nullptr);
    Tree.Model()->SetDrives(FDrives);
    Tree.SetFileList(&List);
    // The spy is set up before the folder changes, so a load that ends quickly is not missed.
    QSignalSpy Done(&List, &TFileList::FolderLoadDone);
    List.SetCurrentFolder(Path);
    QVERIFY(Done.wait(10000));
    QVERIFY(Settled(*Tree.Model()));
    QCOMPARE(Tree.Model()->NodePath(Tree.currentIndex()), FRoot + Folder);
    QVERIFY(!Children(*Tree.Model(), Tree.currentIndex()).contains("x.zip"));
}

void tst_FolderTree::selectedNodeStaysInView()
{
    // The numbers are padded to three digits, f000 to f299, so name order equals number order and
    // f250 has 250 siblings above it.
    for (int N = 0; N < 300; ++N)
        QVERIFY(QDir().mkpath(FRoot + QString("many/f%1").arg(N, 3, 10, QChar('0'))));
    QVERIFY(QDir().mkpath(FRoot + "many/f250/inner"));
    TFolderTreeView Tree(nullptr);
    // At 200 pixels the view cannot show 300 rows, so the selected node is visible only if the
    // view scrolls to it.
    Tree.resize(200, 200);
    Tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Tree));
    Tree.Model()->SetDrives(FDrives);
    // As after a typed path: the nodes on the way are read while the node is selected.
    const QModelIndex Inner = Tree.GoToFolder(FRoot + "many/f250/inner/");
    // The reads insert siblings above the selected node and push it down after it was selected. A
    // single scroll at selection time would leave it out of view.
    QVERIFY(Settled(*Tree.Model()));
    QCOMPARE(Tree.currentIndex(), Inner);
    QTRY_VERIFY(Tree.viewport()->rect().contains(Tree.visualRect(Tree.currentIndex())));
}

void tst_FolderTree::followsTheListsLook()
{
    TFileListView View(1);
    TFolderTreeView Tree(nullptr);
    // Connected before the list's look is changed, so the checks below cover changes that arrive
    // later and not just a copy made at this call.
    Tree.FollowLook(&View);
    // As the Black theme sets a list.
    View.SetBackgroundColor(Qt::black);
    View.SetDefaultFileColor(Qt::white);
    QFont Font = View.font();
    Font.setPointSize(15);
    Font.setBold(true);
    View.setFont(Font);
    QCOMPARE(Tree.palette().color(QPalette::Base), QColor(Qt::black));
    QCOMPARE(Tree.palette().color(QPalette::Text), View.DefaultFileColor());
    QCOMPARE(Tree.font().pointSize(), 15);
    QVERIFY(Tree.font().bold());
}

QTEST_MAIN(tst_FolderTree)
#include "tst_FolderTree.moc"
