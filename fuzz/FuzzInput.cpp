/*
 * Puts each input into a file named after the process id and a suffix, and aborts the process when
 * a checked condition fails.
 */
#include "FuzzInput.h"

#include <QDir>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

QString WriteFuzzFile(const QByteArray &Bytes, const char *Suffix)
{
    const QString Name = QDir::temp().filePath(QStringLiteral("fuzz-%1%2").arg(getpid()).arg(QLatin1String(Suffix)));
    const QByteArray Path = QFile::encodeName(Name);
    // A second input with the same suffix reuses the name, so O_TRUNC drops the tail of a longer
    // earlier one.
    const int Fd = open(Path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    FuzzCheck(Fd >= 0, "cannot create the input file");
    FuzzCheck(write(Fd, Bytes.constData(), size_t(Bytes.size())) == Bytes.size(), "cannot write the input file");
    close(Fd);
    return Name;
}

void FuzzCheck(bool Condition, const char *What)
{
    if (Condition)
        return;
    std::fprintf(stderr, "fuzz property broken: %s\n", What);
    std::abort();
}
