#include "browser/core/FolderTreeLoadThread.h"
#include "core/FileNameCodec.h"
#include "folders/core/helper_functions.h"

#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>


class tst_FolderTreeLoadThread : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void subFolders_data();
    void subFolders();
    void workerHandsOverOnce();

private:
    QString Describe(const QString &Folder) const;
    std::unique_ptr<QTemporaryDir> FDir;
    QString FRoot;
};

void tst_FolderTreeLoadThread::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    FRoot = FDir->path() + "/";
    // top/
    //   empty/             no sub-folders
    //   files/a.txt        only a file
    //   deep/inner/        one sub-folder
    //   .hidden/x/         hidden, with a sub-folder
    //   up -> ..           a link that leads back above
    //   self -> .          a link to the folder itself
    //   away -> ../other   a link elsewhere, with a sub-folder
    //   dangling -> nowhere, file.txt, filelink -> file.txt: no folders
    // other/sub/
    for (const char *Path : {"top/empty", "top/files", "top/deep/inner", "top/.hidden/x", "other/sub"})
        QVERIFY(QDir().mkpath(FRoot + Path));
    for (const char *Path : {"top/files/a.txt", "top/file.txt"}) {
        QFile File(FRoot + Path);
        QVERIFY(File.open(QIODevice::WriteOnly));
    }
    // Link targets are relative to "top/", so ".." is the root folder, which holds "top" again.
    QVERIFY(QFile::link("..", FRoot + "top/up"));
    QVERIFY(QFile::link(".", FRoot + "top/self"));
    QVERIFY(QFile::link("../other", FRoot + "top/away"));
    QVERIFY(QFile::link("nowhere", FRoot + "top/dangling"));
    QVERIFY(QFile::link("file.txt", FRoot + "top/filelink"));
}

// "name[+][@][H]" per sub-folder, sorted: + holds a sub-folder, @ a link, H hidden.
QString tst_FolderTreeLoadThread::Describe(const QString &Folder) const
{
    QStringList Names;
    for (const TTreeFolder &Sub : ReadSubFolders(Folder)) {
        // The prefix shows up only if an entry lacks the folder attribute, which makes the
        // comparison fail with a readable text.
        Names << (Sub.Attributes & faDirectory ? "" : "NOT-A-FOLDER:") + Sub.Name + (Sub.HasSubFolders ? "+" : "") + (Sub.IsLink ? "@" : "") + ((Sub.Attributes & faHidden) ? "H" : "");
    }
    // Sorting makes the result independent of the order in which the folder is read; a leading dot
    // sorts before letters.
    Names.sort();
    return Names.join(' ');
}

void tst_FolderTreeLoadThread::subFolders_data()
{
    QTest::addColumn<QString>("Folder");
    QTest::addColumn<QString>("Expected");
    QTest::addColumn<int>("Error");
    QTest::newRow("links into cycles have no expand button") << "top/"
                                                             << ".hidden+H away+@ deep+ empty files self@ up@" << 0;
    QTest::newRow("a folder with only a file") << "top/files/"
                                               << "" << 0;
    QTest::newRow("through a link") << "top/away/"
                                    << "sub" << 0;
    // The tree drops the node of a folder that is gone, and only then.
    QTest::newRow("missing") << "top/nothing/"
                             << "" << ENOENT;
    QTest::newRow("a file") << "top/file.txt/"
                            << "" << ENOTDIR;
}

void tst_FolderTreeLoadThread::subFolders()
{
    QFETCH(QString, Folder);
    QTEST(Describe(FRoot + Folder), "Expected");
    int Error = -1;
    ReadSubFolders(FRoot + Folder, {}, &Error);
    QTEST(Error, "Error");
}

void tst_FolderTreeLoadThread::workerHandsOverOnce()
{
    int Calls = 0;
    bool Ended = false;
    std::vector<TTreeFolder> Got;
    auto *Thread = new TFolderTreeLoadThread(FRoot + "top/deep/", this);
    Thread->OnLoaded = [&](std::vector<TTreeFolder> &&Folders, int) {
        ++Calls;
        Got = std::move(Folders);
    };
    Thread->OnTerminate = [&](TWorkerThread *) { Ended = true; };
    Thread->Start();
    QTRY_VERIFY(Ended);
    QCOMPARE(Calls, 1);
    QCOMPARE(Got.size(), 1u);
    QCOMPARE(Got[0].Name, "inner");
    QVERIFY(!Got[0].HasSubFolders);
}

QTEST_GUILESS_MAIN(tst_FolderTreeLoadThread)
#include "tst_FolderTreeLoadThread.moc"
