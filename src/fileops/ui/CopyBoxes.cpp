/*
 * Runs the modal error, Yes/No and one-line text boxes. Each box lives on the stack and runs
 * through ExecCentred, so a call returns only once the user has answered and the box is gone with
 * it.
 */
#include "CopyBoxes.h"

#include "base/DialogCaptions.h"
#include "base/TranslationStrings.h"
#include "folders/ui/CentredWindow.h"
#include "folders/ui/PlainText.h"

#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace {

const TDialogCaptions &Captions()
{
    return DialogCaptions(DialogLanguage());
}

} // namespace

void ShowCopyError(QWidget *Parent, const QString &Text)
{
    QMessageBox Box(QMessageBox::Critical, PlainWindowTitle(Captions().Error), Text, QMessageBox::NoButton, Parent);
    Box.setTextFormat(Qt::PlainText);
    Box.addButton(Captions().Ok, QMessageBox::AcceptRole);
    ExecCentred(Box);
}

bool AskCopyYesNo(QWidget *Parent, const QString &Text)
{
    QMessageBox Box(QMessageBox::Question, PlainWindowTitle(Captions().Confirmation), Text, QMessageBox::NoButton,
                    Parent);
    Box.setTextFormat(Qt::PlainText);
    QPushButton *Yes = Box.addButton(Captions().Yes, QMessageBox::YesRole);
    QPushButton *No = Box.addButton(Captions().No, QMessageBox::NoRole);
    // No is both the default and the escape button, so the result is true only when Yes itself was
    // pressed.
    Box.setDefaultButton(No);
    Box.setEscapeButton(No);
    ExecCentred(Box);
    return Box.clickedButton() == Yes;
}

bool AskCopyText(QWidget *Parent, const QString &Caption, const QString &Prompt, QString &Value)
{
    QInputDialog Box(Parent);
    Box.setWindowTitle(PlainWindowTitle(Caption));
    Box.setLabelText(Prompt);
    // QInputDialog has no setter for its label's text format, so the label is looked up as a
    // child; setLabelText above has to create it first.
    for (QLabel *Label : Box.findChildren<QLabel *>())
        Label->setTextFormat(Qt::PlainText);
    Box.setTextValue(Value);
    Box.setOkButtonText(Captions().Ok);
    Box.setCancelButtonText(Captions().Cancel);
    // On Cancel the caller's Value stays as it was.
    if (ExecCentred(Box) != QDialog::Accepted)
        return false;
    Value = Box.textValue();
    return true;
}
