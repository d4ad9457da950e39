#include "base/TranslationStrings.h"
#include "core/SafeSave.h"

#include <QCoreApplication>
#include <QTextStream>

// ov_write_language <file>: writes every language string with its built-in English text.
int main(int Argc, char **Argv)
{
    QCoreApplication App(Argc, Argv);
    if (App.arguments().size() != 2) {
        QTextStream(stderr) << "usage: ov_write_language <file.lng>\n";
        return 2;
    }
    // No log here: a failed save says why on the standard error.
    TSafeSave::SetFailureReporter([](const QString &FileName, const QString &ErrorText) {
        QTextStream(stderr) << "ov_write_language: " << FileName << ": " << ErrorText << '\n';
    });
    if (!SaveLanguage(App.arguments().at(1))) {
        QTextStream(stderr) << "ov_write_language: could not write " << App.arguments().at(1) << '\n';
        return 1;
    }
    return 0;
}
