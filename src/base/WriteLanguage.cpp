#include "base/TranslationStrings.h"
#include "core/MemIniFile.h"
#include "core/SafeSave.h"

#include <QCoreApplication>
#include <QTextStream>

// ov_write_language <file>: writes every language string with its built-in English text, as the
// program's shipped English language file: its about values are filled in, where a template
// written by the program carries placeholders for the translator.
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
    const QString FileName = App.arguments().at(1);
    bool Saved = SaveLanguage(FileName);
    if (Saved) {
        TMemIniFile Ini(FileName);
        const QString About = QStringLiteral("Language.About");
        Ini.WriteString(About, QStringLiteral("Author"), QStringLiteral("The Orvanel developers"));
        Ini.WriteString(About, QStringLiteral("LanguageName"), QStringLiteral("English"));
        Ini.WriteString(About, QStringLiteral("Comment"),
                        QStringLiteral("The program's built-in English texts; the starting point of a translation"));
        Saved = Ini.UpdateFile();
    }
    if (!Saved) {
        QTextStream(stderr) << "ov_write_language: could not write " << FileName << '\n';
        return 1;
    }
    return 0;
}
