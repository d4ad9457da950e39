#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

// The parsers read files, so each input goes through a file of its own process in the temporary
// folder (scripts/fuzz gives every run a fresh one).
QString WriteFuzzFile(const QByteArray &Bytes, const char *Suffix);
inline QString WriteFuzzInput(const uint8_t *Data, size_t Size, const char *Suffix)
{
    return WriteFuzzFile(QByteArray::fromRawData(reinterpret_cast<const char *>(Data), qsizetype(Size)), Suffix);
}

// A broken property is a finding like a crash: print it and abort, so libFuzzer keeps the input.
void FuzzCheck(bool Condition, const char *What);
