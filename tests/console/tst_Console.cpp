/*
 * Checks the console's script interpreter without a window, by running script text through a
 * TConsole and comparing the replies and errors it sends back. The fixture builds a new console
 * and three probe objects for each test row, registers two of them by name and hangs the third
 * below one as its "Font." part. Run() empties the shared record, runs the script and returns what
 * the two callbacks appended meanwhile. Later tests cover scripts started while another one runs,
 * and the free functions that parse integers, names, lines and colours.
 */
#include "console/core/Console.h"
#include "console/core/ConsoleValues.h"

#include <QTest>
#include <QTimer>

namespace {

// A command object with a few properties of each kind and a "Font." sub-object, so the
// interpreter's rules can be shown without any window.
class TProbe : public TMainComponent
{
  public:
    using TMainComponent::TMainComponent;
    std::uint32_t Color = 0;
    bool Visible = false;
    int Size = 8;
    int Style = 0;
    TProbe *Font = nullptr;
    // Condition polled by the Hold command. A test sets it before its script reaches Hold and
    // decides through it when the script may go on.
    std::function<bool()> Hold;

    // Tries three places in order: the "Font." sub-object, this class's table, then the parent.
    // Returning false means that nobody knew the name, which the console turns into an "Unknown
    // command" error.
    bool Dispatch(const QString &Name, QString &Args) override
    {
        // Only the first dot splits the name: "Font.Size" has its dot at 4, so "Font" is checked
        // and "Size" goes on to the sub-object. A dotted name is never looked up in the table
        // below, so "Pen.Size" and a null Font both end as unknown.
        const qsizetype Dot = Name.indexOf(QLatin1Char('.'));
        if (Dot >= 0)
            return Font && Name.left(Dot).toUpper() == QLatin1String("FONT") && Font->Execute(Name.mid(Dot + 1), Args);
        static const TCommand<TProbe> Commands[] = {
            {"Color", &TProbe::ColorCommand}, {"Visible", &TProbe::VisibleCommand}, {"Size", &TProbe::SizeCommand},
            {"Style", &TProbe::StyleCommand}, {"Echo", &TProbe::EchoCommand},       {"Version", &TProbe::Mine},
            {"Hold", &TProbe::HoldCommand},
        };
        // The order matters: "Version" exists in both classes, and the parent is asked only if
        // this table has no match. Swapping the two calls would bring back the parent's reply.
        return RunCommand(this, Commands, Name, Args) || TMainComponent::Dispatch(Name, Args);
    }
    void ListCommands(QStringList &Lines, const QString &Prefix, const QString &Suffix) const override
    {
        // Parent first, then the sub-object, then this class; listCommands() compares exactly this
        // order. The help list is separate from the command table, so a command added to one does
        // not appear in the other.
        TMainComponent::ListCommands(Lines, Prefix, Suffix);
        if (Font)
            Font->ListCommands(Lines, Prefix + QStringLiteral("Font."), Suffix);
        AddHelp(Lines, Prefix, Suffix, {"Color(<c>)"});
    }

  private:
    void ColorCommand(QString &Args)
    {
        ColorProperty(
            QStringLiteral("Color"), Args, [this] { return Color; }, [this](std::uint32_t C) { Color = C; });
    }
    void VisibleCommand(QString &Args)
    {
        BooleanProperty(
            QStringLiteral("Visible"), Args, acAny, [this] { return Visible; }, [this](bool B) { Visible = B; });
    }
    void SizeCommand(QString &Args)
    {
        // The parser falls back to the current Size, so "abc" assigns 8 over 8 and still gives the
        // reply "Size := 8". With acOne, two arguments lead to neither an assignment nor a reply.
        Property<int>(
            QStringLiteral("Size"), Args, acOne, [this] { return Size; }, [this](int S) { Size = S; },
            [this](const QString &T) { return StrToIntDef(T, Size); }, [](int S) { return QString::number(S); });
    }
    void StyleCommand(QString &Args)
    {
        // Positions in the list are the ordinals: alNone is 0, alTop 1 and alBottom 2. Reordering
        // the names would change what a stored Style means.
        EnumProperty(
            QStringLiteral("Style"), Args, acOne, QStringLiteral("(alNone, alTop, alBottom)"), [this] { return Style; },
            [this](int S) { Style = S; });
    }
    // The bar shows where one argument ends and the next begins, which a blank could not do once
    // %20 has been decoded.
    void EchoCommand(QString &Args) { Output(SplitArguments(Args).join(QLatin1Char('|'))); }
    // Blocks this script line until Hold returns true or the console is told to stop. Events are
    // still handled meanwhile, so a timer can fire in the middle of a script.
    void HoldCommand(QString &) { Console()->Wait(Hold, 1); }
    void Mine(QString &) { Output(QStringLiteral("own version")); }
};

// Replies and errors keep their order within each list, but not relative to each other.
struct TRun {
    QStringList Replies;
    QStringList Errors;
};

} // namespace

