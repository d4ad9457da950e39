#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

// What the copy engine needs of an archive (ZIP, RAR, 7-Zip) that a job extracts entries from:
// lent by a browser window, which refuses other archive work while the job marks it busy.
// Every method runs on the job's worker thread; SetBusy must be an atomic store, since the
// browser windows read the mark on the user-interface thread without a lock.
class TCopyArchive
{
public:
    virtual ~TCopyArchive() = default;

    struct TEntry {
        QString Name; // path inside the archive, "/" separated
        qint64 Size = 0;
        QDateTime Modified;
    };
    // Called with (bytes done, bytes total); returning false asks the archive to stop.
    using TProgress = std::function<bool(qint64 Done, qint64 Total)>;

    virtual void SetBusy(bool Busy) = 0;
    // The entry of that name, compared without regard to case; none when the archive lacks it.
    virtual std::optional<TEntry> FindEntry(const QString &Name) = 0;
    // Writes the entry's data to TargetFile (a new file); false with Error on failure.
    virtual bool Extract(const TEntry &Entry, const QString &TargetFile, const TProgress &Progress, QString &Error) = 0;
};
