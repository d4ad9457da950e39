/*
 * Feeds fixed inputs to the layout, command line and timer rules and compares the results. Qt Test
 * runs a slot once per row of the _data slot with the same name; QFETCH reads the inputs of the
 * row and QTEST compares a result with the named column. The other slots keep their values inline,
 * and the timer test drives one schedule object through 3700 ticks and counts what it asks for.
 */
#include "app/core/GeneralTimerSchedule.h"
#include "app/core/StartupOptions.h"
#include "app/core/ViewLayout.h"

#include <QDir>
#include <QtTest>

#include <cmath>

// The main window's rules that need no window: command line, layout tables, timer schedule.
class tst_ViewLayout : public QObject
{
    Q_OBJECT
private slots:
    void commandLine_data();
    void commandLine();
    void scriptSwitch();
    void roundHalfEven_data();
    void roundHalfEven();
    void viewStyles_data();
    void viewStyles();
    void splitViews();
    void clampRatios();
    void timerSchedule();
};

void tst_ViewLayout::commandLine_data()
{
    QTest::addColumn<QStringList>("Arguments");
    QTest::addColumn<QString>("StartFolder");
    QTest::addColumn<bool>("Debug");
    QTest::addColumn<bool>("Developer");
    // Relative arguments resolve against the working directory, so their expected values are built
    // from it at run time.
    const QString Here = QDir::currentPath() + "/";
    QTest::newRow("none") << QStringList{} << "" << false << false;
    // The shell hands over an unquoted name in pieces; joined with one blank they give "/tmp/My
    // Folder", and the slash is appended.
    QTest::newRow("blank in name, unquoted") << QStringList{"/tmp/My", "Folder"} << "/tmp/My Folder/" << false << false;
    // Switches are taken out before the rest is joined, so "/a" and "b" become "/a b/". NOINFO has
    // no column here; the row just shows that it stays out of the folder.
    QTest::newRow("switches anywhere") << QStringList{"-|DEBUGMODE|", "/a", "-|NOINFO|", "b", "-|DEVELOPER|"} << "/a b/" << true << true;
    // Lower case makes this an ordinary argument: both flags stay false and the text ends up as a
    // relative folder name.
    QTest::newRow("switches are exact") << QStringList{"-|debugmode|"} << Here + "-|debugmode|/" << false << false;
    // The start folder is absolute and clean, so that going up works and no relative path
    // reaches the file system.
    QTest::newRow("relative") << QStringList{"Documents"} << Here + "Documents/" << false << false;
    QTest::newRow("relative with dots") << QStringList{"./a/../b/"} << Here + "b/" << false << false;
    QTest::newRow("absolute with dots") << QStringList{"/tmp//a/./../b"} << "/tmp/b/" << false << false;
    // Cleaning this like a local path would fold the two slashes after "smb:" into one and break
    // the address.
    QTest::newRow("network path kept") << QStringList{"smb://srv/share/"} << "smb://srv/share/" << false << false;
}

void tst_ViewLayout::commandLine()
{
    QFETCH(QStringList, Arguments);
    const TStartupOptions Options = ParseCommandLine(Arguments);
    QTEST(Options.StartFolder, "StartFolder");
    QTEST(Options.DebugMode, "Debug");
    QTEST(Options.DeveloperMode, "Developer");
}

// The script switch takes one argument whole and is no part of the start folder.
void tst_ViewLayout::scriptSwitch()
{
    // Of two script switches the later one wins, and the blank in the first doesn't spill
    // "script.txt" into the folder.
    const TStartupOptions Options =
        ParseCommandLine({"-|SCRIPT|=/x/my script.txt", "/tmp", "-|DEBUGMODE|", "-|SCRIPT|=/y/last.txt"});
    QCOMPARE(Options.Script, QStringLiteral("/y/last.txt"));
    QCOMPARE(Options.StartFolder, QStringLiteral("/tmp/"));
    QVERIFY(Options.DebugMode);
    QVERIFY(ParseCommandLine({"/tmp"}).Script.isEmpty());
}

void tst_ViewLayout::roundHalfEven_data()
{
    QTest::addColumn<double>("Value");
    QTest::addColumn<int>("Rounded");
    // Ties go to the even neighbour. This row is the one that tells the rule from rounding halves
    // up, which would give 3; the remaining rows come out the same either way.
    QTest::newRow("2.5") << 2.5 << 2;
    QTest::newRow("3.5") << 3.5 << 4;
    QTest::newRow("301.5") << 301.5 << 302;
    QTest::newRow("2.4") << 2.4 << 2;
    QTest::newRow("2.6") << 2.6 << 3;
}

