#pragma once

#include "browser/core/DriveInfo.h"
#include "core/WorkerThread.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QTreeView;

// The rows of the drive list window, one TDriveInfoRecord each, sorted by one column.
class TDriveListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    static constexpr int ColumnCount = 7;
    int SortColumn() const { return FSortColumn; }
    void Clear();
    void AddRow(const TDriveInfoRecord &Record);
    // Sorts by Column and remembers it; the order of a column is fixed.
    void SortBy(int Column);
    const TDriveInfoRecord &Record(int Row) const { return FRows[Row]; }
    void ApplyTranslation();

    int rowCount(const QModelIndex &Parent = {}) const override;
    int columnCount(const QModelIndex &Parent = {}) const override;
    QVariant data(const QModelIndex &Index, int Role) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;

private:
    QString Text(const TDriveInfoRecord &Record, int Column) const;

    std::vector<TDriveInfoRecord> FRows;
    int FSortColumn = 0;
};

// The tool window of the Extras menu that lists every drive with its volume name, total, free and
// used space, free share and file system, and sums the sizes of the selected drives (or of all)
// in its status line. Each drive is read on a worker of its own, so a drive that does not answer
// (a network share that stopped answering) delays no other; after SizeLimit it shows as not
// answering. Rows appear as drives are read and are sorted when all are. It opens centred over
// the main window, its columns fitted to its width.
class TDriveList_Form : public QWidget
{
    Q_OBJECT
public:
    explicit TDriveList_Form(QWidget *Parent = nullptr);
    ~TDriveList_Form() override;

    // Reads the drive list anew and fills the rows; a running fill is abandoned.
    void RefreshDrives();
    // Fills the rows for Drives (RefreshDrives reads them first).
    void FillDrives(const std::vector<TDrive> &Drives);
    void ApplyTranslation();
    bool Filling() const { return FPending > 0 || FListThread; }

    TDriveListModel *Model() const { return FModel; }
    QTreeView *View() const { return FView; }
    QLabel *StatusLine() const { return FStatus; }
    QMenu *PopupMenu() const { return FPopup; }

    // Ejects a CD-ROM drive; set by the main window (TDriveEjectThread). Without it the item
    // stays disabled.
    std::function<void(const TDrive &Drive)> OnEject;
    std::chrono::milliseconds SizeLimit{5000};

signals:
    // The last row of a fill has arrived and the rows are sorted.
    void FillDone();

protected:
    void showEvent(QShowEvent *Event) override;

private:
    void Abandon();
    void SizeRead(quint64 Generation, const TDrive &Drive, const TDriveSize &Size, bool Answered);
    void UpdateStatus();
    void UpdatePopup();
    const TDriveInfoRecord *SelectedRecord() const;

    TDriveListModel *FModel;
    QLabel *FTitle;
    QTreeView *FView;
    QLabel *FStatus;
    QMenu *FPopup;
    QAction *FRefresh, *FProperties, *FEject;
    QPointer<TWorkerThread> FListThread;      // reads the drive list; cleared by its OnTerminate
    std::vector<QPointer<TWorkerThread>> FSizeThreads; // of the running fill
    quint64 FGeneration = 0; // each fill's results carry theirs; older ones are dropped
    int FPending = 0;        // drives of the running fill not read yet
    bool FPlaced = false;    // centred over the main window at the first showing
};
