#pragma once

class QDialog;
class QWidget;

// Where the program's windows and dialogs open: centred over the main window (the program's
// visible QMainWindow; without one over the window of Window's parent, else on the primary
// screen), and always inside the work area of the screen that holds it, so that no title bar or
// button is cut off. Call before the window is shown; a window that has no size of its own yet
// takes its size hint first.
void CentreOverMainWindow(QWidget *Window);

// Shows a modal dialog centred as above and returns its result. While one of the program's
// always-on-top windows (the console, the log) shows, the dialog is kept above it too: a
// question behind the console could not be answered.
int ExecCentred(QDialog &Dialog);
// The same preparation for a dialog opened with open() or show().
void PrepareModalDialog(QDialog *Dialog);
