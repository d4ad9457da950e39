/*
 * Checks a folder walk that works on open folders and refuses to be led out of the tree it was
 * given. OpenTop opens a starting folder under a number, ReadAll lists it, and Enter goes from an
 * open folder and one of its entries into the folder below. The walker remembers what it entered,
 * which lets it turn away a second visit and tell which top holds a target. Every test starts from
 * an empty folder "top" made by init; the tests with mounts need root and are skipped otherwise.
 */
#include "../FaultMounts.h"
#include "core/FileNameCodec.h"
#include "platform/FolderWalker.h"

#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool WriteFile(const QByteArray &Path, const QByteArray &Data)
{
    const int Fd = open(Path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const bool Ok = Fd >= 0 && write(Fd, Data.constData(), size_t(Data.size())) == Data.size();
    // An opened file is closed even when the write failed or came up short, because Ok is looked
    // at last. An error on closing counts as failure too.
    return Fd >= 0 && close(Fd) == 0 && Ok;
}

// The result points into Entries, so it is good only while that list lives unchanged. It is null
// for a name that is not listed.
const TWalkEntry *Find(const std::vector<TWalkEntry> &Entries, const QByteArray &Name)
{
    for (const TWalkEntry &E : Entries)
        if (E.Name == Name)
            return &E;
    return nullptr;
}

} // namespace

class tst_FolderWalker : public QObject
{
    Q_OBJECT
  private slots:
    void init();
    void entriesByKind();
    void linksAndSwappedFoldersAreNotEntered_data();
    void linksAndSwappedFoldersAreNotEntered();
    void mountRootsAreNotEntered_data();
    void mountRootsAreNotEntered();
    void folderIsEnteredOnce();
    void topHoldingSeesThroughBindMounts_data();
    void topHoldingSeesThroughBindMounts();

  private:
    std::unique_ptr<QTemporaryDir> FDir;
    QByteArray FRoot;
};

void tst_FolderWalker::init()
{
    // Replacing the pointer removes the folder of the test before, so names such as "sub" can be
    // made anew each time.
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    // The top lies one level below the temporary folder, which leaves room beside it for the
    // targets that the walk must not reach.
    FRoot = EncodeFileName(FDir->path()) + "/top";
    QCOMPARE(mkdir(FRoot.constData(), 0755), 0);
}

// Names keep their bytes; a FIFO is "special" and is listed without being opened (opening it
// for reading would block the walk).
void tst_FolderWalker::entriesByKind()
{
    // A line break and a byte that is not UTF-8: both are allowed in a file name and must come
    // back unchanged.
    const QByteArray Odd = "line\nbreak\x80";
    QVERIFY(WriteFile(FRoot + "/" + Odd, "12345"));
    QCOMPARE(mkdir((FRoot + "/sub").constData(), 0700), 0);
    QCOMPARE(symlink("sub", (FRoot + "/link").constData()), 0);
    QCOMPARE(mkfifo((FRoot + "/fifo").constData(), 0644), 0);
    TFolderWalker Walker;
    TWalkFolder Top;
    QCOMPARE(Walker.OpenTop(FRoot, Top, 0), TFolderWalker::weEntered);
    const auto Entries = Top.ReadAll();
    QVERIFY(Entries);
    // The odd file, the folder, the link and the FIFO. The entries "." and ".." are not part of
    // the list.
    QCOMPARE(Entries->size(), size_t(4));
    QCOMPARE(Find(*Entries, Odd)->Kind, wkFile);
    QCOMPARE(Find(*Entries, Odd)->Size, 5);
    QCOMPARE(Find(*Entries, "sub")->Kind, wkFolder);
    // The mask drops the file type bits and leaves the permissions.
    QCOMPARE(Find(*Entries, "sub")->Mode & 07777, mode_t(0700));
    QVERIFY(!Find(*Entries, "sub")->MountRoot);
    // The link leads to a folder and is still listed as a link, so the listing does not follow it.
    QCOMPARE(Find(*Entries, "link")->Kind, wkLink);
    QCOMPARE(Find(*Entries, "fifo")->Kind, wkSpecial);
}

