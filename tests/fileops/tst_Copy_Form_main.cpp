#include "../ModalDialog.h"
#include "../TestFiles.h"
#include "app/core/Configuration.h"
#include "base/Log.h"
#include "browser/core/FileList.h"
#include "fileops/ui/Copy_Form_main.h"

#include <QCheckBox>
#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>
#include <algorithm>

namespace {

// A source folder "tree" of Count files in two levels, each 4 KiB of its own byte.
QString MakeTree(const QTemporaryDir &Dir, int Count)
{
    const QString Tree = Dir.path() + QStringLiteral("/src/tree");
    for (int I = 0; I < Count; ++I)
        WriteFile(Tree + QStringLiteral("/sub%1/f%2").arg(I % 3).arg(I), QByteArray(4096, char('a' + I % 26)));
    return Tree;
}

QTreeWidget *LogOf(TCopy_Form *Form)
{
    return Form->findChild<QTreeWidget *>(QStringLiteral("LogListView"));
}

QStringList LogTexts(TCopy_Form *Form)
{
    QStringList Out;
    for (int Row = 0; Row < LogOf(Form)->topLevelItemCount(); ++Row)
        Out << LogOf(Form)->topLevelItem(Row)->text(1);
    return Out;
}

QPushButton *Button(TCopy_Form *Form, const char *Name)
{
    return Form->findChild<QPushButton *>(QString::fromLatin1(Name));
}

// A shown window with a reload list watching the target folder; the close-when-done box as
// given.
struct TFixture {
    QTemporaryDir Dir;
    QString Target;
    TFileList List{1};
    QPointer<TCopy_Form> Form;
    TFixture(bool CloseWhenDone)
    {
        ProgramSettings() = TConfiguration();
        ProgramSettings().CloseDialogAfterDone = CloseWhenDone;
        Target = Dir.path() + QStringLiteral("/dst/");
        QDir().mkpath(Target);
        QSignalSpy Loaded(&List, &TFileList::FolderLoadDone);
        List.SetCurrentFolder(Target);
        Loaded.wait(5000);
        Form = new TCopy_Form;
        Form->show();
    }
    ~TFixture()
    {
        if (Form) {
            // Ends a job a failed test left running, then the window.
            if (TFileCopyThread *Job = Form->Job()) {
                Job->SetPaused(false);
                QPointer<TWorkerThread> Running(Job);
                Form->CancelCloseClick();
                QTRY_VERIFY_WITH_TIMEOUT(!Running, 10000);
            }
            delete Form;
        }
    }
    bool WaitForEnd()
    {
        return QTest::qWaitFor([this] { return !Form || !Form->JobRunning(); }, 20000);
    }
    // Copies a clashing file and then Tree, pressing Pause while the worker waits for the
    // overwrite answer: the worker then parks before the tree however fast it runs.
    void StartCopyPaused(const QString &Tree, TFileList *Reload)
    {
        const QString Clash = Dir.path() + QStringLiteral("/src/a.txt");
        WriteFile(Clash, "new");
        WriteFile(Target + QStringLiteral("a.txt"), "old");
        WhenModal([this](QDialog *Dialog) {
            Form->PauseResumeClick();
            Dialog->findChild<QPushButton *>(QStringLiteral("Continue_Button"))->click();
        });
        Form->StartCopy({Clash, Tree}, Target, Reload);
    }
};

} // namespace

class tst_Copy_Form_main : public QObject
{
    Q_OBJECT
  private slots:
    void initTestCase() { TLog::Create(false); }
    void copyRunsToTheEnd();
    void moveAndDelete_data();
    void moveAndDelete();
    void deleteAsks_data();
    void deleteAsks();
    void overwriteAsks_data();
    void overwriteAsks();
    void pauseAndResume();
    void cancelReloadsOnlyAfterTheWorker();
    void closeWhenDone();
    void errorsReachTheLogAndKeepTheWindow();
    void finalFiguresAreWhole_data();
    void finalFiguresAreWhole();
    void closeForExit_data();
    void closeForExit();
    void exitEndsQuestionsUnchanged_data();
    void exitEndsQuestionsUnchanged();
};

