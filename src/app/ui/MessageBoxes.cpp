/*
 * Builds the modal message and input dialogs and a status window that the caller updates while
 * work runs. Each dialog lives on the stack of its function, owns its widgets as Qt children, and
 * returns only after ExecCentred has finished. Fixed captions come from the current dialog
 * language through one helper, while texts from callers are shown in labels set to plain text. The
 * status window has no event loop of its own; its owner shows it and feeds it text and progress.
 */
#include "MessageBoxes.h"

#include "base/DialogCaptions.h"
#include "base/TranslationStrings.h"
#include "folders/ui/CentredWindow.h"
#include "folders/ui/PlainText.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Looked up anew at each call, so a box opened after a language change gets the new captions.
const TDialogCaptions &Captions()
{
    return DialogCaptions(DialogLanguage());
}

QString TitleOf(TMessageKind Kind)
{
    switch (Kind) {
    case mkWarning: return Captions().Warning;
    case mkError: return Captions().Error;
    case mkInformation: return Captions().Information;
    case mkConfirmation: return Captions().Confirmation;
    }
    // Reached only by a value outside the four kinds, which then gives an empty title.
    return QString();
}

QStyle::StandardPixmap IconOf(TMessageKind Kind)
{
    switch (Kind) {
    case mkWarning: return QStyle::SP_MessageBoxWarning;
    case mkError: return QStyle::SP_MessageBoxCritical;
    case mkInformation: return QStyle::SP_MessageBoxInformation;
    case mkConfirmation: return QStyle::SP_MessageBoxQuestion;
    }
    return QStyle::SP_MessageBoxInformation;
}

// The role decides where the platform's style places the button and whether the button box emits
// accepted or rejected.
QPushButton *AddButton(QDialogButtonBox *Box, const QString &Caption, QDialogButtonBox::ButtonRole Role)
{
    return Box->addButton(Caption, Role);
}

} // namespace

int MessageBox(QWidget *Parent, const QString &Text, TMessageKind Kind)
{
    QDialog Dialog(Parent);
    Dialog.setObjectName(QStringLiteral("MessageBox"));
    Dialog.setWindowTitle(TitleOf(Kind));
    auto *Layout = new QGridLayout(&Dialog);
    auto *Icon = new QLabel(&Dialog);
    const int IconSize = Dialog.style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
    Icon->setPixmap(Dialog.style()->standardIcon(IconOf(Kind)).pixmap(IconSize, IconSize));
    Icon->setAlignment(Qt::AlignTop);
    auto *Message = new QLabel(Text, &Dialog);
    Message->setObjectName(QStringLiteral("Message_Label"));
    // The label's default format would detect text that looks like HTML and render it as markup.
    Message->setTextFormat(Qt::PlainText);
    Message->setWordWrap(true);
    Message->setMinimumWidth(280);
    auto *Buttons = new QDialogButtonBox(&Dialog);
    Buttons->setCenterButtons(true);
    // This answer stands when the box is closed without a button, so Escape on a confirmation
    // gives idNo. The dialog's own result is not used.
    int Answer = Kind == mkConfirmation ? idNo : idOk;
    if (Kind == mkConfirmation) {
        QPushButton *Yes = AddButton(Buttons, Captions().Yes, QDialogButtonBox::YesRole);
        Yes->setObjectName(QStringLiteral("Yes_Button"));
        Yes->setDefault(true);
        QObject::connect(Yes, &QPushButton::clicked, &Dialog, [&] { Answer = idYes; Dialog.accept(); });
        QPushButton *No = AddButton(Buttons, Captions().No, QDialogButtonBox::NoRole);
        No->setObjectName(QStringLiteral("No_Button"));
        QObject::connect(No, &QPushButton::clicked, &Dialog, [&] { Answer = idNo; Dialog.reject(); });
    } else {
        QPushButton *Ok = AddButton(Buttons, Captions().Ok, QDialogButtonBox::AcceptRole);
        Ok->setObjectName(QStringLiteral("Ok_Button"));
        Ok->setDefault(true);
        QObject::connect(Ok, &QPushButton::clicked, &Dialog, &QDialog::accept);
    }
    Layout->addWidget(Icon, 0, 0);
    Layout->addWidget(Message, 0, 1);
    Layout->addWidget(Buttons, 1, 0, 1, 2);
    ExecCentred(Dialog);
    return Answer;
}

bool InputBox(QWidget *Parent, const QString &Caption, const QString &Prompt, QString &Value)
{
    QDialog Dialog(Parent);
    Dialog.setObjectName(QStringLiteral("InputBox"));
    Dialog.setWindowTitle(PlainWindowTitle(Caption.isEmpty() ? Captions().Input : Caption));
    auto *Layout = new QVBoxLayout(&Dialog);
    auto *Label = new QLabel(Prompt, &Dialog);
    Label->setTextFormat(Qt::PlainText);
    auto *Edit = new QLineEdit(Value, &Dialog);
    Edit->setObjectName(QStringLiteral("Input_Edit"));
    // Also cuts the initial text: a Value of 300 characters keeps its first 255, and OK writes the
    // shortened text back.
    Edit->setMaxLength(255);
    Edit->setMinimumWidth(320);
    // Selected after the limit is set, because truncation drops the selection.
    Edit->selectAll();
    auto *Buttons = new QDialogButtonBox(&Dialog);
    QPushButton *Ok = AddButton(Buttons, Captions().Ok, QDialogButtonBox::AcceptRole);
    Ok->setDefault(true);
    AddButton(Buttons, Captions().Cancel, QDialogButtonBox::RejectRole);
    QObject::connect(Buttons, &QDialogButtonBox::accepted, &Dialog, &QDialog::accept);
    QObject::connect(Buttons, &QDialogButtonBox::rejected, &Dialog, &QDialog::reject);
    Layout->addWidget(Label);
    Layout->addWidget(Edit);
    Layout->addWidget(Buttons);
    // Cancel, Escape and closing the window all leave Value untouched.
    if (ExecCentred(Dialog) != QDialog::Accepted)
        return false;
    Value = Edit->text();
    return true;
}

TStatusBox::TStatusBox(QWidget *Parent)
    : QWidget(Parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool)
    , FText(new QLabel(this))
    , FProgress(new QProgressBar(this))
{
    setObjectName(QStringLiteral("StatusBox"));
    QFont Bold = font();
    Bold.setBold(true);
    FText->setFont(Bold);
    FText->setTextFormat(Qt::PlainText);
    FProgress->setTextVisible(false);
    auto *Layout = new QVBoxLayout(this);
    Layout->addWidget(FText);
    Layout->addWidget(FProgress);
    setAutoFillBackground(true);
    setMinimumWidth(360);
    // 180 is half the minimum width. With an available area of 1920 by 1040 at the origin, the
    // centre is (959, 519) and the box goes to (779, 489). Without a screen the position is left
    // alone.
    if (QScreen *Screen = QGuiApplication::primaryScreen())
        move(Screen->availableGeometry().center() - QPoint(180, 30));
}

void TStatusBox::SetText(const QString &Text)
{
    FText->setText(Text);
}

// The maximum goes first because QProgressBar ignores a value outside its range: going from 100 of
// 100 to 150 of 200, the 150 would be dropped. A Maximum of 0 shows a busy indicator.
void TStatusBox::SetProgress(int Position, int Maximum)
{
    FProgress->setMaximum(Maximum);
    FProgress->setValue(Position);
}
