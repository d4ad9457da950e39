#pragma once

#include <QString>

class QWidget;

// The small modal boxes of the copy windows, with the dialog language's titles and buttons and
// every text shown as it is. User-interface thread only.

void ShowCopyError(QWidget *Parent, const QString &Text);
// Yes/No; closing the box answers No.
bool AskCopyYesNo(QWidget *Parent, const QString &Text);
// One edit with OK and Cancel; true and the edited Value on OK.
bool AskCopyText(QWidget *Parent, const QString &Caption, const QString &Prompt, QString &Value);
