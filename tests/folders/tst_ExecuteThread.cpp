/*
 * Starts real scripts and programs in temporary folders and checks the returned codes, the log
 * rows and the files those programs leave behind. initTestCase must come first: it points the XDG
 * variables at a private folder with one viewer, which decides what documents can be opened.
 * Started programs run alongside the test, so the scripts write under a temporary name and rename
 * it when done, and the tests wait for the final name before they read. Tests that change PATH or
 * the current folder restore them through scope guards, because the whole process shares them.
 */
#include "LogText.h"
#include "core/FileNameCodec.h"
#include "folders/core/ExecuteThread.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Stops at the first step that fails. File is closed on return, which matters for scripts: one
// still open for writing cannot be started, as programOpenForWritingIsBusy shows.
bool WriteFile(const QString &Path, const QByteArray &Data, QFile::Permissions Permissions)
{
    QFile File(Path);
    return File.open(QIODevice::WriteOnly) && File.write(Data) == Data.size() && File.setPermissions(Permissions);
}

// A script needs the read bit as well as the execute bit, because its interpreter opens the file
// to read it.
const QFile::Permissions Executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

} // namespace

class tst_ExecuteThread : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void missingProgramIsLogged();
    void failures_data();
    void failures();
    void programOpenForWritingIsBusy();
    void errorTexts_data();
    void errorTexts();
    void argumentsNeverPassThroughAShell();
    void namesThatAreNotUtf8();
    void bareNamesRunFromPathOnly_data();
    void bareNamesRunFromPathOnly();
    void argumentListReachesTheProgramWhole();
    void terminalProgram_data();
    void terminalProgram();

  private:
    // Lives as long as the test object, so what one test leaves here is still there for the next;
    // the tests use different names or remove old results first.
    QTemporaryDir FDir;
};

