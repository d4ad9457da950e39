#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>

// One entry as a folder engine reports it.
struct TFillEntry {
    QString Name;
    quint32 Attributes = 0; // fa* bits
    QDateTime Modified;     // an instant (UTC or local); shown in local time
    qint64 Size = 0;
    QDateTime Created;      // likewise
    QDateTime Accessed;     // likewise
    QVariant ArchiveEntry;  // the engine's CurrentEntry for a stored archive file; null otherwise
};

// The shape of every folder engine. Fill() runs synchronously on the calling thread and reports
// each entry through OnAddEntry until it is done, the receiver sets Cancel or Terminated returns
// true; OnProgress comes at most every 300 ms, OnMessage with a status or error text. Engines
// never touch a list.
class TFileListViewFill
{
public:
    virtual ~TFileListViewFill() = default;
    virtual void Fill() = 0;

    std::function<void(const TFillEntry &Entry, bool &Cancel)> OnAddEntry;
    std::function<void(const QString &Text, int Code)> OnMessage;
    // Asked before every entry read, also one the mask filters out, so that a cancelled load of a
    // huge folder that shows few entries still ends at once.
    std::function<bool()> Terminated;
    std::function<void(TFileListViewFill &Engine)> OnProgress;

    qint64 EntryCount = 0;    // entries reported so far; read by the OnProgress receiver
    QSet<QString> FolderNames; // the names of the folder entries reported; read after Fill()
};
