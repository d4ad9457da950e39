#include "FolderWatchThread.h"

#include "base/Log.h"
#include "core/FileNameCodec.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint32_t ChangeEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_MODIFY | IN_CLOSE_WRITE;
constexpr uint32_t GoneEvents = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED;

// Reads every pending event; returns the union of their masks.
uint32_t DrainEvents(int Fd)
{
    alignas(inotify_event) char Buffer[16384];
    uint32_t Mask = 0;
    for (;;) {
        const ssize_t Length = read(Fd, Buffer, sizeof Buffer);
        if (Length <= 0)
            return Mask; // EAGAIN: nothing more pending
        for (ssize_t Offset = 0; Offset < Length;) {
            const auto *Event = reinterpret_cast<const inotify_event *>(Buffer + Offset);
            Mask |= Event->mask;
            Offset += ssize_t(sizeof(inotify_event) + Event->len);
        }
    }
}

} // namespace

TFolderWatchThread::TFolderWatchThread(const QString &Folder, const QDateTime &ListedAt, QObject *Owner)
    : TWorkerThread(Owner)
    , FFolder(Folder)
    , FListedAt(ListedAt)
    , FWakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    , FWakeError(FWakeFd < 0 ? errno : 0)
{
    SetThreadPriority(tpLowest);
}

TFolderWatchThread::~TFolderWatchThread()
{
    if (FWakeFd >= 0)
        close(FWakeFd);
}

void TFolderWatchThread::WakeToTerminate()
{
    if (FWakeFd < 0)
        return;
    const std::uint64_t One = 1;
    [[maybe_unused]] const ssize_t Written = write(FWakeFd, &One, sizeof One);
}

void TFolderWatchThread::Execute()
{
    const auto Notify = [this] {
        if (!Terminated())
            Synchronize([this] {
                if (OnFolderChanged)
                    OnFolderChanged();
            });
    };
    errno = FWakeError;
    const int Fd = FWakeFd < 0 ? -1 : inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (Fd < 0 ||
        inotify_add_watch(Fd, EncodeFileName(FFolder).constData(), ChangeEvents | GoneEvents | IN_ONLYDIR) < 0) {
        Log(QStringLiteral("MainForm:FileListView:FolderWatchThread:Can not watch ") + FFolder + QStringLiteral(": ") +
                qt_error_string(errno),
            lkNotice, 10);
        if (Fd >= 0)
            close(Fd);
        Notify(); // gone since it was listed, say: the list reads it once more and shows why
        return;
    }
    // File times come from a clock that may lag the precise one by a tick: a margin of a few.
    struct stat St {
    };
    if (stat(EncodeFileName(FFolder).constData(), &St) == 0 &&
        qint64(St.st_mtim.tv_sec) * 1000 + St.st_mtim.tv_nsec / 1000000 >= FListedAt.toMSecsSinceEpoch() - 50)
        Notify();
    QElapsedTimer Clock;
    Clock.start();
    qint64 Reference = 0; // ms on Clock: the last notification, moved back by the quiet time
    int Pending = 0;
    while (!Terminated()) {
        // Without a change counted there is nothing to time: asleep until a change or Terminate().
        const int Timeout = Pending == 0 ? -1 : int(std::max<qint64>(0, Reference + WaitMs + 1 - Clock.elapsed()));
        pollfd Wait[2] = {{Fd, POLLIN, 0}, {FWakeFd, POLLIN, 0}};
        if (poll(Wait, 2, Timeout) > 0 && (Wait[0].revents & POLLIN)) {
            const uint32_t Mask = DrainEvents(Fd);
            if (Mask & GoneEvents) {
                Notify(); // the list reads the folder once more and shows why it cannot
                break;
            }
            if (Mask) {
                ++Pending;
                Reference = Clock.elapsed() - QuietMs;
            }
        }
        if (Pending > 0 && Clock.elapsed() - Reference > WaitMs) {
            Reference = Clock.elapsed();
            Pending = 0;
            Notify();
        }
    }
    close(Fd);
}