void tst_FolderWalker::linksAndSwappedFoldersAreNotEntered_data()
{
    QTest::addColumn<bool>("Swap");
    QTest::newRow("a link to a folder") << false;
    QTest::newRow("a folder swapped for a link after its listing") << true;
}

void tst_FolderWalker::linksAndSwappedFoldersAreNotEntered()
{
    QFETCH(bool, Swap);
    const QByteArray Outside = EncodeFileName(FDir->path()) + "/outside";
    QCOMPARE(mkdir(Outside.constData(), 0755), 0);
    const QByteArray Name = Swap ? "sub" : "link";
    if (Swap)
        QCOMPARE(mkdir((FRoot + "/sub").constData(), 0755), 0);
    else
        QCOMPARE(symlink(Outside.constData(), (FRoot + "/link").constData()), 0);
    TFolderWalker Walker;
    TWalkFolder Top;
    QCOMPARE(Walker.OpenTop(FRoot, Top, 0), TFolderWalker::weEntered);
    auto Entries = Top.ReadAll();
    QVERIFY(Entries && Find(*Entries, Name));
    TWalkEntry Entry = *Find(*Entries, Name);
    if (Swap) {
        // Entry was copied while "sub" was a real folder. The name now leads outside, so the
        // refusal has to come from Enter itself and cannot rest on the listing.
        QCOMPARE(rmdir((FRoot + "/sub").constData()), 0);
        QCOMPARE(symlink(Outside.constData(), (FRoot + "/sub").constData()), 0);
    }
    Entry.Kind = wkFolder; // even a caller that takes it for a folder never gets through
    TWalkFolder Inside;
    QCOMPARE(Walker.Enter(Top, Entry, Inside), TFolderWalker::weFailed);
    // A refused folder is left without a descriptor, so nothing can be read through it by mistake.
    QCOMPARE(Inside.Fd(), -1);
}

void tst_FolderWalker::mountRootsAreNotEntered_data()
{
    // Skipping in the data function skips the test with all its rows.
    if (geteuid() != 0)
        QSKIP("mounting needs root");
    QTest::addColumn<bool>("Bind");
    // A bind mount has the same device number as the folders around it, so comparing device
    // numbers would find the tmpfs of the other row but not this one.
    QTest::newRow("a bind mount of the same file system") << true;
    QTest::newRow("another file system") << false;
}

// A mount root is marked in the listing and refused below the top, even when it was mounted
// after the listing; as a top it is entered when allowed.
void tst_FolderWalker::mountRootsAreNotEntered()
{
    QFETCH(bool, Bind);
    const QByteArray Elsewhere = EncodeFileName(FDir->path()) + "/elsewhere";
    QCOMPARE(mkdir(Elsewhere.constData(), 0755), 0);
    QVERIFY(WriteFile(Elsewhere + "/kept", "kept"));
    const QString Where = DecodeFileName(FRoot + "/mnt");
    const TTestMount Mount = Bind ? TTestMount::Bind(DecodeFileName(Elsewhere), Where) : TTestMount::Tmpfs(Where, "1m");
    OV_SKIP_UNLESS_MOUNTED(Mount);
    TFolderWalker Walker;
    TWalkFolder Top;
    QCOMPARE(Walker.OpenTop(FRoot, Top, 0), TFolderWalker::weEntered);
    const auto Entries = Top.ReadAll();
    QVERIFY(Entries && Find(*Entries, "mnt"));
    QVERIFY(Find(*Entries, "mnt")->MountRoot);
    TWalkFolder Inside;
    QCOMPARE(Walker.Enter(Top, *Find(*Entries, "mnt"), Inside), TFolderWalker::weMountRoot);
    // The first refusal could have come from the mark in the entry. With the mark cleared, Enter
    // has to find out for itself that a mount begins here.
    TWalkEntry Unmarked = *Find(*Entries, "mnt");
    Unmarked.MountRoot = false; // as listed before the mount
    QCOMPARE(Walker.Enter(Top, Unmarked, Inside), TFolderWalker::weMountRoot);

    // A separate walker with nothing entered yet. Its first call is refused and its second, which
    // allows a mount root, gets in, so a refusal does not count as a visit.
    TFolderWalker Other;
    QCOMPARE(Other.OpenTop(FRoot + "/mnt", Inside, 0, false), TFolderWalker::weMountRoot);
    QCOMPARE(Other.OpenTop(FRoot + "/mnt", Inside, 0, true), TFolderWalker::weEntered);
}