void tst_ViewLayout::roundHalfEven()
{
    QFETCH(double, Value);
    QTEST(RoundHalfEven(Value), "Rounded");
}

void tst_ViewLayout::viewStyles_data()
{
    // The three starting ratios differ, so a ratio that a style leaves alone can be recognised:
    // tag 1 keeps 0.3 on the right, and the unknown tag 9 keeps all three.
    QTest::addColumn<int>("Tag");
    QTest::addColumn<float>("Left");
    QTest::addColumn<float>("Right");
    QTest::addColumn<float>("Horizontal");
    // from ratios 0.2 / 0.3 / 0.4
    QTest::newRow("one window") << 1 << 1.0f << 0.3f << 1.0f;
    QTest::newRow("two windows") << 2 << 1.0f << 1.0f << 0.5f;
    QTest::newRow("three windows") << 3 << 1.0f << 0.5f << 0.5f;
    QTest::newRow("four windows") << 4 << 0.5f << 0.5f << 0.5f;
    QTest::newRow("unknown tag") << 9 << 0.2f << 0.3f << 0.4f;
}

void tst_ViewLayout::viewStyles()
{
    QFETCH(int, Tag);
    TSplitRatios Ratios{0.2f, 0.3f, 0.4f};
    ApplyViewStyle(Ratios, Tag);
    QTEST(Ratios.VerticalSplitLeft, "Left");
    QTEST(Ratios.VerticalSplitRight, "Right");
    QTEST(Ratios.HorizontalSplit, "Horizontal");
}

void tst_ViewLayout::splitViews()
{
    TSplitRatios Ratios{0.2f, 0.3f, 0.4f};
    // The last argument picks the position: 1 sets the ratio to 0, 2 to 0.5 and 3 to 1, here each
    // on a different split.
    ApplySplitView(Ratios, sgLeftVertical, 1);
    ApplySplitView(Ratios, sgRightVertical, 3);
    ApplySplitView(Ratios, sgHorizontal, 2);
    QCOMPARE(Ratios.VerticalSplitLeft, 0.0f);
    QCOMPARE(Ratios.VerticalSplitRight, 1.0f);
    QCOMPARE(Ratios.HorizontalSplit, 0.5f);
    // With a left ratio of 0, window 1 gets no height and window 2 all 603. The odd width makes
    // the half split land on a tie.
    const TPaneSizes Sizes = PaneSizes(Ratios, 1001, 603);
    QCOMPARE(Sizes.Window1Height, 0);
    QCOMPARE(Sizes.Window2Height, 603);
    QCOMPARE(Sizes.LeftColumnWidth, 500); // 500.5 rounds to even
}

void tst_ViewLayout::clampRatios()
{
    // Finite values go to the nearest bound, but NaN compares false with both bounds, so it needs
    // a case of its own and becomes 0.5.
    TSplitRatios Ratios{-3.0f, 7.0f, std::nanf("")};
    Ratios.Clamp();
    QCOMPARE(Ratios.VerticalSplitLeft, 0.0f);
    QCOMPARE(Ratios.VerticalSplitRight, 1.0f);
    QCOMPARE(Ratios.HorizontalSplit, 0.5f);
}

void tst_ViewLayout::timerSchedule()
{
    TGeneralTimerSchedule Schedule;
    int Clean = 0, Start = 0, Volumes = 0, Drives = 0, Samples = 0, StartTick = 0;
    for (int Tick = 1; Tick <= 3700; ++Tick) {
        const bool Minimized = Tick > 3000; // periodic drive work pauses while minimized
        const auto A = Schedule.Tick(Minimized);
        Clean += A.CleanPreviews;
        if (A.StartChecks) {
            ++Start;
            // Keeps the latest tick that asked for the start checks; as Start must be 1, that is
            // also the sole one.
            StartTick = Tick;
        }
        Volumes += A.CheckVolumes;
        Drives += A.CheckDrives;
        Samples += A.SampleMonitor;
    }
    QCOMPARE(Clean, 2);      // at ticks 1801 and 3602, minimized or not
    QCOMPARE(Start, 1);
    QCOMPARE(StartTick, 21);
    // Integer division counts full periods within the 3000 ticks before minimizing: 96 for volumes
    // and 600 for drives. The 700 minimized ticks must add none.
    QCOMPARE(Volumes, 3000 / 31);
    QCOMPARE(Drives, 3000 / 5);
    QCOMPARE(Samples, 3000);
}

QTEST_GUILESS_MAIN(tst_ViewLayout)
#include "tst_ViewLayout.moc"
