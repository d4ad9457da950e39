#include "folders/core/ShellLink.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class tst_ShellLink : public QObject
{
    Q_OBJECT
private slots:
    void resolve_data();
    void resolve();

private:
    QTemporaryDir FDir;
};

void tst_ShellLink::resolve_data()
{
    QTest::addColumn<QString>("Link");
    QTest::addColumn<QString>("Target");
    const QString D = FDir.path() + QLatin1Char('/');
    const auto Write = [&D](const QString &Name, const QByteArray &Text) {
        QFile File(D + Name);
        return File.open(QIODevice::WriteOnly) && File.write(Text) == Text.size();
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
    QTest::newRow("symbolic link") << D + "link" << D + "target.txt";
    QTest::newRow("dangling link names its target") << D + "dangling" << D + "gone.txt";
    QTest::newRow("link entry, local URL") << D + "url.desktop"
                                           << "/srv/some place/";
    QTest::newRow("link entry, web URL") << D + "web.desktop"
                                         << "http://127.0.0.1:8080/a";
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

QTEST_GUILESS_MAIN(tst_ShellLink)
#include "tst_ShellLink.moc"
