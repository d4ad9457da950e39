#pragma once

#include "core/WorkerThread.h"
#include "fileops/core/OverwriteDecision.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

enum TCopyKind : std::uint8_t { ckCopy = 0, ckMove = 1, ckDelete = 2 };

// Job states as the progress window shows them; 0 and 5 are never sent.
enum TCopyState : std::uint8_t {
    csPreparing = 0,
    csCounting = 1,
    csCopying = 2,
    csMoving = 3,
    csDeleting = 4,
    csWaiting = 5,
    csDone = 6,
};

// A clash handed to the overwrite dialog: the file in the target and the incoming one.
struct TOverwriteQuestion {
    QString ExistingPath;   // for an archive entry: the archive file, "/" and the entry's path
    QString SourcePath;     // for an archive entry: the archive file, "/" and the entry's path
    qint64 SourceSize = -1; // -1 for a plain file (the dialog reads the file); an entry's size
    QDateTime SourceDate;   // an entry's time; only used when SourceSize is not -1
    int Mode = omThisFile;  // the job's current mode, omThisFile or omNotThisFile
    qint64 ExistingSize = -1; // as SourceSize, for the existing side (an entry of a target archive)
    QDateTime ExistingDate;   // as SourceDate
};

// One copy, move or delete job over a transfer list (TransferList.h: plain files and folders with
// lossless paths, FileNameCodec, or the entries of one archive), run on its own worker. Entries
// are extracted below a plain target (never moved); plain files and folders are added to a ZIP
// or 7-Zip target; ZIP entries are deleted. Each archive the job uses is held (ArchiveBusy.h)
// until the job ends, also when it is stopped; a job that finds one held is refused.
//
// The owner (the progress window) constructs it suspended, sets the fields, events and
// questions below, then calls Start(); the job deletes itself when it has ended (TWorkerThread).
// Cancel: Detach() then Terminate(); pause: SetPaused(), a gate the worker passes at every block.
//
// Progress numbers are stored by the worker only (atomics below) and read by the window from its
// timers; the worker never waits for the user-interface thread because of progress. Events run
// on the user-interface thread: OnCopyStateChanged and OnCopyError once per occurrence, in order;
// OnCurrentFileChanged, OnCopyProgress and OnFileDone are coalesced into one hand-over, posted at
// most every CoalesceMs and only when the last one has run; each reports the numbers as they are
// when it runs (OnFileDone the file done last), and a change is reported before the next state
// change (so before csDone). No event runs after a stop. Every error text is also logged (kind
// lkError, importance 1000) when it occurs, so none is lost with a window closed or a job stopped.
// The two questions run on the user-interface thread while the worker waits for the answer.
class TFileCopyThread : public TWorkerThread
{
    Q_OBJECT
public:
    // BufferSize: bytes per block (the setting CopyBufferSize, at least 10); it bounds the
    // progress steps. AskBeforeOverwrite off overwrites every existing target without asking.
    TFileCopyThread(int BufferSize, bool AskBeforeOverwrite, QObject *Owner = nullptr);
    ~TFileCopyThread() override;

    // Fields, set by the owner before Start().
    bool AskBeforeOverwrite;
    bool CancelOnReadError = true;
    bool ApplySourceDate = true;
    bool ApplySourceAttr = false; // permission bits
    bool AskBeforeDelete = true;
    TCopyKind Kind = ckCopy;
    QStringList List; // the transfer list: full paths without a trailing "/", or an archive list
    QString Target;   // the target folder of a copy or move; "ZIP://" or "7ZIP://" inside an archive

    // Events; set before Start(), run on the user-interface thread.
    std::function<void(TFileCopyThread *Sender, int State)> OnCopyStateChanged;
    std::function<void(TFileCopyThread *Sender, const QString &CurrentFile)> OnCurrentFileChanged;
    std::function<void(TFileCopyThread *Sender, const QString &CurrentFile, const QString &TargetFolder,
        qint64 Position, qint64 Size)>
        OnCopyProgress;
    std::function<void(TFileCopyThread *Sender, const QString &CurrentFile)> OnFileDone;
    std::function<void(TFileCopyThread *Sender, const QString &Text)> OnCopyError;

    // Questions; set before Start(), run on the user-interface thread while the worker waits.
    // The overwrite dialog returns the new mode (0-15); mode 14 means it has renamed the existing
    // file. Unset, a clash keeps the existing file. The delete confirmation gets the message
    // and returns Yes; unset, nothing is deleted.
    std::function<int(const TOverwriteQuestion &Question)> OnAskOverwrite;
    std::function<bool(const QString &Message)> OnConfirmDelete;

    // Progress numbers: written by the worker only, read by anyone at any time.
    std::atomic<int> State{csPreparing};
    std::atomic<qint64> TotalFiles{0}, FilesDone{0};
    std::atomic<qint64> TotalSize{0}, DoneSize{0};
    std::atomic<qint64> CurrentSize{0}, CurrentPos{0};
    // Bytes copied since the window last took a speed sample; the window takes it with
    // SpeedBytes.exchange(0), the worker adds to it.
    std::atomic<qint64> SpeedBytes{0};
    const QDateTime StartTime; // set at construction
    // The file being worked on and its target folder; any thread (copies under a lock).
    QString CurrentFile() const;
    QString CurrentTargetFolder() const;

    // A delete of List without questions (AskBeforeDelete off) that runs to its end even when
    // told to stop, since an exit wait stops every worker; used for the program's temporary
    // folders. Links are removed, never followed.
    static TFileCopyThread *NewSilentDelete(const QStringList &List, QObject *Owner = nullptr);

    // The remembered overwrite answer; worker only while it runs, readable when it has ended.
    int OverwriteMode() const { return FOverwriteMode; }

protected:
    void Execute() override;

private:
    class TJob;
    friend class TJob;

    void SetCurrent(const QString &File, const QString &TargetFolder);
    void RaiseState(int NewState);
    void RaiseError(const QString &Text);
    enum TCoalesced : unsigned { ceCurrentFile = 1, ceProgress = 2, ceFileDone = 4 };
    // Notes Events (0 for none) and posts the hand-over when its time slice allows, or Now.
    void RaiseCoalesced(unsigned Events, bool Now = false);
    void RaiseCurrentFileChanged();
    void RaiseProgress();
    void RaiseFileDone();

    const int FBufferSize;
    bool FRunsToEnd = false; // set before Start(), read by the worker
    int FOverwriteMode = omThisFile; // worker only while it runs

    mutable std::mutex FCurrentLock; // guards FCurrentFile, FCurrentTargetFolder and FDoneFile
    QString FCurrentFile;
    QString FCurrentTargetFolder;
    QString FDoneFile;

    static constexpr qint64 CoalesceMs = 50;
    // The coalesced events not reported yet: bits set by the worker, taken by the hand-over.
    std::atomic<unsigned> FCoalesced{0};
    // Set by the worker when it posts the hand-over, cleared on the user-interface thread when it runs.
    std::atomic<bool> FCoalescedPending{false};
    QElapsedTimer FSincePosted; // worker only
};
