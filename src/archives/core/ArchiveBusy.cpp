/*
 * Guards one process-wide set of file keys with a mutex, and lets each TArchiveHold own at most
 * one of them. FKey is filled only when the insert succeeded, so an object that lost the race
 * gives nothing back when it ends. Moving hands the key over and empties the source, so a key is
 * released once.
 */
#include "ArchiveBusy.h"

#include "base/TranslationStrings.h"

#include <QFileInfo>
#include <QSet>

#include <mutex>

namespace {

std::mutex HeldLock;
QSet<QString> &HeldArchives()
{
    static QSet<QString> Held;
    return Held;
}

// One key per file, however the path to it is spelled.
QString KeyOf(const QString &Archive)
{
    const QFileInfo Info(Archive);
    // The canonical path is empty for a file that does not exist, so the absolute path serves as
    // its key.
    const QString Canonical = Info.canonicalFilePath();
    return Canonical.isEmpty() ? Info.absoluteFilePath() : Canonical;
}

} // namespace

TArchiveHold::TArchiveHold(const QString &Archive)
{
    const QString Key = KeyOf(Archive);
    std::lock_guard Guard(HeldLock);
    if (!HeldArchives().contains(Key)) {
        HeldArchives().insert(Key);
        FKey = Key;
    }
}

TArchiveHold::~TArchiveHold()
{
    Release();
}

TArchiveHold::TArchiveHold(TArchiveHold &&Other) noexcept
    : FKey(std::exchange(Other.FKey, QString()))
{
}

TArchiveHold &TArchiveHold::operator=(TArchiveHold &&Other) noexcept
{
    if (this != &Other) {
        Release();
        FKey = std::exchange(Other.FKey, QString());
    }
    return *this;
}

void TArchiveHold::Release()
{
    if (FKey.isEmpty())
        return;
    std::lock_guard Guard(HeldLock);
    // The stored key is removed rather than worked out again, since the path may resolve
    // differently by now.
    HeldArchives().remove(FKey);
    FKey.clear();
}

bool ArchiveBusy(const QString &Archive)
{
    const QString Key = KeyOf(Archive);
    std::lock_guard Guard(HeldLock);
    return HeldArchives().contains(Key);
}

QString ArchiveBusyText(TFolderType Type)
{
    switch (Type) {
    case ftRAR:
        return Tr(TStr::FileListView_Rar_RarInUsage);
    case ft7zip:
        return Tr(TStr::FileListView_7Zip_7zipInUsage);
    default:
        break;
    }
    return Tr(TStr::FileListView_Zip_ZipInUsage);
}
