/*
 * Gives each running process its own folder below one per-user folder, named by pid and kernel
 * start time. GetTempFolder creates that folder, and StaleTempFolders rebuilds the same names to
 * tell which entries no longer belong to a live process. Both go through UserTempFolder first and
 * return nothing when it yields an empty path.
 */
#include "TempFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

QString ProcessStartTime(const QString &Pid)
{
    QFile Stat(QStringLiteral("/proc/") + Pid + QStringLiteral("/stat"));
    if (!Stat.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray Line = Stat.readAll();
    // The process name stands in parentheses and may itself hold spaces or ")", so fields are
    // counted from the last ")".
    const qsizetype AfterName = Line.lastIndexOf(')');
    if (AfterName < 0)
        return QString();
    // Skipping ") " makes index 0 field 3, so index 19 is field 22.
    const QList<QByteArray> Fields = Line.mid(AfterName + 2).split(' ');
    return Fields.size() > 19 ? QString::fromLatin1(Fields.at(19)) : QString();
}

namespace {

QString InstanceName(const QString &Pid)
{
    return Pid + QLatin1Char('-') + ProcessStartTime(Pid);
}

// The shared per-user folder, made private; empty when it is not safe to use.
QString UserTempFolder()
{
    const QString Folder = QDir::tempPath() + QStringLiteral("/OV_5_Temp-") + QString::number(getuid());
    const QByteArray Path = QFile::encodeName(Folder);
    if (mkdir(Path.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    struct stat St {};
    // lstat does not follow a link, so a symbolic link under this name fails S_ISDIR.
    if (lstat(Path.constData(), &St) != 0 || !S_ISDIR(St.st_mode) || St.st_uid != getuid())
        return QString();
    if ((St.st_mode & 0777) != 0700 && chmod(Path.constData(), 0700) != 0)
        return QString();
    return Folder + QLatin1Char('/');
}

} // namespace

QString GetTempFolder()
{
    static const QString Folder = [] {
        const QString Base = UserTempFolder();
        if (Base.isEmpty())
            return QString();
        const QString Instance = Base + InstanceName(QString::number(getpid())) + QLatin1Char('/');
        QDir().mkpath(Instance);
        return Instance;
    }();
    if (!Folder.isEmpty())
        QDir().mkpath(Folder); // the close-time clean-up may have removed it
    return Folder;
}

QStringList StaleTempFolders()
{
    const QString Base = UserTempFolder();
    if (Base.isEmpty())
        return {};
    QStringList Stale;
    const QStringList Names = QDir(Base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString &Name : Names) {
        const QString Pid = Name.section(QLatin1Char('-'), 0, 0);
        bool IsNumber = false;
        Pid.toLongLong(&IsNumber);
        // For an ended process the start time is empty: "123-" differs from "123-4567", so that
        // entry is listed.
        if (!IsNumber || InstanceName(Pid) != Name) // else that instance still runs
            Stale << Base + Name;
    }
    return Stale;
}
