#pragma once

#include "base/TranslationStrings.h"

#include <QDialog>

class QComboBox;

// The first start's language choice: the language files by display name, English preselected.
class TSelectLanguage_Form : public QDialog
{
    Q_OBJECT
public:
    TSelectLanguage_Form(const QList<TLanguageFile> &Files, QWidget *Parent = nullptr);
    // The chosen file's own name: names are case-sensitive here, so "German" + ".lng" could
    // miss a file called german.LNG.
    QString LanguageFileName() const;
    QComboBox *LanguageComboBox() const { return FLanguageComboBox; }

private:
    QList<TLanguageFile> FFiles;
    QComboBox *FLanguageComboBox;
};
