/*
 * Keeps one set of the archives in use, shared by the whole process and guarded by one mutex. A
 * TArchiveHold enters its key on construction and removes it in Release, which the destructor and
 * the move assignment also call; ArchiveBusy looks in the same set. An empty FKey means that the
 * object holds nothing. Keys are worked out before the lock is taken, so a slow disk does not hold
 * up other threads.
 */
#include "ArchiveBusy.h"

#include "base/TranslationStrings.h"
#include "core/FileNameCodec.h"

#include <QSet>
#include <cstdlib>
#include <mutex>

namespace {

std::mutex HeldLock;
// The caller must hold HeldLock for as long as it uses the returned set.
QSet<QString> &HeldArchives()
{
    static QSet<QString> Held;
    return Held;
}

// One key per file, however the path to it is spelled (paths are absolute here).
QString KeyOf(const QString &Archive)
{
    char *Real = ::realpath(EncodeFileName(Archive).constData(), nullptr);
    // A path that cannot be resolved, such as that of a file not made yet, serves as its own key.
    if (!Real)
        return Archive;
    const QString Key = DecodeFileName(QByteArrayView(Real));
    std::free(Real);
    return Key;
}

} // namespace

TArchiveHold::TArchiveHold(const QString &Archive)
{
    const QString Key = KeyOf(Archive);
    std::lock_guard Guard(HeldLock);
    // Test and insertion share one lock, so of two threads just one gets the archive. The other's
    // FKey stays empty, and its destructor leaves the winner's entry alone.
    if (!HeldArchives().contains(Key)) {
        HeldArchives().insert(Key);
        FKey = Key;
    }
}

TArchiveHold::~TArchiveHold()
{
    Release();
}

// The entry in the set stays; it changes hands because Other is left empty and releases nothing.
TArchiveHold::TArchiveHold(TArchiveHold &&Other) noexcept
    : FKey(std::exchange(Other.FKey, QString()))
{
}

TArchiveHold &TArchiveHold::operator=(TArchiveHold &&Other) noexcept
{
    // Without this test a self-assignment would give up the hold.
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
