#include "CentredWindow.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QScreen>

namespace {

QWidget *MainWindowOf(const QWidget *Window)
{
    for (QWidget *Top : QApplication::topLevelWidgets())
        if (Top != Window && Top->isVisible() && !Top->isMinimized() && qobject_cast<QMainWindow *>(Top))
            return Top;
    QWidget *Parent = Window->parentWidget() ? Window->parentWidget()->window() : nullptr;
    return Parent && Parent->isVisible() ? Parent : nullptr;
}

bool OnTopWindowShows(const QWidget *Except)
{
    for (const QWidget *Top : QApplication::topLevelWidgets())
        if (Top != Except && Top->isVisible() && (Top->windowFlags() & Qt::WindowStaysOnTopHint) &&
            Top->windowType() != Qt::SplashScreen && Top->windowType() != Qt::ToolTip)
            return true;
    return false;
}

} // namespace

void CentreOverMainWindow(QWidget *Window)
{
    if (!Window->testAttribute(Qt::WA_Resized))
        Window->adjustSize();
    const QWidget *Anchor = MainWindowOf(Window);
    QScreen *Screen = Anchor ? Anchor->screen() : QGuiApplication::primaryScreen();
    const QRect Area = Screen ? Screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QRect Over = Anchor ? Anchor->frameGeometry() : Area;
    // The frame of a window not yet shown is unknown; the main window's tells its size.
    const QSize Frame = Anchor ? Anchor->frameGeometry().size() - Anchor->size() : QSize(0, 0);
    const QSize Outer = Window->size() + Frame;
    QPoint TopLeft = Over.center() - QPoint(Outer.width() / 2, Outer.height() / 2);
    TopLeft.setX(qBound(Area.left(), TopLeft.x(), qMax(Area.left(), Area.right() + 1 - Outer.width())));
    TopLeft.setY(qBound(Area.top(), TopLeft.y(), qMax(Area.top(), Area.bottom() + 1 - Outer.height())));
    Window->move(TopLeft); // a top-level's position is its frame's
}

void PrepareModalDialog(QDialog *Dialog)
{
    if (OnTopWindowShows(Dialog) && !(Dialog->windowFlags() & Qt::WindowStaysOnTopHint))
        Dialog->setWindowFlag(Qt::WindowStaysOnTopHint);
    CentreOverMainWindow(Dialog);
}

int ExecCentred(QDialog &Dialog)
{
    PrepareModalDialog(&Dialog);
    return Dialog.exec();
}
