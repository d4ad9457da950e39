#include "platform/ProgramFolders.h"
#include "core/TempName.h"
#include "platform/TempJournal.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Set for the child run: the data folder it journals in, and the paths it records and never
// forgets, as a process that was killed leaves them.
constexpr char ChildFolder[] = "OV_JOURNAL_CHILD_FOLDER";
constexpr char ChildPaths[] = "OV_JOURNAL_CHILD_PATHS"; // hex, separated by ","

void UseDataFolder(const QString &Folder)
{
    TProgramFolders F;
    F.LogsFolder = Folder + "/Logs/";
    SetProgramFolders(F);
}

bool Touch(const QByteArray &Path)
{
    const int Fd = open(Path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    return Fd >= 0 && close(Fd) == 0;
}

bool Exists(const QByteArray &Path)
{
    struct stat St {};
    return lstat(Path.constData(), &St) == 0;
}

} // namespace

class tst_TempJournal : public QObject
{
    Q_OBJECT
  private slots:
    void initTestCase();
    void tempNames();
    void cleanUpRemovesExactlyTheListedFiles();
    void liveProcessesKeepTheirFiles();
};

void tst_TempJournal::initTestCase()
{
    if (!qEnvironmentVariableIsSet(ChildFolder))
        return;
    UseDataFolder(qEnvironmentVariable(ChildFolder));
    for (const QByteArray &Hex : qgetenv(ChildPaths).split(','))
        TTempJournal::Record(QByteArray::fromHex(Hex));
    TTempJournal::Record("/never/forgotten/twice/.ovtmp-aaaaaaaaaa");
    TTempJournal::Forget("/never/forgotten/twice/.ovtmp-aaaaaaaaaa");
    _exit(0); // as a kill would: nothing is forgotten, nothing cleaned up
}

void tst_TempJournal::tempNames()
{
    const QByteArray A = NewTempName(), B = NewTempName();
    QVERIFY(A.startsWith(".ovtmp-"));
    QCOMPARE(A.size(), 17);
    QVERIFY(A != B);
    QVERIFY(IsTempName(A));
    QVERIFY(!IsTempName(".ovtmp-"));
    QVERIFY(!IsTempName("ovtmp-aaaaaaaaaa"));
}

// A child records files and ends without forgetting them. The clean-up of a later start removes
// exactly those (names with a line break and bytes that are not UTF-8 included), leaves a file
// of the same prefix that no journal lists, a listed name without the prefix (a damaged journal
// never removes a user's file), and then removes the journal.
void tst_TempJournal::cleanUpRemovesExactlyTheListedFiles()
{
    QTemporaryDir Dir;
    QVERIFY(Dir.isValid());
    const QByteArray Root = QFile::encodeName(Dir.path());
    const QByteArray Odd = Root + "/.ovtmp-\n\xff\xfe"
                                  "abcdef";
    const QByteArray Plain = Root + "/.ovtmp-0123456789";
    const QByteArray Decoy = Root + "/.ovtmp-decoy00000";
    const QByteArray UserFile = Root + "/notes.txt";
    for (const QByteArray &Path : {Odd, Plain, Decoy, UserFile})
        QVERIFY(Touch(Path));

    QProcess Child;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(ChildFolder, Dir.path() + "/data");
    Environment.insert(ChildPaths, QString::fromLatin1(Odd.toHex() + ',' + Plain.toHex() + ',' + UserFile.toHex()));
    Child.setProcessEnvironment(Environment);
    Child.start(QCoreApplication::applicationFilePath(), {"tempNames"});
    QVERIFY(Child.waitForFinished(30000));
    QCOMPARE(Child.exitCode(), 0);
    const QDir Journals(Dir.path() + "/data/TempJournals");
    QCOMPARE(Journals.entryList(QDir::Files).size(), 1);

    UseDataFolder(Dir.path() + "/data");
    QList<QByteArray> Removed = TTempJournal::CleanUpAfterEndedProcesses();
    std::sort(Removed.begin(), Removed.end());
    QList<QByteArray> Expected{Odd, Plain};
    std::sort(Expected.begin(), Expected.end());
    QCOMPARE(Removed, Expected);
    QVERIFY(!Exists(Odd) && !Exists(Plain));
    QVERIFY(Exists(Decoy));
    QVERIFY(Exists(UserFile));
    QCOMPARE(Journals.entryList(QDir::Files), QStringList());
}

// This process's own journal (and so any running instance's) is left with its files.
void tst_TempJournal::liveProcessesKeepTheirFiles()
{
    QTemporaryDir Dir;
    QVERIFY(Dir.isValid());
    UseDataFolder(Dir.path() + "/data");
    const QByteArray Mine = QFile::encodeName(Dir.path()) + "/.ovtmp-live000000";
    QVERIFY(TTempJournal::Record(Mine));
    QVERIFY(Touch(Mine));
    QCOMPARE(TTempJournal::CleanUpAfterEndedProcesses(), QList<QByteArray>());
    QVERIFY(Exists(Mine));
    TTempJournal::Forget(Mine);
}

QTEST_GUILESS_MAIN(tst_TempJournal)
#include "tst_TempJournal.moc"
