#pragma once

#include "fileops/core/Copy_thread.h"
#include "fileops/core/TransferEstimate.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QTreeWidget;
class TFileList;

// The progress window of one copy, move or delete job: it creates and starts the job, shows its
// progress from timers that read the numbers the worker stores, logs its steps and errors,
// pauses, resumes and cancels it, reloads the one list it was given when the job has ended, and
// can close itself after a countdown. Every error the job reports also goes to the program's log,
// and a job that reported one keeps its window open until the user closes it. It frees itself
// when closed; while a job runs (or after one ended, until Close or the countdown) a close
// request is refused, except by CloseForExit.
class TCopy_Form : public QWidget
{
    Q_OBJECT
  public:
    explicit TCopy_Form(QWidget *Owner = nullptr);
    ~TCopy_Form() override;

    // The starters: one job per window. Reload, when given, loads its folder again once the
    // job has ended.
    void StartCopy(const QStringList &List, const QString &Target, TFileList *Reload = nullptr);
    void StartMove(const QStringList &List, const QString &Target, TFileList *Reload = nullptr);
    // Ask false deletes without the confirmation (a forced delete).
    void StartDelete(const QStringList &List, bool Ask, TFileList *Reload = nullptr);

    // The running job; null before the start, after its end and after a cancel.
    TFileCopyThread *Job() const { return FJob; }
    bool JobRunning() const { return FJob != nullptr; }
    // Row Row's value in the status table, as shown.
    QString StatusValue(int Row) const;

    void PauseResumeClick();
    void CancelCloseClick();

    // Every progress window that exists, and whether one of them still runs its job.
    static QList<TCopy_Form *> OpenForms();
    static bool AnyJobRunning();
    // Ends a question the job waits for (overwrite, delete, rename) with the answer that changes
    // nothing: cancel, No. For a program exit that cannot wait for the user.
    void EndQuestions();
    // The program's exit: stops the job as Cancel does (without reloading a list) and closes the
    // window, whatever its state. Not inside a hand-over, where a question may still be open.
    void CloseForExit();

  protected:
    void closeEvent(QCloseEvent *Event) override;

  private:
    enum { StatusRows = 9 };
    void Start(TCopyKind Kind, const QStringList &List, const QString &Target, bool Ask, TFileList *Reload);
    void SetRow(int Row, const QString &Text);
    void AddLogLine(const QString &Text, bool Error);
    void CopyStateChanged(int State);
    void CurrentFileChanged();
    void FilesDoneChanged();
    void ShowTimes(qint64 Done, qint64 Total);
    void CopyError(const QString &Text);
    void Terminated();
    TFileCopyThread *StopJob();
    void ReloadList();
    void DisplayRefreshTimer();
    void StatusListViewRefresh();
    void CloseTimerTimer();
    void CloseDialogClick();

    QLabel *FCurrentFileLabel, *FTotalLabel;
    QProgressBar *FCurrentFileBar, *FTotalBar;
    QTreeWidget *FStatusList, *FLogList;
    QCheckBox *FCloseDialog;
    QPushButton *FPauseResume, *FCancelClose;
    QTimer *FDisplayRefresh, *FStatusRefresh, *FCloseTimer;

    QPointer<TFileCopyThread> FJob;
    QPointer<TFileList> FReload;
    QString FTarget;
    QString FRows[StatusRows];
    bool FRowsChanged = false;
    QElapsedTimer FSpeedClock; // since the last speed sample
    TTransferEstimate FEstimate;
    int FCountdown = 1;
    bool FMayClose = false;
    bool FErrorReported = false; // the window then stays open until the user closes it
};