class TestConsole : public QObject
{
    Q_OBJECT
    TConsole *Console = nullptr;
    // Font is not registered with the console and can be reached only through Probe. The fixture
    // owns all three.
    TProbe *Probe = nullptr, *Font = nullptr, *Main = nullptr;
    TRun Last;

    TRun Run(const QString &Script)
    {
        // Must come before RunScript, since the callbacks only append. The result also holds the
        // output of scripts queued during the run, because these finish before the outer RunScript
        // returns.
        Last = {};
        Console->RunScript(Script);
        return Last;
    }

  private slots:
    void init()
    {
        Console = new TConsole;
        Probe = new TProbe(Console);
        Font = new TProbe(Console);
        Main = new TProbe(Console);
        // Font's own Font stays null, which ends the recursion in ListCommands after one level.
        Probe->Font = Font;
        Console->OnOutput = [this](TConsoleObject *, const QString &Msg) { Last.Replies << Msg; };
        // A failed QCOMPARE leaves only this lambda: the test is marked as failed, but the message
        // is not recorded.
        Console->OnError = [this](TConsole *, int Kind, const QString &Msg) {
            QCOMPARE(Kind, 1);
            Last.Errors << Msg;
        };
        Console->RegisterObject(QStringLiteral("Main"), Main);
        Console->RegisterObject(QStringLiteral("Console"), Probe);
    }
    void cleanup()
    {
        // The console goes first, so its registrations do not point to deleted objects.
        delete Console;
        delete Probe;
        delete Font;
        delete Main;
    }