// A real copy shown to its end: every file on disk, the table's final state, the log's steps,
// and the one list given reloaded once.
void tst_Copy_Form_main::copyRunsToTheEnd()
{
    TFixture F(false);
    QDir().mkpath(F.Dir.path() + QStringLiteral("/dst/unrelated"));
    const QString Tree = MakeTree(F.Dir, 30);
    QSignalSpy Reloaded(&F.List, &TFileList::FolderLoadDone);
    F.Form->StartCopy({Tree}, F.Target, &F.List);
    QVERIFY(F.WaitForEnd());
    for (int I = 0; I < 30; ++I)
        QCOMPARE(ReadFile(F.Target + QStringLiteral("tree/sub%1/f%2").arg(I % 3).arg(I)),
                 QByteArray(4096, char('a' + I % 26)));
    QVERIFY(QFileInfo::exists(Tree)); // a copy keeps its sources
    QTRY_COMPARE(F.Form->StatusValue(0), QStringLiteral("Done"));
    QCOMPARE(F.Form->StatusValue(5), QStringLiteral("30 / 30"));
    QVERIFY(F.Form->StatusValue(3).startsWith(F.Target + QStringLiteral("tree/sub"))); // the last file's folder
    const QStringList Log = LogTexts(F.Form);
    QVERIFY2(Log.contains(QStringLiteral("Starting copy process")), qPrintable(Log.join('|')));
    QVERIFY(Log.contains(QStringLiteral("Copy progress done")));
    QCOMPARE(F.Form->findChild<QProgressBar *>(QStringLiteral("TotalProgress_Bar"))->value(), 100);
    QCOMPARE(Button(F.Form, "CancelClose_Button")->text(), QStringLiteral("Close"));
    QVERIFY(!Button(F.Form, "PauseResume_Button")->isEnabled());
    QTRY_COMPARE(Reloaded.size(), 1);
    QCOMPARE(F.List.Model()->rowCount(), 2); // "unrelated" and the new "tree"
    // Ended without the countdown: the close box does nothing, the Close button closes.
    QVERIFY(!F.Form->close());
    QTest::mouseClick(Button(F.Form, "CancelClose_Button"), Qt::LeftButton);
    QTRY_VERIFY(!F.Form);
}

void tst_Copy_Form_main::moveAndDelete_data()
{
    QTest::addColumn<bool>("Move");
    QTest::newRow("move") << true;
    QTest::newRow("forced delete") << false;
}

void tst_Copy_Form_main::moveAndDelete()
{
    QFETCH(bool, Move);
    TFixture F(false);
    const QString Tree = MakeTree(F.Dir, 6);
    if (Move)
        F.Form->StartMove({Tree}, F.Target);
    else
        F.Form->StartDelete({Tree}, false); // no question, whatever the setting says
    QVERIFY(F.WaitForEnd());
    QVERIFY(!QFileInfo::exists(Tree));
    QCOMPARE(QFileInfo::exists(F.Target + QStringLiteral("tree/sub0/f0")), Move);
    QTRY_COMPARE(F.Form->StatusValue(0), QStringLiteral("Done"));
}

