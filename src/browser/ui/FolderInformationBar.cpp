/*
 * Keeps the strip's values in one record and draws them into an off-screen picture, which painting
 * merely copies to the screen. Setters store their values and call UpdateDisplay, which composes
 * the picture anew unless updates are held. Drive values arrive from a worker through callbacks,
 * with at most one worker current at a time. The button geometry is shared by drawing, hovering
 * and clicking.
 */
#include "FolderInformationBar.h"

#include "browser/core/DriveInformationThread.h"
#include "folders/ui/DrawGradient.h"

#include <QIcon>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int ButtonWidth = 19;

// Ordered from left to right; the index is the button's number less one, the same number
// MouseClick sends.
const char *const ButtonIcons[3] = {"go-up", "document-properties", "drive-harddisk"};

} // namespace

TFolderInformationBar::TFolderInformationBar(QWidget *Parent)
    : QWidget(Parent)
{
    setObjectName(QStringLiteral("FolderInformationBar"));
    setFixedHeight(19);
    // Moves must arrive without a pressed button too, or the hover frame would not follow the
    // mouse.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The worker's callbacks hold a pointer to this bar, so a read in progress is cancelled before the
// bar goes.
TFolderInformationBar::~TFolderInformationBar()
{
    CancelDriveThread();
}

void TFolderInformationBar::SetCounts(int TotalCount, int SelectedCount, qint64 TotalSize, qint64 SelectedSize)
{
    if (TotalCount == FInfo.TotalCount && SelectedCount == FInfo.SelectedCount && TotalSize == FInfo.TotalSize &&
        SelectedSize == FInfo.SelectedSize)
        return;
    FInfo.TotalCount = TotalCount;
    FInfo.SelectedCount = SelectedCount;
    FInfo.TotalSize = TotalSize;
    FInfo.SelectedSize = SelectedSize;
    UpdateDisplay();
}

void TFolderInformationBar::SetDrive(const TDriveInformation &Drive)
{
    FInfo.DriveLetter = Drive.Letter;
    FInfo.DriveName = Drive.Name;
    FInfo.DriveTotal = Drive.Total;
    FInfo.DriveFree = Drive.Free;
    UpdateDisplay();
}

// Holds can be nested: after two BeginUpdate calls the first EndUpdate leaves 1 and draws nothing,
// and the second draws once. The bound at 0 keeps a surplus call from cancelling a later hold.
void TFolderInformationBar::EndUpdate()
{
    FUpdateCount = qMax(0, FUpdateCount - 1);
    if (FUpdateCount == 0)
        UpdateDisplay();
}

void TFolderInformationBar::UpdateDisplay()
{
    // Nothing is lost by returning here: the values are already stored, and the last EndUpdate
    // draws them.
    if (FUpdateCount > 0)
        return;
    Compose();
    update();
}

void TFolderInformationBar::CancelDriveThread()
{
    if (!FDriveThread)
        return;
    FDriveThread->Detach();
    FDriveThread->Terminate();
    FDriveThread = nullptr;
}

// Only the drive's name is cleared at once; its other values stay until the worker reports. The
// callbacks are set before Start, so that no report can come before they are in place.
void TFolderInformationBar::RefreshDriveInformation(const QString &Location)
{
    FInfo.DriveName.clear();
    CancelDriveThread();
    auto *Thread = new TDriveInformationThread(Location, this);
    Thread->OnReport = [this](const TDriveInformation &Drive) { SetDrive(Drive); };
    Thread->OnTerminate = [this](TWorkerThread *) { FDriveThread = nullptr; };
    FDriveThread = Thread;
    Thread->Start();
}

void TFolderInformationBar::Compose()
{
    // The picture is created in resizeEvent, so there is nothing to draw on before the first one.
    if (FPicture.size() != size() || FPicture.isNull())
        return;
    QPainter Canvas(&FPicture);
    // The gradient strip is only two pixels wide and is stretched over the whole width, which also
    // wipes the previous texts.
    Canvas.drawPixmap(FPicture.rect(), FStrip);
    FDrawnTexts.clear();
    const int Limit = width() - 3 * FButtonDistance; // where the buttons begin
    int X = 2;
    for (const TFolderInformationItem &Item : FolderInformationItems(FInfo)) {
        QFont Font = font();
        Font.setBold(Item.Bold);
        Canvas.setFont(Font);
        Canvas.setPen(QColor(Item.Red, 0, 0));
        const int TextWidth = Canvas.fontMetrics().horizontalAdvance(Item.Text);
        // A separated item needs 10 more pixels for its line. At a width of 400 Limit is 331: from
        // X = 200 a separated text of 120 ends at 330 and fits, one of 125 becomes "...".
        const bool Fits = TextWidth + X + (Item.Separated ? 10 : 0) <= Limit;
        const QString Text = Fits ? Item.Text : QStringLiteral("...");
        FDrawnTexts << Text;
        Canvas.drawText(QRect(X, 0, qMax(0, Limit - X), height()), Qt::AlignLeft | Qt::AlignVCenter, Text);
        if (Item.Separated) {
            Canvas.setPen(QColor(128, 128, 128));
            Canvas.drawLine(X + TextWidth + 10, 0, X + TextWidth + 10, height());
        }
        // Advances by the full text's width even when "..." was drawn. The next item then starts
        // beyond Limit, so once one item is shortened all later ones are too.
        X += TextWidth + 20;
    }
    Canvas.setPen(QColor(128, 128, 128));
    Canvas.setBrush(Qt::NoBrush);
    for (int Button = 1; Button <= 3; ++Button) {
        const int Left = ButtonLeft(Button);
        QIcon::fromTheme(QLatin1String(ButtonIcons[Button - 1])).paint(&Canvas, Left + 1, 1, 16, 16);
        if (Button == FHovered)
            Canvas.drawRect(Left, 0, ButtonWidth, height() - 1);
    }
}

void TFolderInformationBar::paintEvent(QPaintEvent *)
{
    QPainter(this).drawPixmap(0, 0, FPicture);
}

void TFolderInformationBar::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    FPicture = QPixmap(size());
    // The height is at least 1, so the painter below has a valid pixmap even when the widget has
    // no height.
    FStrip = QPixmap(2, qMax(1, height()));
    QPainter Strip(&FStrip);
    DrawGradient(Strip, FStrip.rect(), false, 1, {QColor(255, 255, 255), QColor(172, 194, 237)});
    UpdateDisplay();
}

// At a width of 400 the buttons begin at 331, 354 and 377 and are 19 wide, so 331 to 349 is button
// 1 and 350 to 353 is a gap that gives 0.
int TFolderInformationBar::ButtonAt(int X) const
{
    for (int Button = 1; Button <= 3; ++Button)
        if (X >= ButtonLeft(Button) && X < ButtonLeft(Button) + ButtonWidth)
            return Button;
    return 0;
}

void TFolderInformationBar::mouseMoveEvent(QMouseEvent *Event)
{
    const int Button = ButtonAt(Event->position().toPoint().x());
    setCursor(Button ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // The picture is composed again only when the hovered button changes, not at each move.
    if (Button != FHovered) {
        FHovered = Button;
        UpdateDisplay();
    }
}

void TFolderInformationBar::mouseReleaseEvent(QMouseEvent *Event)
{
    const int Button = ButtonAt(Event->position().toPoint().x());
    if (Button)
        emit MouseClick(Button - 1, Event->globalPosition().toPoint());
    // Clears the frame after the click; the next move over a button brings it back.
    FHovered = 0;
    UpdateDisplay();
}
