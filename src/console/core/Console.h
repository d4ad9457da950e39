#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>
#include <memory>

class TConsoleObject;
class TMainComponent;

// The script interpreter: a registry of named command objects and the runner of scripts, one
// command a line ("Object.Command(arg,arg)"). Replies go to OnOutput, unknown commands to
// OnError. User-interface thread only.
//
// Scripts never interleave: a script started while another one runs (waiting for a folder, say)
// is queued and runs after it. Stop() ends every wait and drops the rest; the program calls it
// when it closes, so a waiting script never holds up the exit.
class TConsole
{
  public:
    TConsole();
    ~TConsole();
    TConsole(const TConsole &) = delete;
    TConsole &operator=(const TConsole &) = delete;

    // Names are matched without regard to case; the first registration of a name wins.
    void RegisterObject(const QString &Name, TMainComponent *Component);
    TMainComponent *Find(const QString &Name) const;
    // The object of a line that names none; kept with a final ".".
    void SetDefaultObject(const QString &Prefix);
    QString DefaultObject() const { return FDefaultPrefix; }

    std::function<void(TConsole *Sender, int Kind, const QString &Msg)> OnError;
    std::function<void(TConsoleObject *Sender, const QString &Msg)> OnOutput;
    // The information box of ShowMessage; without one the text is dropped.
    std::function<void(const QString &Text)> OnShowMessage;

    void RunScript(const QString &Text);
    bool Running() const { return FRunning; }

    // Processes pending events until Done() holds, sleeping SleepMs between checks; false when
    // the wait was ended by Stop() or by ShouldStop (the program closes).
    bool Wait(const std::function<bool()> &Done, int SleepMs);
    void Stop();
    bool Stopped() const;
    std::function<bool()> ShouldStop;

  private:
    struct TConsoleUnitEntry {
        QString Name;
        TMainComponent *Component;
    };
    void RunLines(const QString &Text);

    QList<TConsoleUnitEntry> FRegistry;
    QString FDefaultPrefix = QStringLiteral("Main.");
    QStringList FQueue;
    bool FRunning = false;
    bool FStopped = false;
    // Cleared by the destructor, so a script whose console went away during a wait ends.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

// A command object: runs the commands of its class on its target. Commands are looked up by
// name without regard to case, in the class's own table first, so a subclass hides a parent's
// command of the same name.
class TConsoleObject
{
  public:
    explicit TConsoleObject(TConsole *Console)
        : FConsole(Console)
    {
    }
    virtual ~TConsoleObject() = default;
    TConsoleObject(const TConsoleObject &) = delete;
    TConsoleObject &operator=(const TConsoleObject &) = delete;

    virtual bool Dispatch(const QString &Name, QString &Args) = 0;
    bool Execute(const QString &Name, QString &Args) { return Dispatch(Name, Args); }
    virtual QStringList SplitArguments(const QString &Args) const;
    void Output(const QString &Msg);
    TConsole *Console() const { return FConsole; }

  private:
    TConsole *FConsole;
};

// One row of a class's command table.
template <class T> struct TCommand {
    const char *Name;
    void (T::*Run)(QString &Args);
};

// Runs the command Name of Table on Self; false when the table has none of that name.
template <class T, std::size_t N>
bool RunCommand(T *Self, const TCommand<T> (&Table)[N], const QString &Name, QString &Args)
{
    const QString Key = Name.left(255);
    for (const TCommand<T> &Command : Table)
        if (Key.compare(QLatin1String(Command.Name), Qt::CaseInsensitive) == 0) {
            (Self->*Command.Run)(Args);
            return true;
        }
    return false;
}

// The base of every registered object: About, Version, ShowMessage, RGBToColor, the help
// listing, and the query-and-set pattern of property commands.
class TMainComponent : public TConsoleObject
{
  public:
    using TConsoleObject::TConsoleObject;

    bool Dispatch(const QString &Name, QString &Args) override;
    // Appends Prefix + help text + Suffix for every command, the parent's first.
    virtual void ListCommands(QStringList &Lines, const QString &Prefix, const QString &Suffix) const;

  protected:
    static void AddHelp(QStringList &Lines, const QString &Prefix, const QString &Suffix,
                        std::initializer_list<const char *> Texts);
    // "Name  = value" for a query, "Name := value" after a set.
    void Reply(const QString &Name, bool Set, const QString &Value);

    enum TArgCount { acAny, acOne };
    // A property read with Get and written with Set: with no argument a query; with arguments
    // (any number for acAny, exactly one for acOne; else nothing at all) Parse turns the first
    // into the new value, and the reply shows Show of the value read back.
    template <class V>
    void Property(const QString &Name, const QString &Args, TArgCount Count, const std::function<V()> &Get,
                  const std::function<void(V)> &Set, const std::function<V(const QString &)> &Parse,
                  const std::function<QString(V)> &Show)
    {
        const QStringList List = SplitArguments(Args);
        if (List.isEmpty())
            return Reply(Name, false, Show(Get()));
        if (Count == acOne && List.size() != 1)
            return;
        Set(Parse(List.first()));
        Reply(Name, true, Show(Get()));
    }
    void BooleanProperty(const QString &Name, const QString &Args, TArgCount Count, const std::function<bool()> &Get,
                         const std::function<void(bool)> &Set);
    // An enumeration by ordinal or by a name of List; an ordinal out of range keeps the value.
    void EnumProperty(const QString &Name, const QString &Args, TArgCount Count, const QString &List,
                      const std::function<int()> &Get, const std::function<void(int)> &Set);
    // A colour from one argument (ParseColor) or three (an RGB triple); any other count sets
    // nothing but still replies as a set.
    void ColorProperty(const QString &Name, const QString &Args, const std::function<std::uint32_t()> &Get,
                       const std::function<void(std::uint32_t)> &Set);

  private:
    void About(QString &Args);
    void Version(QString &Args);
    void ShowMessage(QString &Args);
    void RGBToColor(QString &Args);
};
