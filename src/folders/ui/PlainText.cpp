/*
 * Prepares text so Qt shows it literally, escaping the title's modified marker and tooltip markup.
 */
#include "PlainText.h"

#include <QTextDocument>

QString PlainWindowTitle(const QString &Text)
{
    return QString(Text).replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
}

QString PlainToolTip(const QString &Text)
{
    return Qt::mightBeRichText(Text) ? Qt::convertFromPlainText(Text) : Text;
}
