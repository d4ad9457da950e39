/*
 * Builds and drives the progress window of one file job. Start gives the job its settings and
 * callbacks; the callbacks write log lines and store row texts through SetRow, while two timers
 * poll the job's counters and bring them to the labels, the bars and the table. FJob is the state
 * the rest turns on: it is set before the job starts, cleared by Terminated or StopJob, and code
 * that uses it relies on a null test, its own or its caller's. Whether the window may close is
 * decided by FMayClose alone, so a path that wants it gone sets that flag before calling close.
 */
#include "Copy_Form_main.h"

#include "CopyBoxes.h"
#include "Copy_Override.h"
#include "TitleBand.h"
#include "app/core/Configuration.h"
#include "base/Log.h"
#include "base/LogRows.h"
#include "base/TranslationStrings.h"
#include "browser/core/FileList.h"
#include "core/FileNameCodec.h"
#include "core/LocaleText.h"
#include "folders/core/helper_functions.h"
#include "folders/ui/CentredWindow.h"
#include "folders/ui/PlainText.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The captions stand in the order of the row constants below. The constructor reads them by row
// number, so a new row needs its entry at the same place in both lists and a larger StatusRows.
const TStr StatusCaptions[] = {
    TStr::Trans_CopyForm_Status_Status,        TStr::Trans_CopyForm_Status_FileName,
    TStr::Trans_CopyForm_Status_FileSize,      TStr::Trans_CopyForm_Status_TargetFolder,
    TStr::Trans_CopyForm_Status_Speed,         TStr::Trans_CopyForm_Status_Files,
    TStr::Trans_CopyForm_Status_TimeRemaining, TStr::Trans_CopyForm_Status_TimeRunning,
    TStr::Trans_CopyForm_Status_Sizes,
};
// These numbers index StatusCaptions, FRows and the table's top-level items alike.
enum : int { rowStatus, rowFileName, rowFileSize, rowTarget, rowSpeed, rowFiles, rowRemaining, rowRunning, rowSizes };

const int LogColumnWidth = 410;

QLabel *BoldLabel(const QString &Text, QWidget *Parent)
{
    auto *Label = new QLabel(Text, Parent);
    Label->setTextFormat(Qt::PlainText);
    QFont Bold = Label->font();
    Bold.setBold(true);
    Label->setFont(Bold);
    return Label;
}

QTreeWidget *ReportList(const char *Name, int FirstWidth, QWidget *Parent)
{
    auto *List = new QTreeWidget(Parent);
    List->setObjectName(QString::fromLatin1(Name));
    List->setColumnCount(2);
    List->setHeaderHidden(true);
    List->setColumnWidth(0, FirstWidth);
    List->setRootIsDecorated(false);
    List->setSelectionBehavior(QAbstractItemView::SelectRows);
    List->setEditTriggers(QAbstractItemView::NoEditTriggers);
    List->setUniformRowHeights(true);
    return List;
}

QProgressBar *Bar(const char *Name, QWidget *Parent)
{
    auto *Bar = new QProgressBar(Parent);
    Bar->setObjectName(QString::fromLatin1(Name));
    Bar->setRange(0, 100);
    Bar->setValue(0);
    Bar->setTextVisible(false);
    Bar->setFixedHeight(15);
    QPalette White = Bar->palette();
    White.setColor(QPalette::Base, Qt::white);
    Bar->setPalette(White);
    return Bar;
}

// Adding half of Whole before the division rounds to the nearest percent: 2 of 3 gives (200 + 1) /
// 3 = 67, where plain division would give 66. An empty file or a total not yet known gives 0
// instead of a division by zero, and the clamp keeps the bar in range when Part has run past
// Whole.
int Percent(qint64 Part, qint64 Whole)
{
    return Whole > 0 ? int(std::clamp<qint64>((Part * 100 + Whole / 2) / Whole, 0, 100)) : 0;
}

// Without a slash lastIndexOf gives -1, so the cut starts at 0 and the whole text is kept.
QString FileNamePart(const QString &Path)
{
    return VisibleName(Path.mid(Path.lastIndexOf(QLatin1Char('/')) + 1));
}

