/*
 * Runs scripts line by line against components registered by name, and gives those components
 * shared helpers for arguments, properties and output. RunScript passes a text to RunLines, which
 * splits each line, finds the object and has it execute the command. A script started while
 * another runs is queued behind it. Commands and processed events may delete the console, so the
 * running methods hold a copy of FAlive and test it before they touch a member again.
 */
#include "Console.h"

#include "ConsoleValues.h"

#include <QCoreApplication>
#include <QThread>

TConsole::TConsole() = default;

// Methods still on the stack share this flag through their own pointer, so it outlives the console
// and tells them to return.
TConsole::~TConsole()
{
    *FAlive = false;
}

void TConsole::RegisterObject(const QString &Name, TMainComponent *Component)
{
    // The first component under a name stays: a second one is ignored even if its name differs in
    // case, since Find compares in upper case.
    if (Name.isEmpty() || !Component || Find(Name))
        return;
    FRegistry.append({Name.toUpper(), Component});
}

TMainComponent *TConsole::Find(const QString &Name) const
{
    const QString Key = Name.toUpper();
    for (const TConsoleUnitEntry &Entry : FRegistry)
        if (Entry.Name == Key)
            return Entry.Component;
    return nullptr;
}

void TConsole::SetDefaultObject(const QString &Prefix)
{
    FDefaultPrefix = Prefix;
    // "Main" becomes "Main.", ready to be put before a bare command. A blank prefix gets no dot.
    if (!Prefix.trimmed().isEmpty() && !Prefix.endsWith(QLatin1Char('.')))
        FDefaultPrefix += QLatin1Char('.');
}

void TConsole::RunScript(const QString &Text)
{
    if (Stopped())
        return;
    // A command may itself start a script, directly or through events handled in Wait. Queuing it
    // lets the current script finish first, and queued scripts then run in the order they came.
    if (FRunning) {
        FQueue << Text;
        return;
    }
    const std::shared_ptr<bool> Alive = FAlive;
    FRunning = true;
    RunLines(Text);
    // The alive test must come first, because the queue and the stop flag are members and no
    // longer exist once it is false.
    while (*Alive && !FQueue.isEmpty() && !Stopped())
        RunLines(FQueue.takeFirst());
    if (*Alive) {
        FQueue.clear();
        FRunning = false;
    }
}

void TConsole::RunLines(const QString &Text)
{
    const std::shared_ptr<bool> Alive = FAlive;
    for (const QString &Line : ScriptLines(Text)) {
        if (!*Alive || Stopped())
            return;
        // Word is built for the error text alone. With the prefix "Main.", the line "Open x" is
        // reported as "Main.Open" if nothing carries it out.
        QString Word = Line.section(QLatin1Char(' '), 0, 0);
        if (!Word.contains(QLatin1Char('.')))
            Word.prepend(FDefaultPrefix);
        TScriptLine Parts = SplitScriptLine(Line, FDefaultPrefix);
        TMainComponent *Object = Find(Parts.Object);
        // A missing object and a refused command are reported alike, and the script goes on with
        // its next line.
        const bool Done = Object && Object->Execute(Parts.Command, Parts.Arguments);
        if (!*Alive)
            return;
        if (!Done && OnError)
            OnError(this, 1, QStringLiteral("Unknown command %1").arg(Word));
    }
}

bool TConsole::Wait(const std::function<bool()> &Done, int SleepMs)
{
    const std::shared_ptr<bool> Alive = FAlive;
    // The condition is tested before the stop state, so one that already holds gives true without
    // handling events, even on a stopped console.
    while (!Done()) {
        if (!*Alive || Stopped())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // The events just handled may have stopped or deleted the console, so both are tested
        // again before sleeping.
        if (!*Alive || Stopped())
            return false;
        QThread::msleep(SleepMs);
    }
    return true;
}

void TConsole::Stop()
{
    // While the flag is set, RunScript ignores new scripts and RunLines ends before its next line.
    // A command already running is not interrupted, unless it waits through Wait.
    FStopped = true;
    FQueue.clear();
}

bool TConsole::Stopped() const
{
    return FStopped || (ShouldStop && ShouldStop());
}

QStringList TConsoleObject::SplitArguments(const QString &Args) const
{
    // The leading colons pick the free function; without them the method would call itself without
    // end.
    return ::SplitArguments(Args);
}

