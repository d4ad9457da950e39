/*
 * Fills TZ only when it is unset or empty; a user's zone stays.
 */
#include "TimeZone.h"

#include <QByteArray>
#include <QtGlobal>

void PinLocalTimeZone()
{
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", QByteArrayLiteral(":/etc/localtime"));
}