    void scriptLines_data()
    {
        QTest::addColumn<QString>("Script");
        QTest::addColumn<QStringList>("Replies");
        QTest::addColumn<QStringList>("Errors");
        const QStringList None;
        const QStringList Banner{"==================", "Orvanel Console", "Tallowmere", "R. Quillan",
                                 "=================="};
        // Leading blanks are skipped before the comment check. Slashes later in a line are
        // ordinary text, as the next row shows.
        QTest::newRow("comment after blanks") << "   // Console.Visible" << None << None;
        QTest::newRow("slashes further in run") << "Console.Echo(a//b)" << QStringList{"a//b"} << None;
        QTest::newRow("names ignore case") << "CONSOLE.visible(1)" << QStringList{"Visible := True"} << None;
        QTest::newRow("bare word on the default object") << "About" << Banner << None;
        QTest::newRow("unknown bare word") << "Bogus" << None << QStringList{"Unknown command Main.Bogus"};
        QTest::newRow("unknown object") << "Nobody.About" << None << QStringList{"Unknown command Nobody.About"};
        QTest::newRow("blank instead of parentheses")
            << "Console.Font.Size 12" << None << QStringList{"Unknown command Console.Font.Size"};
        // Empty parentheses count as no argument and so ask for the value. A query answers with
        // two blanks and "=", an assignment with ":=".
        QTest::newRow("() is a query") << "Console.Size()" << QStringList{"Size  = 8"} << None;
        QTest::newRow("query") << "Console.Visible" << QStringList{"Visible  = False"} << None;
        QTest::newRow("Visible(yes)") << "Console.Visible(yes)" << QStringList{"Visible := True"} << None;
        QTest::newRow("Visible(f)") << "Console.Visible(f)" << QStringList{"Visible := False"} << None;
        QTest::newRow("Visible(0x0)") << "Console.Visible(0x0)" << QStringList{"Visible := False"} << None;
        // Blanks inside parentheses become "_", giving 255, _255 and _230. The last two are not
        // integers, and a part that is not an integer counts as 255, so the result is white.
        QTest::newRow("blanks in parentheses are _")
            << "Console.Color(255, 255, 230)" << QStringList{"Color := R:255 G:255 B:255"} << None;
        QTest::newRow("RGB triple") << "Console.Color(255,255,230)" << QStringList{"Color := R:255 G:255 B:230"}
                                    << None;
        QTest::newRow("colour name prefix") << "Console.Color(clgr)" << QStringList{"Color := R:0 G:128 B:0"} << None;
        // Red is in the low byte and blue in the high one, so $FF0000 is pure blue.
        QTest::newRow("colour integer $") << "Console.Color($FF0000)" << QStringList{"Color := R:0 G:0 B:255"} << None;
        QTest::newRow("two colour arguments set nothing")
            << "Console.Color(1,2)" << QStringList{"Color := R:0 G:0 B:0"} << None;
        QTest::newRow("one: more arguments do nothing") << "Console.Size(10,12)" << None << None;
        QTest::newRow("size not a number keeps it") << "Console.Size(abc)" << QStringList{"Size := 8"} << None;
        QTest::newRow("enum by name") << "Console.Style(altop)" << QStringList{"Style := alTop"} << None;
        QTest::newRow("enum by ordinal") << "Console.Style(2)" << QStringList{"Style := alBottom"} << None;
        // An unknown name selects the last entry, ordinal 2 here, while a number outside the list,
        // such as 7 in the next row, ends at the first.
        QTest::newRow("enum unknown is last") << "Console.Style(alLeft)" << QStringList{"Style := alBottom"} << None;
        QTest::newRow("enum ordinal out of range") << "Console.Style(7)" << QStringList{"Style := alNone"} << None;
        // The escapes are the console's own: %21 and %22 stand for the parentheses, not for the
        // characters with these hexadecimal codes.
        QTest::newRow("escapes") << "Console.Echo(a%20b,%21x%22)" << QStringList{"a b|(x)"} << None;
        QTest::newRow("empty pieces dropped") << "Console.Echo(a,,b)" << QStringList{"a|b"} << None;
        QTest::newRow("Font. sub-object") << "Console.Font.Size(12)" << QStringList{"Size := 12"} << None;
        QTest::newRow("other sub-object unknown")
            << "Console.Pen.Size(12)" << None << QStringList{"Unknown command Console.Pen.Size(12)"};
        QTest::newRow("subclass hides parent") << "Console.version" << QStringList{"own version"} << None;
        QTest::newRow("parent command inherited") << "Console.Font.About" << Banner << None;
        // Covers \n, an empty line, \r\n and a lone \r as line ends. The final bare "Version" goes
        // to Main, which is also a TProbe and so answers with its own version.
        QTest::newRow("failing line does not stop")
            << "Bogus\n\n  Console.Size\r\nConsole.Nope\rVersion" << QStringList{"Size  = 8", "own version"}
            << QStringList{"Unknown command Main.Bogus", "Unknown command Console.Nope"};
        // The "x" counts as 255, so the sum is 1 + 255 * 256 + 0 = 65281. The reply repeats the
        // arguments as they were written.
        QTest::newRow("RGBToColor") << "Main.RGBToColor(1,x,0)" << QStringList{"RGB(1|x|0) = 65281"} << None;
        QTest::newRow("RGBToColor too few")
            << "Main.RGBToColor(1,2)" << QStringList{"RGBToColor(r,g,b: integer) - not enougth params"} << None;
    }
    void scriptLines()
    {
        QFETCH(QString, Script);
        QFETCH(QStringList, Replies);
        QFETCH(QStringList, Errors);
        const TRun Result = Run(Script);
        QCOMPARE(Result.Replies, Replies);
        QCOMPARE(Result.Errors, Errors);
    }

