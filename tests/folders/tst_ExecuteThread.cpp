/*
 * Starts real programs and scripts from a temporary folder and checks the result codes, the log
 * rows, the error texts and the exact arguments and folder that reach the started process. A
 * started script runs on its own, so the tests poll for the file it writes before they read its
 * output. The log is created before and shut down after each test function or data row, while the
 * temporary folder is shared by the whole run.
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

// True only if opening, writing all bytes and setting the permissions succeed, in that order. The
// file is closed on return, which matters for scripts: Linux refuses to execute a file that is
// still open for writing.
bool WriteFile(const QString &Path, const QByteArray &Data, QFile::Permissions Permissions)
{
    QFile File(Path);
    return File.open(QIODevice::WriteOnly) && File.write(Data) == Data.size() && File.setPermissions(Permissions);
}

// A script needs the read bit as well as the execute bit, because its interpreter opens it as a
// file.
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

private:
    QTemporaryDir FDir;
};

void tst_ExecuteThread::initTestCase()
{
    // A failure in initTestCase() keeps the test functions from running, so they can rely on the
    // folder.
    QVERIFY(FDir.isValid());
    // No desktop data: no document has an application here, whatever the machine has installed.
    for (const char *Name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"})
        qputenv(Name, FDir.filePath("xdg").toUtf8());
}

// Qt Test calls this before each data row too, but after the _data function, so a _data function
// must not use the log.
void tst_ExecuteThread::init()
{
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
    // 32 comes back even though the program does not exist; the failure shows up later as a log
    // row, which is why the error text below is polled for.
    QCOMPARE(StartShellExecute(Program, "-x", FDir.path(), 1), 32);
    QVERIFY(LogText().contains("MainForm:ShellExecute:Executing " + Program + " - -x - " + FDir.path() + " - 1"));
    // The log list shows runs of blanks as one.
    QTRY_VERIFY(LogText().contains("The specified file was not found. File name: " + Program));
    // The error has to be the newest row, hence the index of the last one.
    QCOMPARE(TLog::Instance()->Rows()->EntryKind(TLog::Instance()->Rows()->rowCount() - 1), int(lkError));
}

void tst_ExecuteThread::failures_data()
{
    QTest::addColumn<QString>("File");
    QTest::addColumn<QString>("Folder");
    QTest::addColumn<int>("Code");
    const QString D = FDir.path() + QLatin1Char('/');
    // Starts with the ELF magic bytes but has no usable header behind them. The literal is split
    // because E is a hex digit and would otherwise be read as part of the \x7f escape.
    QVERIFY(WriteFile(D + "bad-elf",
        "\x7f"
        "ELF not really",
        Executable));
    // The script itself exists and is executable; only its interpreter is missing, which the
    // system reports in the same way as a missing file.
    QVERIFY(WriteFile(D + "no-interpreter", "#!/nonexistent/sh\n", Executable));
    // Without an execute bit this counts as a document to be opened, not as a program.
    QVERIFY(WriteFile(D + "data.unknownext", QByteArray(64, '\0'), QFile::ReadOwner | QFile::WriteOwner));
    QTest::newRow("missing file") << D + "missing" << QString() << int(seFileNotFound);
    QTest::newRow("missing on PATH") << "ov-no-such-command" << QString() << int(seFileNotFound);
    // The program exists, so the error can only come from the folder.
    QTest::newRow("missing folder") << "/bin/true" << D + "missing-folder" << int(sePathNotFound);
    QTest::newRow("bad program image") << D + "bad-elf" << QString() << int(seBadFormat);
    QTest::newRow("script interpreter missing") << D + "no-interpreter" << QString() << int(seFileNotFound);
    QTest::newRow("document without application") << D + "data.unknownext" << QString() << int(seNoAssociation);
    // A bare name is also found in the given folder: the file there is reached and rejected for
    // its content. The next row has no such file in the folder, so the name is found on PATH.
    QTest::newRow("relative name in folder") << "bad-elf" << D << int(seBadFormat);
    QTest::newRow("program") << "true" << D << int(seSuccess);
}

void tst_ExecuteThread::failures()
{
    QFETCH(QString, File);
    QFETCH(QString, Folder);
    // QTEST fetches the expected value from the Code column itself.
    QTEST(ShellOpen(File, QString(), Folder), "Code");
}

void tst_ExecuteThread::programOpenForWritingIsBusy()
{
    const QString Busy = FDir.filePath("busy");
    QVERIFY(QFile::copy("/bin/true", Busy));
    QFile Writer(Busy);
    // ReadWrite keeps the copied program intact, where WriteOnly would truncate it. Writer must
    // stay open until ShellOpen has returned, since the open write handle is what makes the start
    // fail.
    QVERIFY(Writer.open(QIODevice::ReadWrite));
    QCOMPARE(ShellOpen(Busy, QString(), QString()), seSharingViolation);
}

void tst_ExecuteThread::errorTexts_data()
{
    QTest::addColumn<int>("Code");
    QTest::addColumn<QString>("File");
    QTest::addColumn<QString>("Text");
    QTest::newRow("not found") << int(seFileNotFound) << "/a b"
                               << "The specified file was not found.  File name: /a b";
    QTest::newRow("no application")
        << int(seNoAssociation) << "x"
        << "There is no application associated with the given filename extension.  File name: x";
    // A negative code carries a system error number: -EIO becomes 5 in the text.
    QTest::newRow("system error number") << -EIO << "x"
                                         << "Error running file! Error number: 5  File name: x";
    // The file name must be inserted as it is and never be taken for a format string.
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
    // Prints one argument per line. The output gets its final name only once it is complete, so a
    // test that sees args.txt can read it at once.
    QVERIFY(WriteFile(Script, "#!/bin/sh\nprintf '%s\\n' \"$@\" > args.tmp && mv args.tmp args.txt\n", Executable));
    const QString Quoted = QuoteArgument("say \"hi\" there");
    // The quoted part stays one argument with its blanks and quotes; the rest is split at blanks
    // only, which gives seven arguments in all.
    QCOMPARE(StartShellExecute(Script, Quoted + " ;touch pwned $(touch pwned2) `touch pwned3`", Folder, 5), 32);
    QTRY_VERIFY(QFile::exists(Folder + "/args.txt"));
    QFile Out(Folder + "/args.txt");
    QVERIFY(Out.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(Out.readAll()).split('\n', Qt::SkipEmptyParts),
        QStringList({"say \"hi\" there", ";touch", "pwned", "$(touch", "pwned2)", "`touch", "pwned3`"}));
    // A shell would have run the touch commands in this folder and left such files behind.
    QVERIFY(QDir(Folder).entryList({"pwned*"}).isEmpty());
}

// A program whose folder and name are not UTF-8 starts from exactly that file and folder, and
// gets its arguments' bytes.
void tst_ExecuteThread::namesThatAreNotUtf8()
{
    // The bytes FF, FE and FD never occur in valid UTF-8, so a plain conversion to QString and
    // back would lose them.
    const QByteArray Folder = QFile::encodeName(FDir.path()) + "/run-\xff";
    const QByteArray Script = Folder + "/args-\xfe.sh";
    const QByteArray Out = Folder + "/out.txt";
    QCOMPARE(mkdir(Folder.constData(), 0700), 0);
    // Cleans up by raw bytes, also when a check below returns early. The files go first because
    // rmdir only removes an empty folder.
    const auto Remove = qScopeGuard([&] {
        unlink(Out.constData());
        unlink(Script.constData());
        rmdir(Folder.constData());
    });
    // Reports the working folder, the script's own path and its first argument, one per line.
    const QByteArray Text = "#!/bin/sh\n{ pwd; printf '%s\\n' \"$0\" \"$1\"; } > out.tmp && mv out.tmp out.txt\n";
    const int Fd = open(Script.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700);
    QVERIFY(Fd >= 0);
    QCOMPARE(write(Fd, Text.constData(), size_t(Text.size())), ssize_t(Text.size()));
    // Must come before the start, or the script would count as busy.
    close(Fd);
    // DecodeFileName gives each name a QString form that has to turn back into the same bytes on
    // the way to the new process.
    QCOMPARE(ShellOpen(DecodeFileName(Script), QuoteArgument(DecodeFileName("x-\xfd")), DecodeFileName(Folder)),
        int(seSuccess));
    QTRY_VERIFY(access(Out.constData(), F_OK) == 0);
    QFile Result;
    const int OutFd = open(Out.constData(), O_RDONLY | O_CLOEXEC);
    // Opened through a descriptor, so the raw name need not pass through QFile; AutoCloseHandle
    // makes Result close it.
    QVERIFY(OutFd >= 0 && Result.open(OutFd, QIODevice::ReadOnly, QFile::AutoCloseHandle));
    QCOMPARE(Result.readAll(), Folder + "\n" + Script + "\nx-\xfd\n");
}

QTEST_GUILESS_MAIN(tst_ExecuteThread)
#include "tst_ExecuteThread.moc"