void tst_ExecuteThread::initTestCase()
{
    QVERIFY(FDir.isValid());
    // No desktop data: no document has an application here, whatever the machine has installed.
    for (const char *Name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"})
        qputenv(Name, FDir.filePath("xdg").toUtf8());
    // ... except one viewer of plain text, which notes what it was given, and the system's type
    // database to tell plain text by.
    QVERIFY(QDir().mkpath(FDir.filePath("xdg/applications")));
    QVERIFY(QFile::link("/usr/share/mime", FDir.filePath("xdg/mime")));
    // The script writes its first argument without a newline, so the result can be compared with
    // the exact path. The rename keeps a half-written opened.txt from being seen.
    QVERIFY(WriteFile(FDir.filePath("viewer.sh"),
                      "#!/bin/sh\nprintf '%s' \"$1\" > \"" + FDir.filePath("opened.tmp").toUtf8() + "\" && mv \"" +
                          FDir.filePath("opened.tmp").toUtf8() + "\" \"" + FDir.filePath("opened.txt").toUtf8() +
                          "\"\n",
                      Executable));
    // The %f in the Exec line is replaced by the path of one file, which the script receives as
    // $1.
    QVERIFY(WriteFile(FDir.filePath("xdg/applications/ov-viewer.desktop"),
                      "[Desktop Entry]\nType=Application\nName=Viewer\nExec=" + FDir.filePath("viewer.sh").toUtf8() +
                          " %f\nMimeType=text/plain;\n",
                      QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(WriteFile(FDir.filePath("xdg/mimeapps.list"), "[Default Applications]\ntext/plain=ov-viewer.desktop\n",
                      QFile::ReadOwner | QFile::WriteOwner));
}

void tst_ExecuteThread::init()
{
    // QtTest calls this before each data row and cleanup after it, even when the row failed, so
    // Create and Shutdown stay paired. The _data functions run before it and cannot count on a
    // log.
    TLog::Create(false);
}

void tst_ExecuteThread::cleanup()
{
    TLog::Shutdown(FDir.filePath("log.txt"));
}

void tst_ExecuteThread::missingProgramIsLogged()
{
    TLog::Instance()->SetVerboseLevel(0);
    const QString Program = FDir.filePath("no such program");
    // The return value is 32 although the program does not exist: the failure shows up only in the
    // log, perhaps later, which is why its text is waited for below while the Executing row is
    // checked at once.
    QCOMPARE(StartShellExecute(Program, "-x", FDir.path(), 1), 32);
    QVERIFY(LogText().contains("MainForm:ShellExecute:Executing " + Program + " - -x - " + FDir.path() + " - 1"));
    // The log list shows runs of blanks as one.
    QTRY_VERIFY(LogText().contains("The specified file was not found. File name: " + Program));
    QCOMPARE(TLog::Instance()->Rows()->EntryKind(TLog::Instance()->Rows()->rowCount() - 1), int(lkError));
}

void tst_ExecuteThread::failures_data()
{
    QTest::addColumn<QString>("File");
    QTest::addColumn<QString>("Folder");
    QTest::addColumn<int>("Code");
    const QString D = FDir.path() + QLatin1Char('/');
    // The literal is split because a hex escape takes in every hex digit that follows, and the E
    // of ELF would be one. The file has the magic bytes of a program but no valid header after
    // them.
    QVERIFY(WriteFile(D + "bad-elf",
        "\x7f"
        "ELF not really",
        Executable));
    // The system reports a missing interpreter with the same error as a missing file, so this row
    // expects seFileNotFound although the script itself exists.
    QVERIFY(WriteFile(D + "no-interpreter", "#!/nonexistent/sh\n", Executable));
    // Not executable, so it is handled as a document; zero bytes keep it from passing for plain
    // text, which the viewer would open.
    QVERIFY(WriteFile(D + "data.unknownext", QByteArray(64, '\0'), QFile::ReadOwner | QFile::WriteOwner));
    QTest::newRow("missing file") << D + "missing" << QString() << int(seFileNotFound);
    QTest::newRow("missing on PATH") << "ov-no-such-command" << QString() << int(seFileNotFound);
    QTest::newRow("missing folder") << "/bin/true" << D + "missing-folder" << int(sePathNotFound);
    QTest::newRow("bad program image") << D + "bad-elf" << QString() << int(seBadFormat);
    QTest::newRow("script interpreter missing") << D + "no-interpreter" << QString() << int(seFileNotFound);
    QTest::newRow("document without application") << D + "data.unknownext" << QString() << int(seNoAssociation);
    // Getting seBadFormat rather than seFileNotFound proves that the relative path was resolved
    // against the given folder.
    QTest::newRow("relative path in folder") << "./bad-elf" << D << int(seBadFormat);
    QTest::newRow("program") << "true" << D << int(seSuccess);
}

void tst_ExecuteThread::failures()
{
    QFETCH(QString, File);
    QFETCH(QString, Folder);
    QTEST(ShellOpen(File, QString(), Folder), "Code");
}

void tst_ExecuteThread::programOpenForWritingIsBusy()
{
    const QString Busy = FDir.filePath("busy");
    // The copy keeps the permissions of the source, so it can be executed.
    QVERIFY(QFile::copy("/bin/true", Busy));
    QFile Writer(Busy);
    // Linux refuses to execute a file that is open for writing. Writer therefore has to stay open
    // until ShellOpen has returned; it closes at the end of the function.
    QVERIFY(Writer.open(QIODevice::ReadWrite));
    QCOMPARE(ShellOpen(Busy, QString(), QString()), seSharingViolation);
}

void tst_ExecuteThread::errorTexts_data()
{
    QTest::addColumn<int>("Code");
    QTest::addColumn<QString>("File");
    QTest::addColumn<QString>("Text");
    // The text itself has two blanks before the file name part; the tests that read the log look
    // for one, since the log joins them.
    QTest::newRow("not found") << int(seFileNotFound) << "/a b"
                               << "The specified file was not found.  File name: /a b";
    QTest::newRow("no application")
        << int(seNoAssociation) << "x"
        << "There is no application associated with the given filename extension.  File name: x";
    // System errors are passed as negated errno values: EIO is 5, so -5 goes in and the text shows
    // 5.
    QTest::newRow("system error number") << -EIO << "x"
                                         << "Error running file! Error number: 5  File name: x";
    QTest::newRow("placeholder in name stays")
        << 8 << "%s%d"
        << "There was not enough memory to complete the operation.  File name: %s%d";
}

void tst_ExecuteThread::errorTexts()
{
    QFETCH(int, Code);
    QFETCH(QString, File);
    QTEST(ShellExecuteErrorText(Code, File), "Text");
}

void tst_ExecuteThread::argumentsNeverPassThroughAShell()
{
    const QString Folder = FDir.filePath("run here");
    QVERIFY(QDir().mkpath(Folder));
    const QString Script = Folder + "/args.sh";
    // Each argument is printed on a line of its own, so splitting the output at newlines gives
    // back the list. The relative name args.txt also shows that the script ran in Folder.
    QVERIFY(WriteFile(Script, "#!/bin/sh\nprintf '%s\\n' \"$@\" > args.tmp && mv args.tmp args.txt\n", Executable));
    const QString Quoted = QuoteArgument("say \"hi\" there");
    // The parameters are one string, split at blanks except inside the quoting of QuoteArgument.
    // That makes seven arguments, with $(touch and pwned2) as two separate ones.
    QCOMPARE(StartShellExecute(Script, Quoted + " ;touch pwned $(touch pwned2) `touch pwned3`", Folder, 5), 32);
    QTRY_VERIFY(QFile::exists(Folder + "/args.txt"));
    QFile Out(Folder + "/args.txt");
    QVERIFY(Out.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(Out.readAll()).split('\n', Qt::SkipEmptyParts),
        QStringList({"say \"hi\" there", ";touch", "pwned", "$(touch", "pwned2)", "`touch", "pwned3`"}));
    // A shell would have run the touch commands and left files with these names in the working
    // folder.
    QVERIFY(QDir(Folder).entryList({"pwned*"}).isEmpty());
}

// A program whose folder and name are not UTF-8 starts from exactly that file and folder, and
// gets its arguments' bytes.
void tst_ExecuteThread::namesThatAreNotUtf8()
{
    // The bytes ff, fe and fd never occur in valid UTF-8. The test keeps the names as raw bytes
    // and uses POSIX calls, so its own files do not depend on the conversion being tested.
    const QByteArray Folder = QFile::encodeName(FDir.path()) + "/run-\xff";
    const QByteArray Script = Folder + "/args-\xfe.sh";
    const QByteArray Out = Folder + "/out.txt";
    QCOMPARE(mkdir(Folder.constData(), 0700), 0);
    // The files go first because rmdir removes only an empty folder.
    const auto Remove = qScopeGuard([&] {
        unlink(Out.constData());
        unlink(Script.constData());
        rmdir(Folder.constData());
    });
    const QByteArray Text = "#!/bin/sh\n{ pwd; printf '%s\\n' \"$0\" \"$1\"; } > out.tmp && mv out.tmp out.txt\n";
    const int Fd = open(Script.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700);
    QVERIFY(Fd >= 0);
    QCOMPARE(write(Fd, Text.constData(), size_t(Text.size())), ssize_t(Text.size()));
    // Has to come before the start: with the descriptor still open for writing, the script would
    // be busy.
    close(Fd);
    QCOMPARE(ShellOpen(DecodeFileName(Script), QuoteArgument(DecodeFileName("x-\xfd")), DecodeFileName(Folder)),
        int(seSuccess));
    QTRY_VERIFY(access(Out.constData(), F_OK) == 0);
    QFile Result;
    const int OutFd = open(Out.constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(OutFd >= 0 && Result.open(OutFd, QIODevice::ReadOnly, QFile::AutoCloseHandle));
    // The three lines are the working folder, the path the script was started by and its argument,
    // compared byte for byte.
    QCOMPARE(Result.readAll(), Folder + "\n" + Script + "\nx-\xfd\n");
}

void tst_ExecuteThread::bareNamesRunFromPathOnly_data()
{
    QTest::addColumn<QString>("File");
    QTest::addColumn<bool>("InWorkingFolder"); // no folder given: the process's own
    QTest::addColumn<QByteArray>("PathStart");
    QTest::addColumn<int>("Code");
    // The word written by the script that ran: real for the one in Bin, planted for the one in
    // Downloaded. Empty means that no script may have run.
    QTest::addColumn<QByteArray>("Ran");
    QTest::addColumn<QString>("Opened");
    QTest::newRow("planted program named like one on PATH")
        << "ov-tool" << false << QByteArray() << int(seSuccess) << QByteArray("real") << QString();
    QTest::newRow("planted program on no PATH")
        << "ov-local" << false << QByteArray() << int(seFileNotFound) << QByteArray() << QString();
    // With the Bin folder appended, PATH begins with an empty entry and a dot, both of which
    // traditionally mean the current folder. The planted program lies there and must still not be
    // found.
    QTest::newRow("empty PATH entry is not the working folder")
        << "ov-local" << true << QByteArray(":.:") << int(seFileNotFound) << QByteArray() << QString();
    QTest::newRow("a path with a slash is the user's choice")
        << "./ov-local" << false << QByteArray() << int(seSuccess) << QByteArray("planted") << QString();
    QTest::newRow("document in the folder opens by its name")
        << "notes.txt" << false << QByteArray() << int(seSuccess) << QByteArray() << "notes.txt";
}

// A downloaded folder holds programs named like real commands; run by their bare names with
// that folder as the working folder, only PATH's programs start.
void tst_ExecuteThread::bareNamesRunFromPathOnly()
{
    QFETCH(QString, File);
    QFETCH(bool, InWorkingFolder);
    QFETCH(QByteArray, PathStart);
    QTemporaryDir Bin, Downloaded;
    QVERIFY(Bin.isValid() && Downloaded.isValid());
    // The result goes to the working folder, so ran.txt appears in Downloaded even when the script
    // from Bin runs.
    const QByteArray Marker = "#!/bin/sh\necho %1 > ran.tmp && mv ran.tmp ran.txt\n";
    QVERIFY(WriteFile(Bin.filePath("ov-tool"), QByteArray(Marker).replace("%1", "real"), Executable));
    for (const char *Planted : {"ov-tool", "ov-local"})
        QVERIFY(WriteFile(Downloaded.filePath(Planted), QByteArray(Marker).replace("%1", "planted"), Executable));
    QVERIFY(WriteFile(Downloaded.filePath("notes.txt"), "plain words\n", QFile::ReadOwner | QFile::WriteOwner));
    // This file outlives a row, and an old one would satisfy the wait below at once.
    QFile::remove(FDir.filePath("opened.txt"));
    const QByteArray OldPath = qgetenv("PATH");
    const QString OldFolder = QDir::currentPath();
    // Declared after the two temporary folders, so it runs before they are deleted, and the
    // process has left Downloaded by then. It also runs when a failed check returns early.
    const auto Restore = qScopeGuard([&] {
        qputenv("PATH", OldPath);
        QDir::setCurrent(OldFolder);
    });
    qputenv("PATH", PathStart + QFile::encodeName(Bin.path()) + ':' + OldPath);
    if (InWorkingFolder)
        QVERIFY(QDir::setCurrent(Downloaded.path()));

    QTEST(ShellOpen(File, QString(), InWorkingFolder ? QString() : Downloaded.path()), "Code");
    QFETCH(QByteArray, Ran);
    QFETCH(QString, Opened);
    if (!Ran.isEmpty()) {
        QTRY_VERIFY(QFile::exists(Downloaded.filePath("ran.txt")));
        QFile Result(Downloaded.filePath("ran.txt"));
        QVERIFY(Result.open(QIODevice::ReadOnly));
        QCOMPARE(Result.readAll().trimmed(), Ran);
    } else {
        QVERIFY(!QFile::exists(Downloaded.filePath("ran.txt")));
    }
    if (!Opened.isEmpty()) {
        QTRY_VERIFY(QFile::exists(FDir.filePath("opened.txt")));
        QFile Result(FDir.filePath("opened.txt"));
        QVERIFY(Result.open(QIODevice::ReadOnly));
        // The row gives a bare name, but the viewer must receive the full path.
        QCOMPARE(QString::fromUtf8(Result.readAll()), Downloaded.filePath(Opened));
    }
}

// Started from its argument list, a program gets each argument as it is (blanks, shell syntax,
// bytes that are not UTF-8) and the folder as its working folder; a missing one is logged.
void tst_ExecuteThread::argumentListReachesTheProgramWhole()
{
    QTemporaryDir Bin;
    const QString Folder = FDir.filePath("work here");
    QVERIFY(Bin.isValid() && QDir().mkpath(Folder));
    QVERIFY(WriteFile(Bin.filePath("ov-record"),
                      "#!/bin/sh\n{ pwd; printf '%s\\n' \"$@\"; } > recorded.tmp && mv recorded.tmp recorded.txt\n",
                      Executable));
    const QByteArray OldPath = qgetenv("PATH");
    const auto Restore = qScopeGuard([&] { qputenv("PATH", OldPath); });
    // The old PATH stays behind the new entry because the script itself needs mv from it.
    qputenv("PATH", QFile::encodeName(Bin.path()) + ':' + OldPath);
    const QStringList Arguments{"two words", "$(touch pwned)", ";", DecodeFileName("x-\xfd")};
    (new TExecuteThread(QStringLiteral("ov-record"), Arguments, Folder))->Start();
    QTRY_VERIFY(QFile::exists(Folder + "/recorded.txt"));
    QFile Out(Folder + "/recorded.txt");
    QVERIFY(Out.open(QIODevice::ReadOnly));
    // Every list element comes back as one line, blanks included, after the line with the working
    // folder.
    QCOMPARE(Out.readAll(), QFile::encodeName(Folder) + "\ntwo words\n$(touch pwned)\n;\nx-\xfd\n");
    QVERIFY(QDir(Folder).entryList({"pwned*"}).isEmpty());

    TLog::Instance()->SetVerboseLevel(0);
    (new TExecuteThread(QStringLiteral("ov-no-such-program"), QStringList{}, Folder))->Start();
    QTRY_VERIFY(LogText().contains("The specified file was not found. File name: ov-no-such-program"));
}

void tst_ExecuteThread::terminalProgram_data()
{
    QTest::addColumn<QStringList>("Installed");
    QTest::addColumn<QString>("Found");
    // The order of Installed has no influence: xterm is listed first in this row and the next, and
    // is chosen in neither.
    QTest::newRow("the desktop's choice first") << QStringList{"xterm", "x-terminal-emulator"} << "x-terminal-emulator";
    QTest::newRow("else the first common one") << QStringList{"xterm", "konsole"} << "konsole";
    QTest::newRow("none installed") << QStringList{} << QString();
    // A leading dash is a mark for the test below, which drops it from the name and writes the
    // file without the execute bit.
    QTest::newRow("not executable is not installed") << QStringList{"-xterm"} << QString();
}

void tst_ExecuteThread::terminalProgram()
{
    QFETCH(QStringList, Installed);
    QFETCH(QString, Found);
    QTemporaryDir Bin;
    for (const QString &Name : Installed)
        QVERIFY(Name.startsWith('-') ? WriteFile(Bin.filePath(Name.mid(1)), "#!/bin/sh\n", QFile::ReadOwner)
                                     : WriteFile(Bin.filePath(Name), "#!/bin/sh\n", Executable));
    const QByteArray OldPath = qgetenv("PATH");
    const auto Restore = qScopeGuard([&] { qputenv("PATH", OldPath); });
    qputenv("PATH", QFile::encodeName(Bin.path())); // this folder only: the machine's terminals do not count
    // The empty case is kept apart because filePath with an empty name would give the folder
    // itself.
    QCOMPARE(TerminalProgram(), Found.isEmpty() ? QString() : Bin.filePath(Found));
}

// Provides an application object without a display, so the waits can process events.
QTEST_GUILESS_MAIN(tst_ExecuteThread)
#include "tst_ExecuteThread.moc"