    // "clPink" is not in the colour list, so the last entry, clRandom, is used. Eight runs need
    // only two different values, so single repeats do not fail the test.
    void unknownColourIsRandom()
    {
        QSet<std::uint32_t> Seen;
        for (int I = 0; I < 8; ++I) {
            Run(QStringLiteral("Console.Color(clPink)"));
            QVERIFY(Probe->Color <= 0xFFFFFF);
            Seen << Probe->Color;
        }
        QVERIFY(Seen.size() > 1);
    }

    void showMessageEndsWithComma_data()
    {
        QTest::addColumn<QString>("Line");
        QTest::addColumn<QString>("Shown");
        QTest::newRow("one") << "Main.ShowMessage(Hello)"
                             << "Hello,";
        QTest::newRow("two") << "Main.ShowMessage(a,b)"
                             << "a,b,";
        // The typed blank becomes "_" while the line is split and a blank again for the message;
        // %20 adds the second one. Each argument is followed by a comma, even the last.
        QTest::newRow("blanks") << "Main.ShowMessage(Hello World%20!)"
                                << "Hello World !,";
    }
    void showMessageEndsWithComma()
    {
        QFETCH(QString, Line);
        QFETCH(QString, Shown);
        QStringList Boxes;
        // Takes the place of a message box, so the text can be checked without a GUI. ShowMessage
        // itself sends no reply.
        Console->OnShowMessage = [&Boxes](const QString &Text) { Boxes << Text; };
        QVERIFY(Run(Line).Replies.isEmpty());
        QCOMPARE(Boxes, QStringList{Shown});
    }

    void firstRegistrationWins()
    {
        TProbe Other(Console);
        // Names are compared without case, so this is a second "Console" and is ignored: Find
        // still returns Probe. A null object cannot be found afterwards either.
        Console->RegisterObject(QStringLiteral("console"), &Other);
        Console->RegisterObject(QString(), &Other);
        Console->RegisterObject(QStringLiteral("Nil"), nullptr);
        QCOMPARE(Console->Find(QStringLiteral("CONSOLE")), Probe);
        QCOMPARE(Console->Find(QStringLiteral("Nil")), nullptr);
    }

    void defaultObject()
    {
        QCOMPARE(Console->DefaultObject(), QStringLiteral("Main."));
        Console->SetDefaultObject(QStringLiteral("Console"));
        QCOMPARE(Console->DefaultObject(), QStringLiteral("Console."));
        // The name is stored with one trailing dot, added only if it is missing. Bare words get
        // this prefix, which is why the error below reads "Console.Bogus".
        Console->SetDefaultObject(QStringLiteral("Console."));
        QCOMPARE(Console->DefaultObject(), QStringLiteral("Console."));
        const TRun Result = Run(QStringLiteral("Size\nBogus"));
        QCOMPARE(Result.Replies, QStringList{"Size  = 8"});
        QCOMPARE(Result.Errors, QStringList{"Unknown command Console.Bogus"});
    }

    void listCommands()
    {
        QStringList Lines;
        Probe->ListCommands(Lines, QStringLiteral("<"), QStringLiteral(">"));
        // The outer parentheses are needed because QCOMPARE is a macro and would take the commas
        // inside the braces as separators of its own arguments.
        QCOMPARE(Lines, (QStringList{"<About>", "<Version>", "<ShowMessage(<text>)>", "<Font.About>", "<Font.Version>",
                                     "<Font.ShowMessage(<text>)>", "<Font.Color(<c>)>", "<Color(<c>)>"}));
    }

