#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>

// Runs Action on the modal dialog once it is shown.
inline void WhenModal(const std::function<void(QDialog *)> &Action)
{
    auto *Poll = new QTimer;
    QObject::connect(Poll, &QTimer::timeout, [Poll, Action] {
        if (auto *Dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            Poll->stop();
            Poll->deleteLater();
            Action(Dialog);
        }
    });
    Poll->start(10);
}
