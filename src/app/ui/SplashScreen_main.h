#pragma once

#include <QWidget>

class QLabel;
class QTimer;

// The start-up splash: one of four pictures at random and the version; it closes itself 2500 ms
// after its timer is enabled, on a mouse press, or as soon as another window of the program but
// the main window shows (a question, a progress window), which it must never cover.
class TSplashScreen_Form : public QWidget
{
    Q_OBJECT
public:
    explicit TSplashScreen_Form(QWidget *Parent = nullptr);
    void EnableCloseTimer();
    int Picture() const { return FPicture; }

protected:
    void paintEvent(QPaintEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    int FPicture; // 0..3
    QLabel *FVersionLabel;
    QTimer *FCloseTimer;
};
