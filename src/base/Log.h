#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>

class TLogRows;

// Kinds of log entries; any value above 2 is stored as lkSystem.
enum TLogKind : int { lkInformation = 0, lkError = 1, lkNotice = 2, lkSystem = 3 };

// Writes an entry from any thread at any time; does nothing before the log exists and after it
// is gone. Entries from workers are queued to the user-interface thread; the writer never waits.
void Log(const QString &Text, int Kind, int Importance);

// The program's one log. Created on the user-interface thread before the main window and
// destroyed at the very end; the log window binds itself to it through the hooks below.
class TLog : public QObject
{
    Q_OBJECT
public:
    static void Create(bool DeveloperMode);
    // Writes the system information and Logs/Log.txt, then destroys the log.
    static void Shutdown(const QString &LogFileName);
    static TLog *Instance();

    int VerboseLevel() const { return FVerboseLevel.load(); }
    void SetVerboseLevel(int Level) { FVerboseLevel = Level; }
    TLogRows *Rows() const { return FRows; }

    // Writes one entry; user-interface thread only (Log() routes here).
    void Write(const QString &Text, int Kind, int Importance);
    bool SaveLog(const QString &FileName);
    void LogSystemInformation();

    // Hooks of the log window (user-interface thread only; empty until the window binds).
    std::function<int(const QString &)> TextWidth; // width of a text in the list's font
    std::function<int()> WrapWidth;                 // the "Log" column's width minus 20
    std::function<void()> ShowWindow;
    std::function<QString()> ScreenResolution;      // "<width>x<height>"

protected:
    bool event(QEvent *Event) override; // runs the entries other threads hand over

private:
    explicit TLog(bool DeveloperMode);

    std::atomic<int> FVerboseLevel; // written on the user-interface thread, read anywhere
    TLogRows *FRows;
};