void tst_Copy_Form_main::deleteAsks_data()
{
    QTest::addColumn<bool>("Yes");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

// An unforced delete asks when the setting says so; No deletes nothing.
void tst_Copy_Form_main::deleteAsks()
{
    QFETCH(bool, Yes);
    TFixture F(false);
    const QString Tree = MakeTree(F.Dir, 3);
    bool Asked = false;
    WhenModal([&](QDialog *Box) {
        Asked = true;
        for (QAbstractButton *B : Box->findChildren<QAbstractButton *>())
            if (B->text() == (Yes ? QStringLiteral("Yes") : QStringLiteral("No")))
                B->click();
    });
    F.Form->StartDelete({Tree}, true);
    QVERIFY(F.WaitForEnd());
    QVERIFY(Asked);
    QCOMPARE(QFileInfo::exists(Tree), !Yes);
}

void tst_Copy_Form_main::overwriteAsks_data()
{
    QTest::addColumn<bool>("Overwrite");
    QTest::newRow("do override") << true;
    QTest::newRow("do not override") << false;
}

// A clash opens the overwrite dialog over the window, and its answer decides.
void tst_Copy_Form_main::overwriteAsks()
{
    QFETCH(bool, Overwrite);
    TFixture F(false);
    const QString Source = F.Dir.path() + QStringLiteral("/src/a.txt");
    WriteFile(Source, "new");
    WriteFile(F.Target + QStringLiteral("a.txt"), "old");
    QString Asked;
    WhenModal([&](QDialog *Dialog) {
        Asked = Dialog->objectName();
        if (!Overwrite)
            Dialog->findChild<QRadioButton *>(QStringLiteral("DoNotOverwrite_RadioButton"))->click();
        Dialog->findChild<QPushButton *>(QStringLiteral("Continue_Button"))->click();
    });
    F.Form->StartCopy({Source}, F.Target);
    QVERIFY(F.WaitForEnd());
    QCOMPARE(Asked, QStringLiteral("OverrideForm"));
    QCOMPARE(ReadFile(F.Target + QStringLiteral("a.txt")), Overwrite ? QByteArray("new") : QByteArray("old"));
}

// Pause holds the worker at its gate with the job unfinished; Resume lets it run to the end.
void tst_Copy_Form_main::pauseAndResume()
{
    TFixture F(false);
    const QString Tree = MakeTree(F.Dir, 60);
    F.StartCopyPaused(Tree, nullptr);
    QTRY_VERIFY(F.Form->Job() && F.Form->Job()->Parked());
    QCOMPARE(Button(F.Form, "PauseResume_Button")->text(), QStringLiteral("Resume"));
    const qint64 Done = F.Form->Job()->FilesDone;
    QTest::qWait(300);
    QVERIFY(F.Form->JobRunning());
    QCOMPARE(F.Form->Job()->FilesDone.load(), Done);
    QVERIFY(Done < 60);
    F.Form->PauseResumeClick();
    QCOMPARE(Button(F.Form, "PauseResume_Button")->text(), QStringLiteral("Pause"));
    QVERIFY(F.WaitForEnd());
    QVERIFY(QFileInfo::exists(F.Target + QStringLiteral("tree/sub2/f59")));
}

// Cancel of a paused job: "Abording" at once, no further events, the worker let through its
// gate, and the list reloaded only when the worker is gone. Close then closes at once.
void tst_Copy_Form_main::cancelReloadsOnlyAfterTheWorker()
{
    TFixture F(false);
    const QString Tree = MakeTree(F.Dir, 60);
    QSignalSpy Reloaded(&F.List, &TFileList::FolderChanged);
    F.StartCopyPaused(Tree, &F.List);
    QTRY_VERIFY(F.Form->Job() && F.Form->Job()->Parked());
    QPointer<TWorkerThread> Worker(F.Form->Job());
    F.Form->CancelCloseClick();
    QVERIFY(!F.Form->JobRunning());
    QCOMPARE(F.Form->StatusValue(0), QStringLiteral("Abording"));
    QCOMPARE(Button(F.Form, "CancelClose_Button")->text(), QStringLiteral("Close"));
    QVERIFY(!Button(F.Form, "PauseResume_Button")->isEnabled());
    QVERIFY(Worker); // still finishing
    QCOMPARE(Reloaded.size(), 0);
    const QStringList Log = LogTexts(F.Form);
    QTRY_VERIFY_WITH_TIMEOUT(!Worker, 10000);
    QCOMPARE(Reloaded.size(), 1);
    QCOMPARE(LogTexts(F.Form), Log);
    QCOMPARE(F.Form->StatusValue(0), QStringLiteral("Abording"));
    F.Form->CancelCloseClick();
    QTRY_VERIFY(!F.Form);
}

// With the box checked a clean job closes its window about a second after its end; unchecking
// the box while the countdown runs keeps the window.
void tst_Copy_Form_main::closeWhenDone()
{
    {
        TFixture F(true);
        QVERIFY(F.Form->findChild<QCheckBox *>(QStringLiteral("CloseDialog_CheckBox"))->isChecked());
        WriteFile(F.Dir.path() + QStringLiteral("/src/x"), "x");
        F.Form->StartCopy({F.Dir.path() + QStringLiteral("/src/x")}, F.Target);
        QVERIFY(F.WaitForEnd());
        QVERIFY(F.Form);
        QTRY_VERIFY_WITH_TIMEOUT(!F.Form, 3000);
    }
    TFixture F(true);
    WriteFile(F.Dir.path() + QStringLiteral("/src/x"), "x");
    F.Form->StartCopy({F.Dir.path() + QStringLiteral("/src/x")}, F.Target);
    QVERIFY(F.WaitForEnd());
    F.Form->findChild<QCheckBox *>(QStringLiteral("CloseDialog_CheckBox"))->click();
    QTest::qWait(1500);
    QVERIFY(F.Form);
}

// Six files that cannot be read: each error is a log entry for the user (kind 1, importance
// 1000) that reaches Log.txt, and in the window's list a long text is wrapped into red lines of
// which only the first has the time and the icon. The window then stays open past the countdown
// until the user closes it.
void tst_Copy_Form_main::errorsReachTheLogAndKeepTheWindow()
{
    TFixture F(true);
    TLog::Instance()->SetVerboseLevel(1000); // only what the user must know is kept
    const QString Words = QStringLiteral("a long name made of many words that cannot fit on one line of the log");
    QStringList Missing;
    for (int I = 0; I < 6; ++I)
        Missing << F.Dir.path() + QStringLiteral("/src/") + Words + QString::number(I);
    // A path without blanks, longer than a line: cut between its folders.
    Missing << F.Dir.path() + QStringLiteral("/src/") + QStringLiteral("deep_folder_name/").repeated(12) +
                   QStringLiteral("x");
    F.Form->StartCopy(Missing, F.Target);
    QVERIFY(F.WaitForEnd());
    QTreeWidget *Log = LogOf(F.Form);
    int Errors = 0;
    bool ContinuationSeen = false;
    for (int Row = 0; Row < Log->topLevelItemCount(); ++Row) {
        QTreeWidgetItem *Item = Log->topLevelItem(Row);
        const bool Red = Item->foreground(1).color() == QColor(Qt::red);
        if (Red && !Item->icon(0).isNull())
            ++Errors;
        if (Red && Item->icon(0).isNull()) {
            ContinuationSeen = true;
            QVERIFY(Item->text(0).isEmpty());
        }
        // Nothing is cut off: the time beside its icon, the text within its column.
        const QFontMetrics Metrics(Log->font());
        QVERIFY2(Metrics.horizontalAdvance(Item->text(0)) + Log->iconSize().width() < Log->columnWidth(0),
                 qPrintable(Item->text(0)));
        QVERIFY2(Metrics.horizontalAdvance(Item->text(1)) < Log->columnWidth(1), qPrintable(Item->text(1)));
    }
    QCOMPARE(Errors, 7);
    QVERIFY(ContinuationSeen);

    const QString LogFile = F.Dir.filePath(QStringLiteral("Log.txt"));
    QVERIFY(TLog::Instance()->SaveLog(LogFile));
    TLog::Instance()->SetVerboseLevel(50);
    const QStringList Lines = QString::fromUtf8(ReadFile(LogFile)).split(QLatin1Char('\n'));
    QCOMPARE(F.Form->StatusValue(5), QStringLiteral("7 / 7"));
    for (int I = 0; I < 6; ++I) {
        const QString Name = Words + QString::number(I);
        const auto Entries = std::count_if(Lines.begin(), Lines.end(), [&](const QString &Line) {
            return Line.startsWith(QStringLiteral("<1>:")) && Line.contains(Name);
        });
        QVERIFY2(Entries == 1, qPrintable(Name + QStringLiteral(" in ") + Lines.join(QLatin1Char('|'))));
    }

    QTest::qWait(2500); // a clean job's window would be gone after one tick
    QVERIFY(F.Form);
    QCOMPARE(Button(F.Form, "CancelClose_Button")->text(), QStringLiteral("Close"));
    QVERIFY(!F.Form->close());
    QTest::mouseClick(Button(F.Form, "CancelClose_Button"), Qt::LeftButton);
    QTRY_VERIFY(!F.Form);
}

void tst_Copy_Form_main::finalFiguresAreWhole_data()
{
    QTest::addColumn<int>("Kind");
    QTest::addColumn<int>("Files");
    QTest::newRow("copy") << int(ckCopy) << 6;
    QTest::newRow("forced delete") << int(ckDelete) << 400;
    QTest::newRow("copy with every file kept") << -1 << 5;
}

// A finished job's table counts every file, also the last one deleted and those kept without a
// question after "Do NOT override every file".
void tst_Copy_Form_main::finalFiguresAreWhole()
{
    QFETCH(int, Kind);
    QFETCH(int, Files);
    // A 12-hour locale: the time rows are spans of time, never times of day with "AM".
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto Restore = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
    TFixture F(false);
    const QString Tree = MakeTree(F.Dir, Files);
    if (Kind == -1) {
        QDir().mkpath(F.Target + QStringLiteral("tree"));
        for (int I = 0; I < Files; ++I)
            WriteFile(F.Target + QStringLiteral("tree/sub%1/f%2").arg(I % 3).arg(I), "old");
        WhenModal([](QDialog *Dialog) {
            Dialog->findChild<QRadioButton *>(QStringLiteral("DoNotOverwrite_RadioButton"))->click();
            Dialog->findChild<QComboBox *>(QStringLiteral("NoOverwriteOptions_ComboBox"))->setCurrentIndex(1);
            Dialog->findChild<QPushButton *>(QStringLiteral("Continue_Button"))->click();
        });
    }
    if (Kind == ckDelete)
        F.Form->StartDelete({Tree}, false);
    else
        F.Form->StartCopy({Tree}, F.Target);
    QVERIFY(F.WaitForEnd());
    QTRY_COMPARE(F.Form->StatusValue(0), QStringLiteral("Done"));
    QCOMPARE(F.Form->StatusValue(5), QStringLiteral("%1 / %1").arg(Files));
    QCOMPARE(F.Form->StatusValue(6), QString()); // nothing remains
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")).match(F.Form->StatusValue(7)).hasMatch(),
             qPrintable(F.Form->StatusValue(7)));
    if (Kind == -1)
        QCOMPARE(ReadFile(F.Target + QStringLiteral("tree/sub1/f1")), QByteArray("old"));
}

