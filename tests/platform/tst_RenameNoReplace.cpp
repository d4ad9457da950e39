/*
 * Runs one rename per table row and compares the error, the copy hint, the names left and the
 * hashes of the contents. Rows fills the table for a plain folder or, if the machine can mount,
 * for the two FUSE file systems; both test slots share the body of neverReplaces. A row starts
 * from a.txt and b.txt, and b.txt must end with its own contents whatever the outcome.
 */
#include "../FaultMounts.h"
#include "core/FileNameCodec.h"
#include "platform/RenameNoReplace.h"

#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// close runs before Ok is tested, so the descriptor is released after a short write too.
bool WriteFile(const QByteArray &Path, const QByteArray &Data)
{
    const int Fd = open(Path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const bool Ok = Fd >= 0 && write(Fd, Data.constData(), size_t(Data.size())) == Data.size();
    return Fd >= 0 && close(Fd) == 0 && Ok;
}

// Sorted because readdir gives no fixed order; a folder that cannot be opened yields an empty
// list.
QStringList Names(const QByteArray &Folder)
{
    QStringList Result;
    DIR *Dir = opendir(Folder.constData());
    while (const dirent *Ent = Dir ? readdir(Dir) : nullptr)
        if (qstrcmp(Ent->d_name, ".") != 0 && qstrcmp(Ent->d_name, "..") != 0)
            Result << DecodeFileName(Ent->d_name);
    if (Dir)
        closedir(Dir);
    Result.sort();
    return Result;
}

QByteArray Sha(const QByteArray &Data)
{
    return QCryptographicHash::hash(Data, QCryptographicHash::Sha256).toHex();
}

enum TFileSystem { fsPlain, fsBindfs, fsExFat };

} // namespace

// The rename that never replaces, on the file systems that offer RENAME_NOREPLACE, only hard links
// (bindfs over FUSE), or neither (exFAT over FUSE, which also ignores case).
class tst_RenameNoReplace : public QObject
{
    Q_OBJECT
  private slots:
    void neverReplaces_data() { Rows(false); }
    void neverReplaces();
    void neverReplacesOnFuse_data() { Rows(true); }
    // QFETCH reads the row of the running slot, so the shared body sees the FUSE rows here.
    void neverReplacesOnFuse() { neverReplaces(); }

  private:
    static void Rows(bool Fuse);
};

void tst_RenameNoReplace::Rows(bool Fuse)
{
    if (Fuse && !QFileInfo::exists("/dev/fuse"))
        QSKIP("no /dev/fuse on this machine");
    if (Fuse && geteuid() != 0)
        QSKIP("mounting needs root");
    QTest::addColumn<int>("FileSystem");
    QTest::addColumn<QString>("To");
    QTest::addColumn<int>("Fallback");
    QTest::addColumn<int>("Error");
    QTest::addColumn<bool>("CopyInstead");
    QTest::addColumn<QStringList>("After");
    const QStringList Before{"a.txt", "b.txt"};
    const QStringList Renamed{"b.txt", "c.txt"};
    for (const auto &[Fs, Name] : {std::pair{fsPlain, "plain"}, {fsBindfs, "bindfs"}, {fsExFat, "exFAT"}}) {
        // Keeps the plain file system when Fuse is false, and bindfs and exFAT when it is true.
        if ((Fs != fsPlain) != Fuse)
            continue;
        QTest::addRow("%s: a free name", Name) << int(Fs) << "c.txt" << int(rfCheckedRename) << 0 << false << Renamed;
        QTest::addRow("%s: a taken name", Name)
            << int(Fs) << "b.txt" << int(rfCheckedRename) << EEXIST << false << Before;
        // The target c.txt is free, so ENOENT can only come from the source.
        QTest::addRow("%s: a missing source", Name)
            << int(Fs) << "c.txt" << int(rfCheckedRename) << ENOENT << false << Before;
    }
    if (!Fuse) {
        QTest::newRow("plain: letter case only")
            << int(fsPlain) << "A.txt" << int(rfCheckedRename) << 0 << false << QStringList{"A.txt", "b.txt"};
        return;
    }
    // Here a.txt and A.txt name the same entry, which must not count as a taken target.
    QTest::newRow("exFAT: letter case only")
        << int(fsExFat) << "A.txt" << int(rfCheckedRename) << 0 << false << QStringList{"A.txt", "b.txt"};
    // B.TXT finds b.txt on a file system that ignores case, so the answer is EEXIST and both names
    // stay.
    QTest::newRow("exFAT: a taken name in another case")
        << int(fsExFat) << "B.TXT" << int(rfCheckedRename) << EEXIST << false << Before;
    QTest::newRow("bindfs: a move takes the link")
        << int(fsBindfs) << "c.txt" << int(rfCopyInstead) << 0 << false << Renamed;
    // Being told to copy is no error: Error is 0, CopyInstead is set and nothing has moved yet.
    QTest::newRow("exFAT: a move is told to copy")
        << int(fsExFat) << "c.txt" << int(rfCopyInstead) << 0 << true << Before;
}

void tst_RenameNoReplace::neverReplaces()
{
    QFETCH(int, FileSystem);
    QFETCH(QString, To);
    QFETCH(int, Fallback);
    QFETCH(int, Error);
    QFETCH(bool, CopyInstead);
    QFETCH(QStringList, After);
    QTemporaryDir Dir;
    QVERIFY(Dir.isValid());
    QByteArray Folder = EncodeFileName(Dir.path()) + "/plain";
    QCOMPARE(mkdir(Folder.constData(), 0755), 0);
    // Declared after Dir, so it is destroyed first, before Dir removes the tree that holds the
    // mount point.
    std::optional<TTestMount> Mount;
    if (FileSystem == fsBindfs)
        Mount.emplace(TTestMount::Bindfs(Dir.path() + "/plain", Dir.path() + "/fuse"));
    else if (FileSystem == fsExFat)
        Mount.emplace(TTestMount::ExFat(Dir.path() + "/image", Dir.path() + "/fuse"));
    if (Mount) {
        OV_SKIP_UNLESS_MOUNTED(*Mount);
        Folder = EncodeFileName(Mount->Path());
    }
    QVERIFY(WriteFile(Folder + "/a.txt", "first") && WriteFile(Folder + "/b.txt", "second"));
    // The ENOENT rows name a file that was never created.
    const QByteArray From = Folder + (Error == ENOENT ? "/missing" : "/a.txt");
    const TRenameResult Result = RenameNoReplace(From, Folder + "/" + EncodeFileName(To), TRenameFallback(Fallback));
    QCOMPARE(Result.Error, Error);
    QCOMPARE(Result.CopyInstead, CopyInstead);
    QCOMPARE(Names(Folder), After);
    // No byte lost: the same two contents, the taken name still with its own.
    const QMap<QByteArray, QByteArray> Hashes = TreeHashes(Folder);
    // The set ignores names, so it fits renamed and untouched rows alike; a lost or overwritten
    // file would leave one hash instead of two.
    QCOMPARE(QSet<QByteArray>(Hashes.cbegin(), Hashes.cend()), (QSet<QByteArray>{Sha("first"), Sha("second")}));
    QCOMPARE(Hashes.value("b.txt"), Sha("second"));
}

QTEST_GUILESS_MAIN(tst_RenameNoReplace)
#include "tst_RenameNoReplace.moc"