void TConsoleObject::Output(const QString &Msg)
{
    if (FConsole->OnOutput)
        FConsole->OnOutput(this, Msg);
}

bool TMainComponent::Dispatch(const QString &Name, QString &Args)
{
    static const TCommand<TMainComponent> Commands[] = {
        {"About", &TMainComponent::About},
        {"Version", &TMainComponent::Version},
        {"ShowMessage", &TMainComponent::ShowMessage},
        {"RGBToColor", &TMainComponent::RGBToColor},
    };
    return RunCommand(this, Commands, Name, Args);
}

void TMainComponent::ListCommands(QStringList &Lines, const QString &Prefix, const QString &Suffix) const
{
    AddHelp(Lines, Prefix, Suffix, {"About", "Version", "ShowMessage(<text>)"});
}

void TMainComponent::AddHelp(QStringList &Lines, const QString &Prefix, const QString &Suffix,
                             std::initializer_list<const char *> Texts)
{
    for (const char *Text : Texts)
        Lines << Prefix + QLatin1String(Text) + Suffix;
}

void TMainComponent::Reply(const QString &Name, bool Set, const QString &Value)
{
    Output(Name + (Set ? QStringLiteral(" := ") : QStringLiteral("  = ")) + Value);
}

void TMainComponent::BooleanProperty(const QString &Name, const QString &Args, TArgCount Count,
                                     const std::function<bool()> &Get, const std::function<void(bool)> &Set)
{
    Property<bool>(Name, Args, Count, Get, Set, ParseBoolean, BooleanName);
}

void TMainComponent::EnumProperty(const QString &Name, const QString &Args, TArgCount Count, const QString &List,
                                  const std::function<int()> &Get, const std::function<void(int)> &Set)
{
    const int Names = NameCount(List);
    Property<int>(
        Name, Args, Count, Get,
        [&](int Value) {
            // Numbers and names both arrive here as an index. A number that cannot be converted
            // becomes -1 and is dropped, and with three names the values 0 to 2 reach Set.
            if (Value >= 0 && Value < Names)
                Set(Value);
        },
        [&](const QString &Text) { return IsInteger(Text) ? StrToIntDef(Text, -1) : IndexOfName(Text, List); },
        [&](int Value) { return NameOfIndex(Value, List); });
}

void TMainComponent::ColorProperty(const QString &Name, const QString &Args, const std::function<std::uint32_t()> &Get,
                                   const std::function<void(std::uint32_t)> &Set)
{
    const QStringList List = SplitArguments(Args);
    if (List.size() == 1)
        Set(ParseColor(List.first()));
    else if (List.size() == 3)
        Set(RGBTriple(List));
    // The value is read back after setting, so the reply shows what was actually stored. Without
    // arguments it just reports the current colour.
    Reply(Name, !List.isEmpty(), FormatRGB(Get()));
}

void TMainComponent::About(QString &)
{
    for (const char *Line : {"==================", "Orvanel Console", "Tallowmere", "R. Quillan", "=================="})
        Output(QString::fromLatin1(Line));
}

void TMainComponent::Version(QString &)
{
    Output(QStringLiteral("Version 1.0"));
}

void TMainComponent::ShowMessage(QString &Args)
{
    QString Text = ArgumentsText(SplitArguments(Args));
    // Underscores and "%20" both stand for spaces, so "Disk_is%20full" is shown as "Disk is full".
    // Line breaks turn into commas.
    Text.replace(QLatin1Char('\n'), QLatin1Char(',')).replace(QLatin1Char('_'), QLatin1Char(' '));
    Text.replace(QLatin1String("%20"), QLatin1String(" "));
    if (Console()->OnShowMessage)
        Console()->OnShowMessage(Text);
}

void TMainComponent::RGBToColor(QString &Args)
{
    const QStringList List = SplitArguments(Args);
    // Fewer than three values end here with a message, so the three at() calls below stay within
    // the list.
    if (List.size() < 3)
        return Output(QStringLiteral("RGBToColor(r,g,b: integer) - not enougth params"));
    Output(QStringLiteral("RGB(%1|%2|%3) = %4").arg(List.at(0), List.at(1), List.at(2)).arg(RGBTriple(List)));
}
