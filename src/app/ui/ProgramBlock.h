#pragma once

#include <QApplication>

#include <functional>

// The application object: an exception that reaches the event loop is handed to OnException
// (the main window logs it) instead of ending the program.
class TOvApplication : public QApplication
{
    Q_OBJECT
public:
    TOvApplication(int &Argc, char **Argv);
    bool notify(QObject *Receiver, QEvent *Event) override;

    std::function<void(const QString &)> OnException;
};

// Lets SIGTERM and SIGINT (a desktop session ending, `kill`) run OnSessionEnd on the
// user-interface thread through the event loop.
void InstallSessionEndHandler(std::function<void()> OnSessionEnd);

// The whole program: start-up, message loop, shut-down. Returns the exit code.
int RunProgram(int Argc, char **Argv);
