/*
 * Shows the start-up window: a gradient in one of four colour pairs, the program's name painted
 * over it and the version in a child label. The timer, a mouse press and the application-wide
 * event filter each end in close(). Because of WA_DeleteOnClose that also destroys the object, so
 * it has to be created with new and not used after it closed. The timer does not run until
 * EnableCloseTimer is called.
 */
#include "SplashScreen_main.h"

#include "platform/SystemInfo.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMainWindow>
#include <QPainter>
#include <QRandomGenerator>
#include <QScreen>
#include <QTimer>

namespace {

struct TPicture {
    QColor From, To;
};
// The four pictures; the third is dark, so its version text is white.
const TPicture Pictures[4] = {{QColor(235, 240, 250), QColor(150, 175, 220)},
                              {QColor(250, 245, 225), QColor(215, 190, 120)},
                              {QColor(20, 40, 90), QColor(5, 10, 30)},
                              {QColor(230, 245, 230), QColor(140, 200, 150)}};

} // namespace

TSplashScreen_Form::TSplashScreen_Form(QWidget *Parent)
    : QWidget(Parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , FPicture(static_cast<int>(QRandomGenerator::global()->bounded(4)))
    , FVersionLabel(new QLabel(this))
    , FCloseTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("SplashScreen_Form"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(400, 230);
    // On a 1920 x 1080 screen at the origin the centres are (959, 539) and (199, 114), which puts
    // the top left corner at (760, 425).
    if (QScreen *Screen = QGuiApplication::primaryScreen())
        move(Screen->geometry().center() - rect().center());
    FVersionLabel->setTextFormat(Qt::PlainText);
    FVersionLabel->setText(QStringLiteral("v. ") + VersionText());
    FVersionLabel->setStyleSheet(FPicture == 2 ? QStringLiteral("color: white") : QStringLiteral("color: black"));
    // The label must have its final size first, since its position from the bottom edge is worked
    // out from its height.
    FVersionLabel->adjustSize();
    FVersionLabel->move(8, height() - FVersionLabel->height() - 6);
    // A press on the version text then reaches mousePressEvent as well.
    FVersionLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    FCloseTimer->setInterval(2500);
    FCloseTimer->setSingleShot(true);
    connect(FCloseTimer, &QTimer::timeout, this, &QWidget::close);
    // On the application object the filter sees the events of other windows too; Qt drops it when
    // this object is destroyed.
    qApp->installEventFilter(this);
}

bool TSplashScreen_Form::eventFilter(QObject *Watched, QEvent *Event)
{
    // isWidgetType is what makes the static_cast below valid. Menus and tooltips have other window
    // types and do not close the splash.
    if (Event->type() == QEvent::Show && Watched != this && Watched->isWidgetType()) {
        const auto *Window = static_cast<QWidget *>(Watched);
        const Qt::WindowType Type = Window->windowType();
        if (Window->isWindow() && !qobject_cast<const QMainWindow *>(Window) &&
            (Type == Qt::Window || Type == Qt::Dialog || Type == Qt::Tool))
            close();
    }
    // The object still exists after close(), because Qt defers the deletion to the event loop.
    return QWidget::eventFilter(Watched, Event);
}

void TSplashScreen_Form::EnableCloseTimer()
{
    // Starting a running timer again begins the 2500 ms anew.
    FCloseTimer->start();
}

void TSplashScreen_Form::paintEvent(QPaintEvent *)
{
    QPainter Painter(this);
    QLinearGradient Gradient(0, 0, width(), height());
    Gradient.setColorAt(0, Pictures[FPicture].From);
    Gradient.setColorAt(1, Pictures[FPicture].To);
    Painter.fillRect(rect(), Gradient);
    QFont Title = font();
    Title.setPointSize(30);
    Title.setBold(true);
    Painter.setFont(Title);
    Painter.setPen(FPicture == 2 ? Qt::white : QColor(20, 30, 60));
    // Cutting 30 pixels off the bottom raises the text's centre by 15, from 115 to 100.
    Painter.drawText(rect().adjusted(0, 0, 0, -30), Qt::AlignCenter, QStringLiteral("Orvanel"));
}

void TSplashScreen_Form::mousePressEvent(QMouseEvent *)
{
    close();
}
