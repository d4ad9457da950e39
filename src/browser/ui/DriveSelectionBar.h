#pragma once

#include "platform/DriveList.h"

#include <QWidget>

#include <vector>

class QAction;
class QLineEdit;
class QToolBar;
class TDriveChangeNotifier;
class TFileList;

// The strip at the top of a browser window: a checkable button per drive a desktop shows (its
// icon and caption, the full path as tooltip; the home folder reads "Home"), the network button
// ("Network", tooltip "smb://") and the edit field of the list's display mask. At most one button
// is checked: the one of the drive that holds the list's folder. The buttons follow the drive
// watcher: they are rebuilt whenever it reports drives added or removed.
class TDriveSelectionBar : public QWidget
{
    Q_OBJECT
public:
    // Notifier (may be null, as in tests that set the drives themselves) supplies the drives.
    explicit TDriveSelectionBar(TDriveChangeNotifier *Notifier, QWidget *Parent = nullptr);

    // The list whose mask the edit field shows and sets, whose folder a button opens and whose
    // folder's drive is checked.
    void SetFileList(TFileList *List);
    void RebuildDriveButtons(const std::vector<TDrive> &Drives);
    // Checks the button of the drive of Location ("smb://..." checks the network button); no
    // button is checked when no drive holds it. The Id of the checked drive, "smb://" or "".
    void SetDrive(const QString &Location);
    QString Drive() const { return FDrive; }
    void SetMaskText(const QString &Mask);
    void ApplyTranslation();

    // The buttons in order, the network button last (for the window and its tests).
    QList<QAction *> DriveButtons() const;
    QLineEdit *MaskEdit() const { return FMaskEdit; }

    static const QString NetworkRoot;

signals:
    // At the end of each rebuild of the buttons.
    void DriveCountChanged();
    // The user chose a button; Id is the drive's Id or "smb://".
    void DriveChanged(const QString &Id);
    // A drive button was clicked (after DriveChanged) or the mask field received the focus: the
    // window becomes the active one.
    void Entered();

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    QAction *AddButton(const QIcon &Icon, const QString &Caption, const QString &Id);
    void ButtonClicked(QAction *Button);
    void MaskEntered();

    QToolBar *FBar;
    QLineEdit *FMaskEdit;
    QAction *FNetworkButton = nullptr;
    std::vector<TDrive> FDrives;
    QString FDrive;
    QString FLocation; // the last location given to SetDrive, checked again after a rebuild
    TFileList *FList = nullptr;
};

// A typed display mask as the list takes it: empty or "*" is "*.*", and a list of masks that
// holds "*.*" is "*.*" alone.
QString NormalizeDisplayMask(const QString &Typed);