void tst_FolderWalker::folderIsEnteredOnce()
{
    QCOMPARE(mkdir((FRoot + "/sub").constData(), 0755), 0);
    TFolderWalker Walker;
    TWalkFolder Top, Again;
    QCOMPARE(Walker.OpenTop(FRoot, Top, 0), TFolderWalker::weEntered);
    // The added slash and the other number make no difference: the folder is recognised as the
    // same one, not by how its path is spelled.
    QCOMPARE(Walker.OpenTop(FRoot + "/", Again, 1), TFolderWalker::weVisited);
    const auto Entries = Top.ReadAll();
    TWalkFolder Sub, SubAgain;
    // "sub" is the only entry, so front is enough. Entering it again through the same entry is
    // then turned away as visited.
    QCOMPARE(Walker.Enter(Top, Entries->front(), Sub), TFolderWalker::weEntered);
    QCOMPARE(Walker.Enter(Top, Entries->front(), SubAgain), TFolderWalker::weVisited);
}

void tst_FolderWalker::topHoldingSeesThroughBindMounts_data()
{
    if (geteuid() != 0)
        QSKIP("mounting needs root");
    QTest::addColumn<QByteArray>("Target");
    QTest::addColumn<int>("Top");
    QTest::newRow("the bind mount itself") << QByteArray("bound") << 1;
    // "new" and "deeper" do not exist, so the answer has to come from the nearest folder above
    // them that does, which is the bind mount.
    QTest::newRow("a folder not made yet below it") << QByteArray("bound/new/deeper/") << 1;
    QTest::newRow("through a link to the sub-folder") << QByteArray("link/x") << 1;
    QTest::newRow("the top itself") << QByteArray("top2") << 1;
    QTest::newRow("beside the tops") << QByteArray("other") << -1;
    // This leads to the folder above the temporary one. It contains both tops but lies in neither,
    // so the answer is -1.
    QTest::newRow("above the tops") << QByteArray("..") << -1;
}

// Every folder a walk entered counts, so a target in a bind mount of a sub-folder is found.
void tst_FolderWalker::topHoldingSeesThroughBindMounts()
{
    QFETCH(QByteArray, Target);
    QFETCH(int, Top);
    const QByteArray Base = EncodeFileName(FDir->path());
    const QByteArray Second = Base + "/top2";
    QCOMPARE(mkdir(Second.constData(), 0755), 0);
    QCOMPARE(mkdir((Second + "/sub").constData(), 0755), 0);
    QCOMPARE(mkdir((Base + "/other").constData(), 0755), 0);
    QCOMPARE(symlink((Second + "/sub").constData(), (Base + "/link").constData()), 0);
    const TTestMount Mount = TTestMount::Bind(DecodeFileName(Second + "/sub"), DecodeFileName(Base + "/bound"));
    OV_SKIP_UNLESS_MOUNTED(Mount);
    TFolderWalker Walker;
    TWalkFolder First, Folder, Sub;
    QCOMPARE(Walker.OpenTop(FRoot, First, 0), TFolderWalker::weEntered);
    // The second top gets number 1, so an answer of 1 cannot be confused with the first top, which
    // is number 0.
    QCOMPARE(Walker.OpenTop(Second, Folder, 1), TFolderWalker::weEntered);
    const auto Entries = Folder.ReadAll();
    // This step is what makes "bound" and "link" count: both lead to top2/sub, although their own
    // paths lie outside top2. The walker knows that folder because it has entered it.
    QCOMPARE(Walker.Enter(Folder, Entries->front(), Sub), TFolderWalker::weEntered);
    QCOMPARE(Walker.TopHolding(Base + "/" + Target), Top);
}

QTEST_GUILESS_MAIN(tst_FolderWalker)
#include "tst_FolderWalker.moc"
