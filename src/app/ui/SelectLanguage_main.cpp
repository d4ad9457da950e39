/*
 * Offers the given language files in a combo box with an OK button and reports which file was
 * chosen. The combo box and FFiles are filled from the same list in the same order, so a combo
 * index is also an index into FFiles; sorting or filtering just one of them would return the wrong
 * file.
 */
#include "SelectLanguage_main.h"

#include "base/DialogCaptions.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TSelectLanguage_Form::TSelectLanguage_Form(const QList<TLanguageFile> &Files, QWidget *Parent)
    : QDialog(Parent)
    , FFiles(Files)
    , FLanguageComboBox(new QComboBox(this))
{
    // These captions come from the built-in table and not from a language file, since RunProgram
    // shows this dialog before it loads one.
    const TDialogCaptions &Texts = DialogCaptions(DialogLanguage());
    setObjectName(QStringLiteral("SelectLanguage_Form"));
    setWindowTitle(Texts.SelectLanguageCaption);
    auto *Title = new QLabel(Texts.SelectLanguageTitle, this);
    Title->setTextFormat(Qt::PlainText);
    Title->setStyleSheet(QStringLiteral("background: navy; color: white; font-weight: bold; padding: 4px;"));
    auto *Explanation = new QLabel(Texts.SelectLanguageText, this);
    Explanation->setTextFormat(Qt::PlainText);
    Explanation->setWordWrap(true);
    FLanguageComboBox->setObjectName(QStringLiteral("Language_ComboBox"));
    for (const TLanguageFile &File : Files)
        FLanguageComboBox->addItem(File.DisplayName);
    FLanguageComboBox->setCurrentIndex(PreselectedLanguage(Files));
    auto *Buttons = new QDialogButtonBox(this);
    QPushButton *Ok = Buttons->addButton(Texts.Ok, QDialogButtonBox::AcceptRole);
    Ok->setObjectName(QStringLiteral("Ok_Button"));
    Ok->setDefault(true);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto *Layout = new QVBoxLayout(this);
    Layout->addWidget(Title);
    Layout->addWidget(Explanation);
    Layout->addWidget(FLanguageComboBox);
    Layout->addWidget(Buttons);
    setMinimumWidth(340);
}

QString TSelectLanguage_Form::LanguageFileName() const
{
    const int Index = FLanguageComboBox->currentIndex();
    // The index is -1 when there were no files, which gives an empty name. Otherwise the folder is
    // cut off: /x/languages/German.lng gives German.lng.
    return Index < 0 ? QString() : QFileInfo(FFiles.at(Index).FileName).fileName();
}
