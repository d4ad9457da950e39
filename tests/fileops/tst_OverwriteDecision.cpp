/*
 * Runs DecideOverwrite against a table of overwrite modes and file stamps and compares each
 * TOverwriteAnswer with the expected one. Qt Test calls rules_data() once to fill the table, then
 * rules() once per row, which fetches the columns by name and builds the two stamps. The source
 * file is fixed at size 10 and one moment in time, so each size and age in the table is to be read
 * relative to that.
 */
#include "fileops/core/OverwriteDecision.h"

#include <QTest>

// Lets the enum travel in a QVariant, which the Expected column and QFETCH rely on.
Q_DECLARE_METATYPE(TOverwriteAnswer)

class tst_OverwriteDecision : public QObject
{
    Q_OBJECT
private slots:
    void rules_data();
    void rules();
};

// Sizes and times of the existing file E against the incoming file N: E older/same/newer and
// smaller/same/bigger. "Newer" and "bigger" include equality.
void tst_OverwriteDecision::rules_data()
{
    // The types given here must be the ones that rules() fetches and that the rows stream, because
    // Qt Test stops on a mismatch instead of converting.
    QTest::addColumn<int>("Mode");
    QTest::addColumn<qint64>("ExistingSize");
    QTest::addColumn<int>("ExistingAge"); // seconds the existing file is older than the source
    QTest::addColumn<bool>("Answered");
    QTest::addColumn<TOverwriteAnswer>("Expected");
    using enum TOverwriteAnswer;
    // Going through a struct turns a literal such as 10 into a qint64 before it is streamed; the
    // bare int would not fit the ExistingSize column.
    struct TRow {
        const char *Name;
        int Mode;
        qint64 Size;
        int Age;
        bool Answered;
        TOverwriteAnswer Expected;
    };
    // Size 5 with age -100 means smaller than 10 but 100 seconds newer. omSmallerAndOlder needs
    // both conditions and gives Skip, while omOlderOrSmaller is content with one and gives
    // Overwrite.
    const TRow Rows[] = {
        {"only this file: asks first", omThisFile, 10, 0, false, Ask},
        {"only this file: answered overwrites", omThisFile, 10, 0, true, Overwrite},
        {"not this file: asks first", omNotThisFile, 10, 0, false, Ask},
        {"not this file: answered skips", omNotThisFile, 10, 0, true, Skip},
        {"every file", omEveryFile, 10, -100, false, Overwrite},
        {"no file", omNotEveryFile, 1, 100, false, Skip},
        {"rename existing", omRenameExisting, 10, 0, true, RenameExisting},
        {"cancel", omCancel, 1, 100, false, Cancel},
        {"older: E older", omOlder, 10, 100, false, Overwrite},
        {"older: same time counts as newer", omOlder, 10, 0, false, Skip},
        {"older: E newer", omOlder, 10, -100, false, Skip},
        {"smaller: E smaller", omSmaller, 5, 0, false, Overwrite},
        {"smaller: same size counts as bigger", omSmaller, 10, 0, false, Skip},
        {"smaller and older: both", omSmallerAndOlder, 5, 100, false, Overwrite},
        {"smaller and older: only smaller", omSmallerAndOlder, 5, -100, false, Skip},
        {"smaller and older: only older", omSmallerAndOlder, 20, 100, false, Skip},
        {"older and bigger: both", omOlderAndBigger, 20, 100, false, Overwrite},
        {"older and bigger: same size", omOlderAndBigger, 10, 100, false, Overwrite},
        {"older and bigger: smaller", omOlderAndBigger, 5, 100, false, Skip},
        {"newer: same time", omNewer, 10, 0, false, Overwrite},
        {"newer: E older", omNewer, 10, 100, false, Skip},
        {"bigger: same size", omBigger, 10, 0, false, Overwrite},
        {"bigger: E smaller", omBigger, 5, 0, false, Skip},
        {"newer and bigger: both", omNewerAndBigger, 20, -100, false, Overwrite},
        {"newer and bigger: E older", omNewerAndBigger, 20, 100, false, Skip},
        {"newer and smaller: both", omNewerAndSmaller, 5, -100, false, Overwrite},
        {"newer and smaller: same size", omNewerAndSmaller, 10, -100, false, Skip},
        {"older or smaller: only smaller", omOlderOrSmaller, 5, -100, false, Overwrite},
        {"older or smaller: only older", omOlderOrSmaller, 20, 100, false, Overwrite},
        {"older or smaller: neither", omOlderOrSmaller, 10, 0, false, Skip},
        {"newer or bigger: only newer", omNewerOrBigger, 5, 0, false, Overwrite},
        {"newer or bigger: only bigger", omNewerOrBigger, 20, 100, false, Overwrite},
        {"newer or bigger: neither", omNewerOrBigger, 5, 100, false, Skip},
        {"a remembered rule is never asked", omNewer, 10, 100, true, Skip},
    };
    // The values must be streamed in the order of the addColumn calls.
    for (const TRow &R : Rows)
        QTest::newRow(R.Name) << R.Mode << R.Size << R.Age << R.Answered << R.Expected;
}

void tst_OverwriteDecision::rules()
{
    QFETCH(int, Mode);
    QFETCH(qint64, ExistingSize);
    QFETCH(int, ExistingAge);
    QFETCH(bool, Answered);
    QFETCH(TOverwriteAnswer, Expected);
    const QDateTime SourceTime(QDate(2024, 5, 1), QTime(12, 0));
    const TFileStamp Source{10, SourceTime};
    // The minus sign makes a positive age mean older: age 100 gives 11:58:20, age -100 gives
    // 12:01:40 and age 0 gives exactly the source's time.
    const TFileStamp Existing{ExistingSize, SourceTime.addSecs(-ExistingAge)};
    QCOMPARE(DecideOverwrite(Mode, Source, Existing, Answered), Expected);
}

QTEST_GUILESS_MAIN(tst_OverwriteDecision)
#include "tst_OverwriteDecision.moc"
