#pragma once

#include "browser/core/FolderInformationText.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class TWorkerThread;
struct TDriveInformation;

// The strip at the bottom of a browser window: counts and sizes of the list, a loading or error
// text, the drive's sizes, and three buttons at the right end (parent folder, options, drive).
// A change redraws an off-screen picture once; BeginUpdate/EndUpdate hold the redraws of a burst.
class TFolderInformationBar : public QWidget
{
    Q_OBJECT
  public:
    explicit TFolderInformationBar(QWidget *Parent = nullptr);
    ~TFolderInformationBar() override;

    const TFolderInformation &Information() const { return FInfo; }
    // Store the values and redraw when any of them differs.
    void SetCounts(int TotalCount, int SelectedCount, qint64 TotalSize, qint64 SelectedSize);
    void SetDrive(const TDriveInformation &Drive);
    // Stored only: shown with the next redraw.
    void SetAlternativeText(const QString &Text) { FInfo.AlternativeText = Text; }
    int ButtonDistance() const { return FButtonDistance; }
    int HoveredButton() const { return FHovered; } // 0 none, 1 to 3 from the left

    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    void UpdateDisplay();
    // Reads the drive of Location on a worker; a drive read still running is cancelled first,
    // so an older drive never overwrites a newer one.
    void RefreshDriveInformation(const QString &Location);
    // The texts as drawn, left to right (long ones as "...").
    QStringList DrawnTexts() const { return FDrawnTexts; }

  signals:
    // A button was clicked: 0 parent folder, 1 options, 2 drive.
    void MouseClick(int ButtonIndex, const QPoint &GlobalPos);

  protected:
    void paintEvent(QPaintEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;

  private:
    int ButtonLeft(int Button) const { return width() - (4 - Button) * FButtonDistance; }
    int ButtonAt(int X) const;
    void Compose();
    void CancelDriveThread();

    TFolderInformation FInfo;
    QPixmap FPicture;
    QPixmap FStrip;
    QStringList FDrawnTexts;
    int FButtonDistance = 23;
    int FUpdateCount = 0;
    int FHovered = 0;
    QPointer<TWorkerThread> FDriveThread;
};
