#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Names and paths on Linux are bytes, not text. Inside the program they are QStrings that carry
// those bytes losslessly: valid UTF-8 is decoded, and every byte of an invalid sequence becomes
// the lone surrogate U+DC80 + (byte - 0x80). Strict UTF-8 never decodes to a lone surrogate, so
// EncodeFileName gives back exactly the bytes read. Any thread.

QString DecodeFileName(QByteArrayView Raw);
// The exact inverse of DecodeFileName; every other text is written as UTF-8 (a lone surrogate
// that no decoding made becomes U+FFFD).
QByteArray EncodeFileName(QStringView Path);
// What a window shows: each escaped byte as U+FFFD. Returns Name itself when it holds none.
QString DisplayFileName(const QString &Name);
