#include "LocaleText.h"

#include <QLocale>

namespace {

// Drops the time zone ("t", outside quoted literals) from a time format.
QString TimeFormatWithoutZone(const QString &Format)
{
    QString Out;
    bool Quoted = false;
    for (const QChar C : Format) {
        if (C == QLatin1Char('\''))
            Quoted = !Quoted;
        if (Quoted || C != QLatin1Char('t'))
            Out += C;
    }
    return Out.trimmed();
}

} // namespace

QString LongTimeText(const QTime &Time)
{
    const QLocale Locale;
    return Locale.toString(Time, TimeFormatWithoutZone(Locale.timeFormat(QLocale::LongFormat)));
}
