/*
 * Runs ResolveShellLink over symbolic links, desktop entries and files that are neither, and
 * compares the text it returns. The data method builds the files once in a temporary folder and
 * then adds rows that name them; the expected target is empty where there is nothing to follow.
 * Two of the created names are not UTF-8, so they are made and removed through POSIX calls with
 * raw bytes.
 */
#include "core/FileNameCodec.h"
#include "folders/core/ShellLink.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

class tst_ShellLink : public QObject
{
    Q_OBJECT
private slots:
    void resolve_data();
    void resolve();
    void cleanupTestCase();

private:
    QTemporaryDir FDir;
};

void tst_ShellLink::resolve_data()
{
    QTest::addColumn<QString>("Link");
    QTest::addColumn<QString>("Target");
    const QString D = FDir.path() + QLatin1Char('/');
    // POSIX open takes the encoded bytes, so names QFile cannot express work too. QFile then
    // adopts the descriptor and closes it through AutoCloseHandle; when open fails, Fd is -1 and
    // the rest is skipped.
    const auto Write = [&D](const QString &Name, const QByteArray &Text) {
        const int Fd = open(EncodeFileName(D + Name).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        QFile File;
        return Fd >= 0 && File.open(Fd, QIODevice::WriteOnly, QFile::AutoCloseHandle) && File.write(Text) == Text.size();
    };
    QVERIFY(Write("target.txt", "x"));
    QVERIFY(QFile::link(D + "target.txt", D + "link"));
    QVERIFY(QFile::link(D + "gone.txt", D + "dangling"));
    QVERIFY(Write("url.desktop", "[Desktop Entry]\nType=Link\nName=x\nURL=file:///srv/some%20place/\n"));
    QVERIFY(Write("web.desktop", "[Desktop Entry]\nType=Link\nName=x\nURL=http://127.0.0.1:8080/a\n"));
    QVERIFY(Write("app.desktop", "[Desktop Entry]\nType=Application\nName=x\nExec=\"/opt/my app/run\" --new %U\n"));
    QVERIFY(Write("onpath.desktop", "[Desktop Entry]\nType=Application\nName=x\nExec=sh -c true\n"));
    QVERIFY(Write("dir.desktop", "[Desktop Entry]\nType=Directory\nName=x\n"));
    QVERIFY(Write("broken.desktop", "not a desktop entry\n"));
    // Names that are not UTF-8, which Qt cannot name (so they are removed at the end).
    const QByteArray Raw = EncodeFileName(D);
    QCOMPARE(symlink("target-\xfe", (Raw + "link-\xff").constData()), 0);
    // There is no folder "sub", so the expected result has to come from cleaning the path as text:
    // sub/../target.txt becomes target.txt.
    QCOMPARE(symlink("sub/../target.txt", (Raw + "relative").constData()), 0);
    QVERIFY(Write(DecodeFileName("e-\xff.desktop"), "[Desktop Entry]\nType=Link\nName=x\nURL=file:///srv/x%FF\n"));
    QTest::newRow("symbolic link") << D + "link" << D + "target.txt";
    QTest::newRow("relative link, made absolute and clean") << D + "relative" << D + "target.txt";
    // The target file does not exist; its name comes from the text of the link alone and must keep
    // the byte \xfe.
    QTest::newRow("link and target not UTF-8") << DecodeFileName(Raw + "link-\xff") << DecodeFileName(Raw + "target-\xfe");
    QTest::newRow("link entry not UTF-8") << DecodeFileName(Raw + "e-\xff.desktop") << DecodeFileName("/srv/x\xff");
    QTest::newRow("dangling link names its target") << D + "dangling" << D + "gone.txt";
    QTest::newRow("link entry, local URL") << D + "url.desktop"
                                           << "/srv/some place/";
    QTest::newRow("link entry, web URL") << D + "web.desktop"
                                         << "http://127.0.0.1:8080/a";
    // The quotes keep the blank inside the program's path; the arguments --new and %U are not part
    // of the result.
    QTest::newRow("application, quoted program") << D + "app.desktop"
                                                 << "/opt/my app/run";
    QTest::newRow("application found on PATH") << D + "onpath.desktop" << QStandardPaths::findExecutable("sh");
    QTest::newRow("other entry type") << D + "dir.desktop"
                                      << "";
    QTest::newRow("unreadable entry") << D + "broken.desktop"
                                      << "";
    QTest::newRow("plain file") << D + "target.txt"
                                << "";
    QTest::newRow("missing") << D + "missing.desktop"
                             << "";
}

void tst_ShellLink::resolve()
{
    QFETCH(QString, Link);
    QTEST(ResolveShellLink(Link), "Target");
}

void tst_ShellLink::cleanupTestCase()
{
    // target-\xfe needs no removal, since it exists only as the text of a link.
    for (const char *Name : {"link-\xff", "e-\xff.desktop"})
        unlink((EncodeFileName(FDir.path()) + '/' + Name).constData());
}

QTEST_GUILESS_MAIN(tst_ShellLink)
#include "tst_ShellLink.moc"
