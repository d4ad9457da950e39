#include "base/TranslationStrings.h"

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
    SaveLanguage(App.arguments().at(1));
    return 0;
}
