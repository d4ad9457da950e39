#pragma once

#include <QString>

// Titles and button captions of the program's own message and input boxes, built in for the
// ten dialog languages (TDialogLanguage), and the texts of the first start, which are shown
// before any language file is loaded.
struct TDialogCaptions {
    QString Warning, Error, Information, Confirmation, Input;
    QString Ok, Cancel, Yes, No;
    QString FirstStartQuestion; // carries %CONFIGFOLDER%
    // The start-up language choice, also shown before any language file is loaded.
    QString SelectLanguageCaption, SelectLanguageTitle, SelectLanguageText;
};

const TDialogCaptions &DialogCaptions(int DialogLanguage);
