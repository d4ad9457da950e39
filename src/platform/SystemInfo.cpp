/*
 * Builds the texts and numbers that describe the program and the machine it runs on. The functions
 * ending in "From" only parse text passed to them, while OperatingSystemName and PhysicalMemory
 * read the system files and pass their contents on. A file that cannot be opened reads as empty
 * text, which leads to the fallback name or to zero sizes.
 */
#include "SystemInfo.h"

#include "platform/Version.h"

#include <QFile>
#include <QRegularExpression>

#include <sys/utsname.h>

namespace {

QString ReadTextFile(const QString &Path)
{
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? QString::fromUtf8(File.readAll()) : QString();
}

} // namespace

QString VersionText()
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(OvVersionMajor)
        .arg(OvVersionMinor)
        .arg(OvVersionRelease)
        .arg(OvVersionBuild);
}

QString OperatingSystemVersionText()
{
    utsname Name{};
    if (uname(&Name) != 0)
        return QStringLiteral("unknown");
    // One arg call fills all places in a single pass, so a "%1" inside the kernel's texts is not
    // replaced.
    return QStringLiteral("%1 %2 (Build %3)")
        .arg(QString::fromLocal8Bit(Name.sysname), QString::fromLocal8Bit(Name.release),
             QString::fromLocal8Bit(Name.version));
}

QString OperatingSystemNameFrom(const QString &OsReleaseText, const QString &Fallback)
{
    QString Name;
    for (const QString &Line : OsReleaseText.split(QLatin1Char('\n'))) {
        const QString Key = Line.section(QLatin1Char('='), 0, 0).trimmed();
        // Takes everything after the first "=", so a value may itself contain that sign.
        QString Value = Line.section(QLatin1Char('='), 1).trimmed();
        if (Value.size() >= 2 && (Value.front() == QLatin1Char('"') || Value.front() == QLatin1Char('\'')))
            Value = Value.mid(1, Value.size() - 2);
        if (Key == QLatin1String("PRETTY_NAME") && !Value.isEmpty())
            return Value;
        // Only remembered, because a PRETTY_NAME on a later line still takes precedence.
        if (Key == QLatin1String("NAME"))
            Name = Value;
    }
    return Name.isEmpty() ? Fallback : Name;
}

QString OperatingSystemName()
{
    QString Text = ReadTextFile(QStringLiteral("/etc/os-release"));
    if (Text.isEmpty())
        Text = ReadTextFile(QStringLiteral("/usr/lib/os-release"));
    utsname Name{};
    const QString Kernel = uname(&Name) == 0 ? QString::fromLocal8Bit(Name.sysname) : QStringLiteral("Linux");
    return OperatingSystemNameFrom(Text, Kernel);
}

TMemoryStatus PhysicalMemoryFrom(const QString &MemInfoText)
{
    // The multiline option lets "^" match at the start of each line, not just of the whole text.
    static const QRegularExpression Line(QStringLiteral("^(MemTotal|MemAvailable):\\s+(\\d+)\\s*kB"),
                                         QRegularExpression::MultilineOption);
    TMemoryStatus Status;
    for (auto It = Line.globalMatch(MemInfoText); It.hasNext();) {
        const auto Match = It.next();
        // The file counts in units of 1024 bytes: "MemTotal: 16384 kB" gives 16777216. A missing
        // line leaves its field at 0.
        const qint64 Bytes = Match.captured(2).toLongLong() * 1024;
        (Match.captured(1) == QLatin1String("MemTotal") ? Status.Total : Status.Available) = Bytes;
    }
    return Status;
}

TMemoryStatus PhysicalMemory()
{
    return PhysicalMemoryFrom(ReadTextFile(QStringLiteral("/proc/meminfo")));
}
