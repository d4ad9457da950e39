#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

// Small files for tests, on plain ASCII paths.

// Writes Data to Path, making its folder first; a failure fails the test.
inline void WriteFile(const QString &Path, const QByteArray &Data)
{
    QVERIFY(QDir().mkpath(QFileInfo(Path).path()));
    QFile File(Path);
    QVERIFY(File.open(QIODevice::WriteOnly));
    QCOMPARE(File.write(Data), Data.size());
}

// The file's bytes, or "<missing>".
inline QByteArray ReadFile(const QString &Path)
{
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("<missing>");
}
