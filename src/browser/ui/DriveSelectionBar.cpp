/*
 * Builds a bar with one checkable button per drive, a network button and a field for the display
 * mask, and keeps it in step with a file list. A click emits DriveChanged, which sets the list's
 * folder; the list's own folder and mask signals come back through SetDrive and SetMaskText. Those
 * two only update the display and emit nothing of this class, so the exchange does not circle. The
 * current location is kept in FLocation, so the right button can be checked again whenever the
 * drives change.
 */
#include "DriveSelectionBar.h"

#include "DriveIcons.h"
#include "base/TranslationStrings.h"
#include "browser/core/DriveChangeNotifier.h"
#include "browser/core/FileList.h"
#include "core/FileNameCodec.h"
#include "folders/ui/PlainText.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolBar>

const QString TDriveSelectionBar::NetworkRoot = QStringLiteral("smb://");

// Reduces a mask that lets everything through to "*.*": an empty one, "*", "*.*;*.txt" and
// "*.txt;*.*" all become that. Another mask, such as "*.txt", is returned as typed, surrounding
// blanks included.
QString NormalizeDisplayMask(const QString &Typed)
{
    const QString Mask = Typed.trimmed();
    if (Mask.isEmpty() || Mask == QLatin1String("*") || Mask.contains(QLatin1String("*.*;"))
        || Mask.endsWith(QLatin1String(";*.*")))
        return QStringLiteral("*.*");
    return Typed;
}

TDriveSelectionBar::TDriveSelectionBar(TDriveChangeNotifier *Notifier, QWidget *Parent)
    : QWidget(Parent)
    , FBar(new QToolBar(this))
    , FMaskEdit(new QLineEdit(this))
{
    auto *Layout = new QHBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->addWidget(FBar);
    FBar->setMovable(false);
    FBar->setFloatable(false);
    FBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    FBar->setIconSize(QSize(16, 16));
    FMaskEdit->setText(QStringLiteral("*.*"));
    FMaskEdit->setMaximumWidth(160);
    FMaskEdit->installEventFilter(this);
    connect(FMaskEdit, &QLineEdit::returnPressed, this, &TDriveSelectionBar::MaskEntered);
    connect(FBar, &QToolBar::actionTriggered, this, &TDriveSelectionBar::ButtonClicked);
    // Has to exist before the drive buttons are built, since AddButton inserts them in front of
    // it.
    FNetworkButton = AddButton(NetworkIcon(), Tr(TStr::DroveSelectionBar_Network_Hint), NetworkRoot);
    FBar->addWidget(FMaskEdit);
    if (Notifier) {
        connect(Notifier, &TDriveChangeNotifier::DrivesChanged, this, &TDriveSelectionBar::RebuildDriveButtons);
        RebuildDriveButtons(Notifier->Drives());
    } else {
        RebuildDriveButtons({});
    }
}

void TDriveSelectionBar::SetFileList(TFileList *List)
{
    // Set first because the handlers below read the list through it. The list must not be null.
    FList = List;
    SetMaskText(List->DisplayMask());
    SetDrive(List->CurrentFolder());
    connect(List, &TFileList::FolderChanged, this, [this] { SetDrive(FList->CurrentFolder()); });
    connect(List, &TFileList::DisplayMaskChanged, this, [this] { SetMaskText(FList->DisplayMask()); });
    connect(this, &TDriveSelectionBar::DriveChanged, List, &TFileList::SetCurrentFolder);
}

namespace {

// A caption shows its "&" instead of taking it for a mnemonic.
QString ButtonText(QString Caption)
{
    // "R&D" becomes "R&&D", which the button shows as "R&D".
    return Caption.replace(QLatin1Char('&'), QLatin1String("&&"));
}

} // namespace

