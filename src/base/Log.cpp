#include "Log.h"

#include "LogRows.h"
#include "base/TranslationStrings.h"
#include "core/FileNameCodec.h"
#include "core/HandOverEvent.h"
#include "core/LocaleText.h"
#include "core/SafeSave.h"
#include "platform/DriveList.h"
#include "platform/SystemInfo.h"

#include <QCoreApplication>
#include <QLocale>
#include <QMutex>
#include <QTextStream>
#include <QThread>
#include <QTime>

namespace {

// The log's one lock: guards the instance pointer and serializes writers. Recursive because
// showing the window may run code that logs again on the same thread.
QRecursiveMutex &LogLock()
{
    static QRecursiveMutex Lock;
    return Lock;
}

TLog *CurrentLog = nullptr; // guarded by LogLock()

QString KibibyteText(qint64 Bytes)
{
    return QLocale().toString((Bytes + 1023) / 1024) + QLatin1Char(' ') + Tr(TStr::FileListView_KB);
}

// Every failed save of a whole file is a message to the user; with no log (at exit, or in a
// tool without one) it goes to the standard error.
void LogSaveFailure(const QString &FileName, const QString &ErrorText)
{
    const QString Text = ReplacePlaceholders(Tr(TStr::Trans_MainForm_SaveFile_Error),
                                             {QStringLiteral("%FILENAME%"), QStringLiteral("%ERROR%")},
                                             {DisplayFileName(FileName), ErrorText});
    if (TLog::Instance())
        Log(Text, lkError, 1000);
    else
        QTextStream(stderr) << Text << '\n';
}

} // namespace

void Log(const QString &Text, int Kind, int Importance)
{
    try {
        QMutexLocker Guard(&LogLock());
        TLog *Current = CurrentLog;
        if (!Current || Importance < Current->VerboseLevel())
            return;
        if (QThread::currentThread() == Current->thread()) {
            Current->Write(Text, Kind, Importance);
            return;
        }
        // Posting while holding the lock keeps the log alive until the call is queued; a call
        // still queued when the log is destroyed is dropped with it.
        PostHandOver(Current, [Current, Text, Kind, Importance] { Current->Write(Text, Kind, Importance); });
    } catch (...) {
        // logging never raises to its caller
    }
}

bool TLog::event(QEvent *Event)
{
    return RunHandOver(Event) || QObject::event(Event);
}

TLog::TLog(bool DeveloperMode)
    : FVerboseLevel(DeveloperMode ? 30 : 50)
    , FRows(new TLogRows(this))
{
}

void TLog::Create(bool DeveloperMode)
{
    QMutexLocker Guard(&LogLock());
    if (!CurrentLog)
        CurrentLog = new TLog(DeveloperMode);
    TSafeSave::SetFailureReporter(LogSaveFailure);
}

TLog *TLog::Instance()
{
    QMutexLocker Guard(&LogLock());
    return CurrentLog;
}

void TLog::Write(const QString &Text, int Kind, int Importance)
{
    QMutexLocker Guard(&LogLock());
    if (CurrentLog != this || Importance < VerboseLevel())
        return;
    const int MaxWidth = WrapWidth ? WrapWidth() : 0;
    const QStringList Lines = WrapLogText(Text, MaxWidth, MaxWidth > 0 ? TextWidth : nullptr);
    FRows->AddEntry(LongTimeText(QTime::currentTime()), Kind > 2 ? int(lkSystem) : Kind, Lines);
    // Auto-open is always on, so every entry kept shows the window.
    if (ShowWindow)
        ShowWindow();
}

bool TLog::SaveLog(const QString &FileName)
{
    const bool Saved = SaveFileWhole(FileName, FRows->SaveText().toUtf8(), {.MakeFolders = true});
    if (Saved)
        Log(QStringLiteral("MainForm:LogWindow:Log successfully saved!"), lkNotice, 100000);
    else
        Log(QStringLiteral("MainForm:LogWindow:Could not save log file!"), lkError, 100000);
    return Saved;
}

void TLog::LogSystemInformation()
{
    Log(QStringLiteral("MainForm:LogWindow:Getting system information"), lkInformation, 15);
    Log(QStringLiteral("Operating system: ") + OperatingSystemVersionText(), lkInformation, 100);
    Log(QStringLiteral("Operating system name: ") + OperatingSystemName(), lkInformation, 100);
    const TMemoryStatus Memory = PhysicalMemory();
    Log(QStringLiteral("Phys. memory total: ") + KibibyteText(Memory.Total), lkInformation, 100);
    Log(QStringLiteral("Phys. memory avail: ") + KibibyteText(Memory.Available), lkInformation, 100);
    if (ScreenResolution)
        Log(QStringLiteral("Resolution: ") + ScreenResolution(), lkInformation, 100);
    Log(QStringLiteral("Number of drives: ") + QString::number(ReadDrives().size()), lkInformation, 100);
}

void TLog::Shutdown(const QString &LogFileName)
{
    TLog *Current = Instance();
    if (!Current)
        return;
    // Written before the lock is taken for the final save, so nothing re-enters it.
    Current->LogSystemInformation();
    QMutexLocker Guard(&LogLock());
    // Gone before the save, so that a failure to write Log.txt reaches the standard error
    // instead of a log that nobody will see.
    CurrentLog = nullptr;
    Current->SaveLog(LogFileName);
    delete Current;
}