void tst_Copy_Form_main::closeForExit_data()
{
    QTest::addColumn<bool>("Running"); // a paused job, else one that ended with the window kept
    QTest::newRow("running job") << true;
    QTest::newRow("ended, kept open") << false;
}

// The exit closes a window that refuses every other close, and stops its job for good.
void tst_Copy_Form_main::closeForExit()
{
    QFETCH(bool, Running);
    TFixture F(false);
    const QString Tree = MakeTree(F.Dir, 60);
    if (Running) {
        F.StartCopyPaused(Tree, &F.List);
        QTRY_VERIFY(F.Form->Job() && F.Form->Job()->Parked());
    } else {
        F.Form->StartCopy({Tree}, F.Target);
        QVERIFY(F.WaitForEnd());
    }
    QVERIFY(!F.Form->close());
    QPointer<TWorkerThread> Worker(F.Form->Job());
    F.Form->CloseForExit();
    QTRY_VERIFY(!F.Form);
    QTRY_VERIFY_WITH_TIMEOUT(!Worker, 10000);
    // A stopped job left the rest of the tree alone.
    QCOMPARE(QFileInfo::exists(F.Target + QStringLiteral("tree/sub2/f59")), !Running);
}

void tst_Copy_Form_main::exitEndsQuestionsUnchanged_data()
{
    QTest::addColumn<bool>("Overwrite"); // the overwrite question, else the delete confirmation
    QTest::newRow("overwrite") << true;
    QTest::newRow("delete") << false;
}

