/*
 * Tests how the program's folders are chosen and how a process gets its own temporary folder. The
 * choice follows environment variables and a Config folder beside the program, so folderChoice
 * changes these step by step, and a result rests on the state left by the steps before it. The two
 * temporary-folder tests work on the real folder of the running process and on the parent it
 * shares with other instances.
 */
#include "platform/ProgramFolders.h"
#include "platform/TempFolder.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

class tst_ProgramFolders : public QObject
{
    Q_OBJECT
private slots:
    void backslashHelpers_data();
    void backslashHelpers();
    void folderChoice();
    void tempFolderIsPrivate();
    void staleInstancesFound();
};

void tst_ProgramFolders::backslashHelpers_data()
{
    QTest::addColumn<QString>("Path");
    QTest::addColumn<QString>("Included");
    QTest::addColumn<QString>("Excluded");
    // The root keeps its single slash in both directions; without it no path would be left.
    QTest::newRow("root") << "/" << "/" << "/";
    QTest::newRow("empty stays empty") << "" << "" << "";
    QTest::newRow("plain") << "/a/b" << "/a/b/" << "/a/b";
    QTest::newRow("trailing") << "/a/b/" << "/a/b/" << "/a/b";
}

void tst_ProgramFolders::backslashHelpers()
{
    QFETCH(QString, Path);
    QTEST(IncludeBackslash(Path), "Included");
    QTEST(ExcludeBackslash(Path), "Excluded");
}

void tst_ProgramFolders::folderChoice()
{
    QTemporaryDir Home, Program;
    qputenv("ORVANEL_HOME", Home.path().toUtf8());
    TProgramFolders F = ResolveProgramFolders(Program.path(), "/usr/share/orvanel");
    QCOMPARE(F.ApplicationFolder, Home.path() + "/");
    QCOMPARE(F.ConfigFolder, Home.path() + "/Config/");
    QCOMPARE(F.LogsFolder, Home.path() + "/Logs/");
    QCOMPARE(F.LanguagesFolder, Home.path() + "/Languages/");

    // Unset before the Config folder is made, so that the folder beside the program decides the
    // next result.
    qunsetenv("ORVANEL_HOME");
    QVERIFY(QDir(Program.path()).mkdir("Config")); // a portable install
    F = ResolveProgramFolders(Program.path(), "/usr/share/orvanel");
    QCOMPARE(F.ConfigFolder, Program.path() + "/Config/");

    QVERIFY(QDir(Program.path()).rmdir("Config")); // an installed program: XDG folders
    qputenv("XDG_CONFIG_HOME", (Home.path() + "/cfg").toUtf8());
    F = ResolveProgramFolders(Program.path(), "/usr/share/orvanel");
    QCOMPARE(F.ConfigFolder, Home.path() + "/cfg/orvanel/");
    QCOMPARE(F.LanguagesFolders.first(), QString("/usr/share/orvanel/Languages/"));
    QCOMPARE(F.HelpFolder, QString("/usr/share/orvanel/Help/"));
    qunsetenv("XDG_CONFIG_HOME");
}

void tst_ProgramFolders::tempFolderIsPrivate()
{
    const QString Folder = GetTempFolder();
    QVERIFY(!Folder.isEmpty());
    QVERIFY(Folder.endsWith('/'));
    struct stat St {};
    // The slash has to go first: QFileInfo::path() turns "/t/5-1/" into "/t/5-1", but "/t/5-1"
    // into the parent "/t".
    const QString Shared = QFileInfo(ExcludeBackslash(Folder)).path();
    // lstat does not follow a symbolic link, so a link in place of the shared folder would be
    // judged by its own mode and owner.
    QCOMPARE(lstat(QFile::encodeName(Shared).constData(), &St), 0);
    QCOMPARE(St.st_mode & 0777, 0700u);
    QCOMPARE(St.st_uid, getuid());
    QVERIFY(Folder.contains(QString::number(getpid()) + "-"));
}

void tst_ProgramFolders::staleInstancesFound()
{
    const QString Shared = QFileInfo(ExcludeBackslash(GetTempFolder())).path() + "/";
    // A dead instance (no such pid); this instance's folder is no stale one.
    const QString Stale = Shared + "999999999-1";
    QVERIFY(QDir().mkpath(Stale + "/Previews"));
    // The whole list is compared, so the folder of the running process must be absent and the
    // stale path must come back without a trailing slash.
    QCOMPARE(StaleTempFolders(), QStringList({Stale}));
}

QTEST_GUILESS_MAIN(tst_ProgramFolders)
#include "tst_ProgramFolders.moc"