// A span of time as the time rows show it, hours:minutes:seconds: a time of day in the locale's
// format would read "12:00:18 AM" for 18 seconds in a 12-hour locale.
QString DurationText(qint64 Seconds)
{
    // 3725 seconds give 3725 / 3600 = 1, 62 % 60 = 2 and 5, shown as 01:02:05. Hours are not
    // wrapped at a day; two digits are only the minimum width, so 100 hours read 100:00:00.
    return QStringLiteral("%1:%2:%3")
        .arg(Seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(Seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(Seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

// A system menu and a minimise button, no maximise: the window keeps its size.
TCopy_Form::TCopy_Form(QWidget *Owner)
    : QWidget(Owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , FCurrentFileLabel(new QLabel(this))
    , FTotalLabel(new QLabel(this))
    , FCurrentFileBar(Bar("CurrentFileProgress_Bar", this))
    , FTotalBar(Bar("TotalProgress_Bar", this))
    , FStatusList(ReportList("StatusListView", 240, this))
    , FLogList(ReportList("LogListView", 80, this))
    , FCloseDialog(new QCheckBox(Tr(TStr::Trans_CopyForm_CloseDialogCaption), this))
    , FPauseResume(new QPushButton(Tr(TStr::Trans_CopyForm_Pause), this))
    , FCancelClose(new QPushButton(Tr(TStr::Trans_CopyForm_Cancel), this))
    , FDisplayRefresh(new QTimer(this))
    , FStatusRefresh(new QTimer(this))
    , FCloseTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("Copy_Form"));
    // An accepted close deletes the object, so nobody may use a pointer to the window after close
    // has succeeded. closeEvent is what holds this back while the job still needs the window.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(PlainWindowTitle(Tr(TStr::Trans_CopyForm_TitleCaption)));
    auto *Title = new TTitleBand(style()->standardIcon(QStyle::SP_DriveHDIcon), 16, true, this);
    Title->SetTitle(Tr(TStr::Trans_CopyForm_TitleCaption));
    FCurrentFileLabel->setObjectName(QStringLiteral("CurrentFileProgress_Label"));
    FCurrentFileLabel->setTextFormat(Qt::PlainText);
    FTotalLabel->setObjectName(QStringLiteral("TotalProgress_Label"));
    FTotalLabel->setTextFormat(Qt::PlainText);
    // The labels start with zero sizes because DisplayRefreshTimer fills them only once a job
    // exists, and its first tick comes half a second after construction.
    const QString Zero = FormatSize(0, true, 0);
    FCurrentFileLabel->setText(ReplacePlaceholders(
        Tr(TStr::Trans_CopyForm_CurrentFileProgress),
        {QStringLiteral("%CURRENTFILE:SIZE:DONE%"), QStringLiteral("%CURRENTFILE:SIZE:TOTAL%")}, {Zero, Zero}));
    FTotalLabel->setText(
        ReplacePlaceholders(Tr(TStr::Trans_CopyForm_TotalProgress),
                            {QStringLiteral("%TOTAL:SIZE:DONE%"), QStringLiteral("%TOTAL:SIZE:TOTAL%")}, {Zero, Zero}));

    // The status table: alternate rows tinted, captions bold, and the state's value too.
    FStatusList->setColumnWidth(1, 250);
    QFont Bold = FStatusList->font();
    Bold.setBold(true);
    // The items are added in row order, which lets StatusValue and StatusListViewRefresh find a
    // row by topLevelItem(Row).
    for (int Row = 0; Row < StatusRows; ++Row) {
        auto *Item = new QTreeWidgetItem(FStatusList, {Tr(StatusCaptions[Row]), QString()});
        Item->setFont(0, Bold);
        if (Row == rowStatus)
            Item->setFont(1, Bold);
        Item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        const QBrush Background(Row % 2 == 0 ? QColor(244, 246, 255) : QColor(Qt::white));
        Item->setBackground(0, Background);
        Item->setBackground(1, Background);
    }
    // The height is made to fit the rows exactly, so it can be worked out only after they exist:
    // sizeHintForRow(0) measures the first one, and the frame counts twice, for top and bottom.
    FStatusList->setFixedHeight(FStatusList->sizeHintForRow(0) * StatusRows + 2 * FStatusList->frameWidth() + 2);
    // A table to read, not to walk: no focus, so no focus box on its first row.
    FStatusList->setFocusPolicy(Qt::NoFocus);
    FStatusList->setSelectionMode(QAbstractItemView::NoSelection);
    FLogList->setFocusPolicy(Qt::ClickFocus);
    FLogList->setIconSize(QSize(16, 16));
    // The time with its icon, whatever the locale's format and the font.
    FLogList->setColumnWidth(0, FLogList->fontMetrics().horizontalAdvance(LongTimeText(QTime(23, 59, 59))) +
                                    FLogList->iconSize().width() + 24);
    // AddLogLine wraps its text to this width, so the column must be set before the first log line
    // is written at the end of the constructor.
    FLogList->setColumnWidth(1, LogColumnWidth);
    FLogList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    FCloseDialog->setObjectName(QStringLiteral("CloseDialog_CheckBox"));
    FCloseDialog->setChecked(ProgramSettings().CloseDialogAfterDone);
    FPauseResume->setObjectName(QStringLiteral("PauseResume_Button"));
    FCancelClose->setObjectName(QStringLiteral("CancelClose_Button"));
    FCancelClose->setDefault(true);
    auto *Buttons = new QHBoxLayout;
    Buttons->addWidget(FCloseDialog, 1);
    Buttons->addWidget(FPauseResume);
    Buttons->addWidget(FCancelClose);

    auto *Body = new QVBoxLayout;
    Body->setContentsMargins(8, 6, 8, 8);
    Body->addWidget(FCurrentFileLabel);
    Body->addWidget(FCurrentFileBar);
    Body->addWidget(FTotalLabel);
    Body->addWidget(FTotalBar);
    Body->addSpacing(4);
    Body->addWidget(BoldLabel(Tr(TStr::Trans_CopyForm_StatusCaption), this));
    Body->addWidget(FStatusList);
    Body->addWidget(BoldLabel(Tr(TStr::Trans_CopyForm_LogCaption), this));
    Body->addWidget(FLogList, 1);
    Body->addLayout(Buttons);
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->addWidget(Title);
    Layout->addLayout(Body);
    setFixedSize(542, 406);
    // Centred only now that the size is final.
    CentreOverMainWindow(this);

    // The sizes, speed and times are sampled twice a second, which keeps the speed readable; the
    // bars and changed table rows follow every 50 ms. The close timer is only prepared here and is
    // started by Terminated.
    FDisplayRefresh->setInterval(500);
    FStatusRefresh->setInterval(50);
    FCloseTimer->setInterval(1000);
    connect(FDisplayRefresh, &QTimer::timeout, this, &TCopy_Form::DisplayRefreshTimer);
    connect(FStatusRefresh, &QTimer::timeout, this, &TCopy_Form::StatusListViewRefresh);
    connect(FCloseTimer, &QTimer::timeout, this, &TCopy_Form::CloseTimerTimer);
    connect(FPauseResume, &QPushButton::clicked, this, &TCopy_Form::PauseResumeClick);
    connect(FCancelClose, &QPushButton::clicked, this, &TCopy_Form::CancelCloseClick);
    connect(FCloseDialog, &QCheckBox::clicked, this, &TCopy_Form::CloseDialogClick);
    FDisplayRefresh->start();
    FStatusRefresh->start();
    AddLogLine(Tr(TStr::Trans_CopyForm_Log_Initiating), false);
}

TCopy_Form::~TCopy_Form()
{
    // A window closed by the program's exit leaves its job to the exit's own cancel.
    if (FJob)
        FJob->Detach();
}

void TCopy_Form::StartCopy(const QStringList &List, const QString &Target, TFileList *Reload)
{
    Start(ckCopy, List, Target, true, Reload);
}

void TCopy_Form::StartMove(const QStringList &List, const QString &Target, TFileList *Reload)
{
    Start(ckMove, List, Target, true, Reload);
}

void TCopy_Form::StartDelete(const QStringList &List, bool Ask, TFileList *Reload)
{
    Start(ckDelete, List, QString(), Ask, Reload);
}

// The common part of the three starters. The settings are copied into the job here, so a later
// change in the program's configuration does not alter these values for a job already started.
void TCopy_Form::Start(TCopyKind Kind, const QStringList &List, const QString &Target, bool Ask, TFileList *Reload)
{
    const TConfiguration &Settings = ProgramSettings();
    auto *Job = new TFileCopyThread(Settings.CopyBufferSize, Settings.AskBeforeOverwrite, this);
    Job->Kind = Kind;
    Job->List = List;
    Job->Target = Target;
    // Both must agree: a forced delete passes Ask as false and skips the question whatever the
    // setting says.
    Job->AskBeforeDelete = Ask && Settings.AskBeforeDelete;
    Job->ApplySourceAttr = Settings.ApplySourceAttr;
    Job->ApplySourceDate = Settings.ApplySourceDate;
    Job->CancelOnReadError = Settings.CancelOnReadError;
    // The callbacks capture this window, so the job must be detached before the window is
    // destroyed; StopJob and the destructor do that.
    Job->OnCopyStateChanged = [this](TFileCopyThread *, int State) { CopyStateChanged(State); };
    Job->OnCurrentFileChanged = [this](TFileCopyThread *, const QString &) { CurrentFileChanged(); };
    Job->OnFileDone = [this](TFileCopyThread *, const QString &) { FilesDoneChanged(); };
    Job->OnCopyError = [this](TFileCopyThread *, const QString &Text) { CopyError(Text); };
    // The two questions hand the user's answer back as their return value, so the job cannot go on
    // until the dialog has closed. EndQuestions relies on both having this window as parent.
    Job->OnAskOverwrite = [this](const TOverwriteQuestion &Question) { return TOverrideForm::Ask(this, Question); };
    Job->OnConfirmDelete = [this](const QString &Message) { return AskCopyYesNo(this, Message); };
    Job->OnTerminate = [this](TWorkerThread *) { Terminated(); };
    // FJob is set before the job runs because the callbacks return early or skip their work when
    // it is null. The speed clock is started before it too, so the first sample has a valid
    // beginning.
    FJob = Job;
    FReload = Reload;
    FTarget = Target;
    SetRow(rowTarget, VisibleName(Target));
    FSpeedClock.start();
    Job->Start();
}

// Reads the table and not FRows, so a value just stored by SetRow appears here only after the next
// StatusListViewRefresh.
QString TCopy_Form::StatusValue(int Row) const
{
    return FStatusList->topLevelItem(Row)->text(1);
}

// Stores a text without touching the table. An equal text leaves FRowsChanged alone, so the fast
// timer repaints nothing when the values stand still.
void TCopy_Form::SetRow(int Row, const QString &Text)
{
    if (FRows[Row] == Text)
        return;
    FRows[Row] = Text;
    FRowsChanged = true;
}

// Cut into lines that fit the column, a long path between its folders; only the first line
// carries the time and the icon, and every line of an error is red.
void TCopy_Form::AddLogLine(const QString &Text, bool Error)
{
    // WrapLogText measures through this font, the one the list draws with; the 20 pixels taken off
    // the column leave room for the cell's margins.
    const QFontMetrics Metrics(FLogList->font());
    const QStringList Lines = WrapLogText(
        DisplayFileName(Text), FLogList->columnWidth(1) - 20,
        [&Metrics](const QString &Line) { return Metrics.horizontalAdvance(Line); }, true);
    const QColor Colour = Error ? QColor(Qt::red) : QColor(Qt::black);
    QList<QTreeWidgetItem *> Items;
    for (const QString &Part : Lines) {
        // An empty Items means this is the first line. A space left at the end by the wrapping is
        // cut off.
        auto *Item = new QTreeWidgetItem({Items.isEmpty() ? LongTimeText(QTime::currentTime()) : QString(),
                                          Part.chopped(Part.endsWith(' ') ? 1 : 0)});
        if (Items.isEmpty())
            Item->setIcon(
                0, style()->standardIcon(Error ? QStyle::SP_MessageBoxCritical : QStyle::SP_MessageBoxInformation));
        Item->setForeground(0, Colour);
        Item->setForeground(1, Colour);
        Items << Item;
    }
    FLogList->addTopLevelItems(Items);
    // The newest line is kept in sight, also when its text took several rows.
    FLogList->scrollToItem(Items.last());
}

// Texts is indexed by the state's number and ends with csDone, so a new state needs its text at
// the matching place. A number outside that range changes nothing.
void TCopy_Form::CopyStateChanged(int State)
{
    static const TStr Texts[] = {
        TStr::Trans_CopyForm_Status_Status_Preparing, TStr::Trans_CopyForm_Status_Status_ReadingFiles,
        TStr::Trans_CopyForm_Status_Status_Copy,      TStr::Trans_CopyForm_Status_Status_Move,
        TStr::Trans_CopyForm_Status_Status_Delete,    TStr::Trans_CopyForm_Status_Status_Waiting,
        TStr::Trans_CopyForm_Status_Status_Done};
    if (State < 0 || State > csDone)
        return;
    SetRow(rowStatus, Tr(Texts[State]));
    if (State == csCounting)
        AddLogLine(Tr(TStr::Trans_CopyForm_Log_ReadingNumberOfFiles), false);
    else if (State == csCopying)
        AddLogLine(Tr(TStr::Trans_CopyForm_Log_StartCopyProgress), false);
    else if (State == csDone) {
        FPauseResume->setEnabled(false);
        AddLogLine(Tr(TStr::Trans_CopyForm_Log_CopyProgressDone), false);
        // The last figures are written now, since both refreshes stop reading the job once
        // Terminated has cleared FJob. The order matters: the first call fills the row texts and
        // the second copies them into the table.
        DisplayRefreshTimer();
        StatusListViewRefresh();
    }
}

// Takes the new file's name, size and target folder from the job itself. A delete has no target
// folder, so it shows FTarget, which StartDelete passes as an empty text.
void TCopy_Form::CurrentFileChanged()
{
    if (!FJob)
        return;
    SetRow(rowFileName, FileNamePart(FJob->CurrentFile()));
    SetRow(rowFileSize, FormatSize(0, false, FJob->CurrentSize));
    SetRow(rowTarget, VisibleName(FJob->Kind == ckDelete ? FTarget : FJob->CurrentTargetFolder()));
    FilesDoneChanged();
}

// Called for finished files, for a new current file and from the half-second timer; repeating it
// costs little because SetRow drops an unchanged text.
void TCopy_Form::FilesDoneChanged()
{
    if (!FJob)
        return;
    SetRow(rowFiles, ReplacePlaceholders(Tr(TStr::Trans_CopyForm_Status_Files_Values),
                                         {QStringLiteral("%FILES:DONE%"), QStringLiteral("%FILES:TOTAL%")},
                                         {QString::number(FJob->FilesDone), QString::number(FJob->TotalFiles)}));
}

// The window's list alone would lose the error once the window is gone: the log keeps it, and
// the window no longer closes itself.
void TCopy_Form::CopyError(const QString &Text)
{
    FErrorReported = true;
    AddLogLine(Text, true);
}

// The job's own end, as opposed to a cancel, which detaches it first. Clearing FJob turns the
// Cancel button into Close, because CancelCloseClick tests it. With the box ticked and no error
// reported the countdown starts, and FMayClose is set at once so that the user can also close the
// window before it runs out.
void TCopy_Form::Terminated()
{
    FJob = nullptr;
    FCancelClose->setText(Tr(TStr::Trans_CopyForm_Close));
    FCancelClose->setEnabled(true);
    FPauseResume->setEnabled(false);
    ReloadList();
    if (FCloseDialog->isChecked() && !FErrorReported) {
        FMayClose = true;
        FCloseTimer->start();
    }
}

void TCopy_Form::ReloadList()
{
    // FReload is a QPointer, so a list destroyed while the job ran reads as null here.
    if (FReload)
        FReload->LoadCurrentFolder();
}

void TCopy_Form::DisplayRefreshTimer()
{
    // While the window is hidden no sample is taken: the job's speed bytes and the speed clock
    // both keep running, so the first sample after it is shown again gives the average over the
    // hidden time.
    if (!FJob || !isVisible())
        return;
    const qint64 Done = FJob->DoneSize, Total = FJob->TotalSize;
    FCurrentFileLabel->setText(
        ReplacePlaceholders(Tr(TStr::Trans_CopyForm_CurrentFileProgress),
                            {QStringLiteral("%CURRENTFILE:SIZE:DONE%"), QStringLiteral("%CURRENTFILE:SIZE:TOTAL%")},
                            {FormatSize(2, true, FJob->CurrentPos), FormatSize(2, true, FJob->CurrentSize)}));
    FTotalLabel->setText(
        ReplacePlaceholders(Tr(TStr::Trans_CopyForm_TotalProgress),
                            {QStringLiteral("%TOTAL:SIZE:DONE%"), QStringLiteral("%TOTAL:SIZE:TOTAL%")},
                            {FormatSize(2, true, Done), FormatSize(2, true, Total)}));
    // While the total is 0 the remaining size is shown as zero and not as a difference, which
    // could be negative.
    SetRow(rowSizes,
           ReplacePlaceholders(
               Tr(TStr::Trans_CopyForm_Status_Sizes_Values),
               {QStringLiteral("%SIZE:TOTAL%"), QStringLiteral("%SIZE:REMAINING%"), QStringLiteral("%SIZE:DONE%")},
               {FormatSize(2, true, Total), Total != 0 ? FormatSize(2, true, Total - Done) : FormatSize(0, true, 0),
                FormatSize(2, true, Done)}));
    // The files are counted here too: a file refused or deleted last raises no event of its own.
    FilesDoneChanged();
    ShowTimes(Done, Total);
}

// Time running; the current speed from the bytes since the previous sample; the time remaining
// from the speed of the last seconds, once the job has run long enough to tell it.
void TCopy_Form::ShowTimes(qint64 Done, qint64 Total)
{
    // Requires a job; DisplayRefreshTimer has checked that. The running time counts from the job's
    // own start time, so it includes pauses and time spent on questions.
    const qint64 Running = FJob->StartTime.msecsTo(QDateTime::currentDateTime());
    SetRow(rowRunning, DurationText(Running / 1000));
    // restart returns the milliseconds since the last sample and begins the next one in the same
    // call, so no time falls between two samples. The minimum of 1 guards the division below.
    const qint64 Elapsed = qMax<qint64>(FSpeedClock.restart(), 1);
    // Reading and zeroing are one step; with a separate read and reset, bytes the worker adds in
    // between would be lost. 5,000,000 bytes in 500 ms give 5,000,000 * 1000 / 500 = 10,000,000
    // bytes a second.
    const qint64 Bytes = FJob->SpeedBytes.exchange(0);
    FEstimate.AddSample(Bytes, Elapsed);
    SetRow(rowSpeed, ReplacePlaceholders(Tr(TStr::Trans_CopyForm_Status_Speed_Values),
                                         {QStringLiteral("%SPEED:CURRENT%"), QStringLiteral("%SPEED:TOTAL%")},
                                         {FormatSize(0, true, Bytes * 1000 / Elapsed) + QStringLiteral("/sec"),
                                          QStringLiteral("n/a")}));
    // An estimate is asked for only between the start of the copying and the end, and only with a
    // known total. Otherwise, or when the estimate itself is negative, the row is left blank.
    const qint64 Left = FJob->State >= csCopying && FJob->State < csDone && Total > 0
                            ? FEstimate.SecondsLeft(Total - Done, Running)
                            : -1;
    SetRow(rowRemaining, Left >= 0 ? DurationText(Left) : QString());
}

// The bars are set on each tick straight from the job, the table only when SetRow has changed
// something. Without a job the bars keep their last position.
void TCopy_Form::StatusListViewRefresh()
{
    if (!isVisible())
        return;
    if (FJob) {
        FCurrentFileBar->setValue(Percent(FJob->CurrentPos, FJob->CurrentSize));
        FTotalBar->setValue(Percent(FJob->DoneSize, FJob->TotalSize));
    }
    // Tests the flag and clears it in one go. The return for a hidden window comes earlier, so
    // changes made meanwhile stay marked until the window is visible.
    if (!std::exchange(FRowsChanged, false))
        return;
    for (int Row = 0; Row < StatusRows; ++Row)
        FStatusList->topLevelItem(Row)->setText(1, FRows[Row]);
}

void TCopy_Form::PauseResumeClick()
{
    if (!FJob)
        return;
    // The job's own state decides, not the button's caption; the caption then names what the next
    // click will do.
    const bool Pause = !FJob->Paused();
    FPauseResume->setText(Tr(Pause ? TStr::Trans_CopyForm_Resume : TStr::Trans_CopyForm_Pause));
    FJob->SetPaused(Pause);
}

// Has two meanings by FJob. With a job it cancels and leaves the window open with the button
// reading Close; a second click then finds no job and closes the window.
void TCopy_Form::CancelCloseClick()
{
    if (!FJob) {
        FMayClose = true;
        close();
        return;
    }
    FCancelClose->setText(Tr(TStr::Trans_CopyForm_Close));
    // The list is reloaded only once the worker is gone, so it never shows a half-done state as
    // final.
    TFileCopyThread *Job = StopJob();
    // The job's destroyed signal stands in for Terminated, which a detached job no longer reaches.
    // With the list as receiver, Qt drops the connection if the list goes first, and the reload
    // works even when this window has been closed by then.
    if (FReload)
        connect(Job, &QObject::destroyed, FReload.data(), &TFileList::LoadCurrentFolder);
    // Set after StopJob, and refreshed at once so that the user sees the answer to the click
    // without waiting for the timer.
    SetRow(rowStatus, Tr(TStr::Trans_CopyForm_Status_Status_Closing));
    StatusListViewRefresh();
    FPauseResume->setEnabled(false);
}

// The job is told to stop and let through its pause gate; it finishes on its own while this
// window no longer listens.
TFileCopyThread *TCopy_Form::StopJob()
{
    // The caller must have checked FJob. Detaching comes first, so no callback reaches a window
    // that has given the job up, and the stop request is made before the pause is lifted: a paused
    // worker let go earlier could carry on with more work before it learned of the stop.
    TFileCopyThread *Job = FJob;
    FJob = nullptr;
    Job->Detach();
    Job->Terminate();
    Job->SetPaused(false);
    return Job;
}

// Found through Qt's list of top-level widgets, so no register of windows has to be kept; hidden
// windows and those whose job has ended are included.
QList<TCopy_Form *> TCopy_Form::OpenForms()
{
    QList<TCopy_Form *> Forms;
    for (QWidget *Window : QApplication::topLevelWidgets())
        if (auto *Form = qobject_cast<TCopy_Form *>(Window))
            Forms << Form;
    return Forms;
}

// A cancelled job no longer counts, even if its worker is still winding down, because StopJob
// clears FJob at once.
bool TCopy_Form::AnyJobRunning()
{
    const QList<TCopy_Form *> Forms = OpenForms();
    return std::any_of(Forms.begin(), Forms.end(), [](const TCopy_Form *Form) { return Form->JobRunning(); });
}

// Innermost first: a rename prompt ends before the overwrite question that opened it. Each
// returns from its own event loop once the caller's turn of the loop is over.
void TCopy_Form::EndQuestions()
{
    // findChildren lists a parent before its own children, so the reversed list reaches the inner
    // dialog first.
    QList<QDialog *> Dialogs = findChildren<QDialog *>();
    std::reverse(Dialogs.begin(), Dialogs.end());
    for (QDialog *Dialog : Dialogs) {
        // A dialog that is not on screen is waiting for no answer.
        if (!Dialog->isVisible())
            continue;
        // The overwrite question ignores reject until it has an answer, so it must be ended
        // through its own cancel.
        if (auto *Overwrite = qobject_cast<TOverrideForm *>(Dialog))
            Overwrite->CancelJob();
        else
            Dialog->reject(); // No for a yes/no question, Cancel for a prompt
    }
}

// The countdown is stopped and FMayClose set before close, so the close is accepted in any state.
// Since the window deletes itself, the caller must not use it afterwards.
void TCopy_Form::CloseForExit()
{
    if (FJob)
        StopJob();
    FCloseTimer->stop();
    FMayClose = true;
    close();
}

// Matters only during the countdown: a click on the box ends it and takes the number off the
// button. FMayClose stays set, so the window can still be closed from its title bar.
void TCopy_Form::CloseDialogClick()
{
    if (!FCloseTimer->isActive())
        return;
    FCloseTimer->stop();
    if (!FJob)
        FCancelClose->setText(Tr(TStr::Trans_CopyForm_Close));
}

void TCopy_Form::CloseTimerTimer()
{
    if (FJob || !FCloseDialog->isChecked())
        return;
    // FCountdown starts at 1, so the first tick, one second after the job's end, brings it to 0,
    // writes that on the button and closes the window. A larger start value would add one second
    // each.
    --FCountdown;
    FCancelClose->setText(Tr(TStr::Trans_CopyForm_Close) + QStringLiteral(" (") + QString::number(FCountdown) +
                          QLatin1Char(')'));
    if (FCountdown > 0)
        return;
    FCloseTimer->stop();
    FMayClose = true;
    close();
}

// The single gate for closing. FMayClose is false until the job has ended with the countdown
// started, Close was clicked without a job, or CloseForExit was called; until then the title bar's
// close button has no effect.
void TCopy_Form::closeEvent(QCloseEvent *Event)
{
    if (FMayClose)
        Event->accept();
    else
        Event->ignore();
}
