#pragma once

#include <QString>
#include <QTime>

// A time in the locale's long format, without the time zone that Qt's long format carries.
QString LongTimeText(const QTime &Time);