// A question the job waits for when the program must end is answered with what changes
// nothing: the existing file stays, nothing is deleted, and the job ends.
void tst_Copy_Form_main::exitEndsQuestionsUnchanged()
{
    QFETCH(bool, Overwrite);
    TFixture F(false);
    ProgramSettings().AskBeforeDelete = true;
    const QString Source = F.Dir.path() + QStringLiteral("/src/a.txt");
    const QString Tree = MakeTree(F.Dir, 3);
    WriteFile(Source, "new");
    WriteFile(F.Target + QStringLiteral("a.txt"), "old");
    bool Asked = false;
    WhenModal([&](QDialog *) {
        Asked = true;
        F.Form->EndQuestions();
    });
    if (Overwrite)
        F.Form->StartCopy({Source, Tree}, F.Target);
    else
        F.Form->StartDelete({Source, Tree}, true);
    QVERIFY(F.WaitForEnd());
    QVERIFY(Asked);
    QCOMPARE(ReadFile(F.Target + QStringLiteral("a.txt")), QByteArray("old"));
    QCOMPARE(ReadFile(Source), QByteArray("new"));
    QVERIFY(QFileInfo::exists(Tree + QStringLiteral("/sub0/f0")));
    QVERIFY(!QFileInfo::exists(F.Target + QStringLiteral("tree/sub0/f0")));
}

QTEST_MAIN(tst_Copy_Form_main)
#include "tst_Copy_Form_main.moc"
