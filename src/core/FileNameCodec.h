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
// A name of one entry inside a folder: not empty, not "." or "..", without "/" or NUL.
bool IsPlainName(QStringView Name);
// What a question or message shows: DisplayFileName, and every character that would break the
// line or reorder or hide text as an escape that any font draws ("\n", "\t", "\r", "\x1B",
// "\x85", "\u202E"), so a name stays one name on one line. Returns Name itself when it holds none.
QString VisibleName(const QString &Name);