    // A script started while another waits (a folder load, say) runs after it, never in between.
    void scriptsNeverInterleave()
    {
        bool Released = false;
        int SizeDuringWait = 0;
        Probe->Hold = [&] { return Released; };
        // Fires while Hold is waiting. RunScript only queues the new script and returns, so Size
        // is still 1 on the next line. Setting Released then lets the first script finish its
        // query before "Size := 2" appears.
        QTimer::singleShot(20, [&] {
            Console->RunScript(QStringLiteral("Console.Size(2)"));
            SizeDuringWait = Probe->Size;
            Released = true;
        });
        const TRun Result = Run(QStringLiteral("Console.Size(1)\nConsole.Hold\nConsole.Size"));
        QCOMPARE(SizeDuringWait, 1);
        QCOMPARE(Result.Replies, (QStringList{"Size := 1", "Size  = 1", "Size := 2"}));
        QVERIFY(!Console->Running());
    }

    void queuedScriptRunsAfterTheWaitingOne()
    {
        // Here the second script is started from a handler, with no Wait involved. It has to queue
        // as well: Size is still 8 in the handler, then becomes 2 and only after that 3.
        Console->OnShowMessage = [this](const QString &) {
            // Runs inside the first script: the second must wait for it.
            Console->RunScript(QStringLiteral("Console.Size(3)"));
            Last.Replies << QStringLiteral("first still running, size %1").arg(Probe->Size);
        };
        const TRun Result = Run(QStringLiteral("Main.ShowMessage(x)\nConsole.Size(2)"));
        QCOMPARE(Result.Replies, (QStringList{"first still running, size 8", "Size := 2", "Size := 3"}));
        QVERIFY(!Console->Running());
    }

    void stopEndsWaitsAndTheRest()
    {
        bool Closing = false;
        Console->ShouldStop = [&Closing] { return Closing; };
        QTimer::singleShot(10, [&] { Closing = true; });
        // The condition can never become true, so only ShouldStop ends the wait, and Wait reports
        // this by returning false. As Closing stays true, the script that follows runs no line at
        // all.
        QVERIFY(!Console->Wait([] { return false; }, 1));
        const TRun Result = Run(QStringLiteral("Console.Size"));
        QVERIFY(Result.Replies.isEmpty());
    }

    void integers_data()
    {
        QTest::addColumn<QString>("Text");
        QTest::addColumn<bool>("Valid");
        QTest::addColumn<int>("Value");
        QTest::newRow("decimal") << "42" << true << 42;
        QTest::newRow("leading blanks and sign") << "  -7" << true << -7;
        QTest::newRow("$") << "$1F" << true << 31;
        QTest::newRow("x") << "x10" << true << 16;
        QTest::newRow("0X") << "0XfF" << true << 255;
        // Hexadecimal input may use all 32 bits and wraps into the signed range, so this is -1.
        // Decimal input may not: 2147483648 is one above the maximum and is rejected.
        QTest::newRow("full 32 bits of hex") << "$FFFFFFFF" << true << -1;
        QTest::newRow("min") << "-2147483648" << true << int(0x80000000);
        QTest::newRow("overflow") << "2147483648" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("sign only") << "-" << false << 0;
        QTest::newRow("prefix only") << "0x" << false << 0;
        // Blanks are accepted in front of a number but not behind it.
        QTest::newRow("trailing blank") << "1 " << false << 0;
        QTest::newRow("underscore") << "_230" << false << 0;
        // An Arabic-Indic three is a digit to Unicode, but only 0 to 9 count here.
        QTest::newRow("other digits") << QString::fromUtf8("\u0663") << false << 0;
    }
    void integers()
    {
        QFETCH(QString, Text);
        QFETCH(bool, Valid);
        QFETCH(int, Value);
        // Both functions must agree on what is valid: rows marked false expect the default, 0.
        QCOMPARE(IsInteger(Text), Valid);
        QCOMPARE(StrToIntDef(Text, 0), Value);
    }

