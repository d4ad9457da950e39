#pragma once

#include "folders/core/FolderType.h"

#include <QString>

// The archives a running job holds. While one is held, every other operation on it (a second
// job, a reload of a window showing it, an extraction for opening, a change by a file command)
// is refused with ArchiveBusyText. One process-wide registry, any thread.
class TArchiveHold
{
public:
    TArchiveHold() = default;
    // Takes Archive (an archive file's path); Held() is false when it was held already.
    explicit TArchiveHold(const QString &Archive);
    ~TArchiveHold();
    TArchiveHold(TArchiveHold &&Other) noexcept;
    TArchiveHold &operator=(TArchiveHold &&Other) noexcept;
    TArchiveHold(const TArchiveHold &) = delete;
    TArchiveHold &operator=(const TArchiveHold &) = delete;

    bool Held() const { return !FKey.isEmpty(); }
    void Release();

private:
    QString FKey;
};

// Whether a job holds Archive now.
bool ArchiveBusy(const QString &Archive);
// The refusal of an operation on a held archive of Type.
QString ArchiveBusyText(TFolderType Type);