QAction *TDriveSelectionBar::AddButton(const QIcon &Icon, const QString &Caption, const QString &Id)
{
    auto *Button = new QAction(Icon, ButtonText(Caption), FBar);
    FBar->insertAction(FNetworkButton, Button); // drives come before the network button
    Button->setCheckable(true);
    Button->setData(Id);
    return Button;
}

void TDriveSelectionBar::RebuildDriveButtons(const std::vector<TDrive> &Drives)
{
    // Stored before SetDrive runs below, which looks the location up in FDrives.
    FDrives = Drives;
    // DriveButtons returns a list of its own, so deleting actions, which also takes them off the
    // bar, does not disturb the loop.
    for (QAction *Button : DriveButtons())
        if (Button != FNetworkButton)
            delete Button;
    for (const TDrive &Drive : Drives)
        AddButton(Drive.Home ? HomeIcon() : DriveIcon(Drive.Type), DriveCaption(Drive), Drive.Id);
    ApplyTranslation();
    // New buttons start unchecked; this checks the one for the current location.
    SetDrive(FLocation);
    emit DriveCountChanged();
}

// Being checkable is what marks a button, the network's included; the action that holds the mask
// field is not checkable.
QList<QAction *> TDriveSelectionBar::DriveButtons() const
{
    QList<QAction *> Buttons;
    for (QAction *Action : FBar->actions())
        if (Action->isCheckable())
            Buttons << Action;
    return Buttons;
}

void TDriveSelectionBar::SetDrive(const QString &Location)
{
    FLocation = Location;
    if (Location.startsWith(NetworkRoot, Qt::CaseInsensitive)) {
        FDrive = NetworkRoot;
    } else {
        const TDrive *Drive = Location.isEmpty() ? nullptr : DriveOfPath(Location, FDrives);
        FDrive = Drive ? Drive->Id : QString();
    }
    // A location on none of the drives leaves FDrive empty, and then no button is checked.
    for (QAction *Button : DriveButtons())
        Button->setChecked(!FDrive.isEmpty() && Button->data().toString() == FDrive);
}

void TDriveSelectionBar::SetMaskText(const QString &Mask)
{
    FMaskEdit->setText(Mask);
}

void TDriveSelectionBar::ApplyTranslation()
{
    // The tooltip is the full path, the network's too; the home and network captions are texts.
    for (QAction *Button : DriveButtons())
        Button->setToolTip(PlainToolTip(DisplayFileName(Button->data().toString())));
    // Only the home button's caption depends on the language among the drives; it is found by the
    // id stored in the button.
    for (const TDrive &Drive : FDrives)
        if (Drive.Home)
            for (QAction *Button : DriveButtons())
                if (Button->data().toString() == Drive.Id)
                    Button->setText(ButtonText(DriveCaption(Drive)));
    FNetworkButton->setText(ButtonText(Tr(TStr::DroveSelectionBar_Network_Hint)));
    FMaskEdit->setToolTip(PlainToolTip(Tr(TStr::DriveSelectionBar_MaskEdit_Hint)));
}

void TDriveSelectionBar::ButtonClicked(QAction *Button)
{
    if (!Button->isCheckable())
        return;
    const QString Id = Button->data().toString();
    // The click has already toggled the button, so clicking the checked one would leave it off;
    // this sets it back on.
    SetDrive(Id);
    emit DriveChanged(Id);
    // A button takes no focus, so the window is made the active one here.
    emit Entered();
}

void TDriveSelectionBar::MaskEntered()
{
    if (!FList)
        return;
    // The normalized mask is written back, so the field shows what the list is given.
    FMaskEdit->setText(NormalizeDisplayMask(FMaskEdit->text()));
    FList->SetDisplayMask(FMaskEdit->text());
    FList->LoadCurrentFolder();
}

bool TDriveSelectionBar::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == FMaskEdit && Event->type() == QEvent::FocusIn)
        emit Entered();
    // The event is passed on, so the field still takes the focus as usual.
    return QWidget::eventFilter(Watched, Event);
}