    void names_data()
    {
        QTest::addColumn<QString>("Text");
        QTest::addColumn<int>("Index");
        QTest::newRow("prefix") << "clgr" << 2;
        QTest::newRow("case") << "CLWHITE" << 17;
        // Both clGreen (2) and clGray (7) begin with "clg"; the earlier entry wins. Adding a name
        // in front of others can therefore change what a short prefix selects.
        QTest::newRow("first in list order wins") << "clg" << 2;
        QTest::newRow("unknown is last") << "clPink" << 22;
        QTest::newRow("empty matches nothing") << "" << 22;
        // The search runs over the list as one text, so a match may span a comma. The blank after
        // the comma in the list does not prevent it.
        QTest::newRow("across a comma") << "clblack,clm" << 0;
    }
    void names()
    {
        QFETCH(QString, Text);
        QFETCH(int, Index);
        const QString List = QStringLiteral(
            "(clBlack, clMaroon, clGreen, clOlive, clNavy, clPurple, clTeal, clGray, clSilver, clRed, clLime, "
            "clYellow, "
            "clBlue, clFuchsia, clAqua, clLtGray, clDkGray, clWhite, clMoneyGreen, clSkyBlue, clCream, clMedGray, "
            "clRandom)");
        QCOMPARE(IndexOfName(Text, List), Index);
        QCOMPARE(NameOfIndex(1, QStringLiteral("(False, True)")), QStringLiteral("True"));
        // An index outside the list, on either side, gives an empty name.
        QCOMPARE(NameOfIndex(2, QStringLiteral("(False, True)")), QString());
        QCOMPARE(NameOfIndex(-1, QStringLiteral("(False, True)")), QString());
    }

    void lineSplitting_data()
    {
        QTest::addColumn<QString>("Line");
        QTest::addColumn<QString>("Object");
        QTest::addColumn<QString>("Command");
        QTest::addColumn<QString>("Arguments");
        QTest::newRow("plain") << "a.Cmd(x,y)"
                               << "A"
                               << "Cmd"
                               << "x y";
        // Blanks turn into "_" before commas turn into blanks. In the other order "x y, z" would
        // fall into three arguments instead of two.
        QTest::newRow("blanks") << "a.Cmd(x y, z)"
                                << "A"
                                << "Cmd"
                                << "x_y _z";
        QTest::newRow("dot in argument") << "a.Folder(/tmp/a.b)"
                                         << "A"
                                         << "Folder"
                                         << "/tmp/a.b";
        // Once a "(" is followed by a ")", everything after the "(" except the last character is
        // taken. "x)y" therefore becomes "x)", without a check that the dropped character was the
        // parenthesis.
        QTest::newRow("last character dropped") << "a.Cmd(x)y"
                                                << "A"
                                                << "Cmd"
                                                << "x)";
        QTest::newRow("only open") << "a.Cmd(x"
                                   << "A"
                                   << "Cmd(x"
                                   << "";
        // Without a dot the default object is used and the line is not split any further, so the
        // parentheses stay in the command name.
        QTest::newRow("no object") << "Cmd(x)"
                                   << "MAIN"
                                   << "Cmd(x)"
                                   << "";
        QTest::newRow("empty parentheses") << "a.b()"
                                           << "A"
                                           << "b"
                                           << "";
        QTest::newRow("close before open") << "a.b)("
                                           << "A"
                                           << "b)"
                                           << "";
    }
    void lineSplitting()
    {
        QFETCH(QString, Line);
        const TScriptLine Parts = SplitScriptLine(Line, QStringLiteral("Main."));
        QTEST(Parts.Object, "Object");
        QTEST(Parts.Command, "Command");
        QTEST(Parts.Arguments, "Arguments");
    }

    void colours()
    {
        QCOMPARE(ColorOfIndex(19), 0xF0CAA6u);
        // The last name has index 22, so this asks for one entry beyond the list.
        QCOMPARE(ColorOfIndex(23), 0x20000000u);
        QCOMPARE(FormatRGB(0xE6FFFF), QStringLiteral("R:255 G:255 B:230"));
        // Each part keeps its low byte: 300 is 0x12C and gives 0x2C for red, "x" gives 0xFF for
        // green, and 1 is blue.
        QCOMPARE(RGBTriple({"300", "x", "1"}), 0x01FF2Cu);
    }
};

// A core application without a GUI is enough, as the tests need only an event loop for their
// timers.
QTEST_GUILESS_MAIN(TestConsole)
#include "tst_Console.moc"
