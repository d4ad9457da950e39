/*
 * Makes random temporary names and recognises them by prefix and length.
 */
#include "TempName.h"

#include <QRandomGenerator>

QByteArray NewTempName()
{
    static constexpr char Digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QByteArray Name(TempNamePrefix);
    for (int I = 0; I < 10; ++I)
        Name += Digits[QRandomGenerator::global()->bounded(36)];
    return Name;
}

bool IsTempName(const QByteArray &Name)
{
    // sizeof counts the terminating null: the bare 7-byte prefix fails, 8 bytes pass.
    return Name.startsWith(TempNamePrefix) && Name.size() > qsizetype(sizeof TempNamePrefix - 1);
}
