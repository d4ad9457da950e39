#include "FontFamily.h"

#include <QFont>
#include <QFontDatabase>
#include <QString>

void SetFontFamily(QFont &Font, const QString &Family)
{
    const bool Fixedsys =
        Family.compare(QLatin1String("Fixedsys"), Qt::CaseInsensitive) == 0 && !QFontDatabase::hasFamily(Family);
    Font.setFamily(Family);
    Font.setStyleHint(Fixedsys ? QFont::Monospace : QFont::AnyStyle);
    Font.setStretch(Fixedsys ? 80 : QFont::AnyStretch);
}
