#include "TempJournal.h"

#include "ProgramFolders.h"
#include "TempFolder.h"
#include "core/FileNameCodec.h"
#include "core/SafeSave.h"
#include "core/TempName.h"

#include <QHash>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A record is a tag, the path's length (4 bytes, little-endian) and the path's bytes, so that
// any byte, a line break included, can stand in a path. A record cut short by a kill is ignored.
constexpr char Recorded = '+';
constexpr char Forgotten = '-';
// An empty journal is cut back once it has grown past this.
constexpr qint64 CompactAt = 64 * 1024;

// This process's journal, opened at the first record.
struct TJournal {
    std::mutex Lock; // guards every field
    int Fd = -1;
    QString Folder;              // where Fd was opened
    QHash<QByteArray, int> Live; // recorded and not yet forgotten, with their counts
    qint64 Size = 0;
};

TJournal &Journal()
{
    static TJournal J;
    return J;
}

QString OwnName()
{
    const QString Pid = QString::number(getpid());
    return Pid + QLatin1Char('-') + ProcessStartTime(Pid);
}

QByteArray Absolute(const QByteArray &Path)
{
    if (Path.startsWith('/'))
        return Path;
    char Cwd[4096];
    return getcwd(Cwd, sizeof Cwd) ? QByteArray(Cwd) + '/' + Path : Path;
}

QByteArray RecordOf(char Tag, const QByteArray &Path)
{
    QByteArray Record(1, Tag);
    const quint32 Length = quint32(Path.size());
    for (int Shift = 0; Shift < 32; Shift += 8)
        Record += char((Length >> Shift) & 0xff);
    return Record + Path;
}

bool Append(TJournal &J, const QByteArray &Record)
{
    qsizetype Done = 0;
    while (Done < Record.size()) {
        const ssize_t N = write(J.Fd, Record.constData() + Done, size_t(Record.size() - Done));
        if (N < 0 && errno == EINTR)
            continue;
        if (N <= 0)
            return false;
        Done += N;
    }
    J.Size += Record.size();
    return true;
}

// Opens the journal in the current data folder; false when there is none.
bool Open(TJournal &J)
{
    const QString Folder = TTempJournal::Folder();
    if (J.Fd >= 0 && J.Folder == Folder)
        return true;
    if (Folder.isEmpty() || !MakeFolders(EncodeFileName(Folder)))
        return false;
    const int Fd =
        open(EncodeFileName(Folder + OwnName()).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (Fd < 0)
        return false;
    if (J.Fd >= 0)
        close(J.Fd);
    struct stat St {};
    J.Fd = Fd;
    J.Folder = Folder;
    J.Size = fstat(Fd, &St) == 0 ? St.st_size : 0;
    return true;
}

// The paths a journal lists as recorded and not forgotten.
QList<QByteArray> ListedPaths(const QByteArray &Data)
{
    QHash<QByteArray, int> Count;
    QList<QByteArray> Order;
    qsizetype Pos = 0;
    while (Pos + 5 <= Data.size()) {
        const char Tag = Data[Pos];
        quint32 Length = 0;
        for (int I = 0; I < 4; ++I)
            Length |= quint32(quint8(Data[Pos + 1 + I])) << (8 * I);
        if ((Tag != Recorded && Tag != Forgotten) || Pos + 5 + qint64(Length) > Data.size())
            break;
        const QByteArray Path = Data.mid(Pos + 5, Length);
        if (Tag == Recorded && Count[Path]++ == 0)
            Order << Path;
        else if (Tag == Forgotten && Count.value(Path) > 0)
            --Count[Path];
        Pos += 5 + Length;
    }
    QList<QByteArray> Listed;
    for (const QByteArray &Path : Order)
        if (Count.value(Path) > 0)
            Listed << Path;
    return Listed;
}

QByteArray ReadAll(const QByteArray &Path)
{
    const int Fd = open(Path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    QByteArray Data;
    char Chunk[65536];
    for (ssize_t N; Fd >= 0 && (N = read(Fd, Chunk, sizeof Chunk)) > 0;)
        Data.append(Chunk, N);
    if (Fd >= 0)
        close(Fd);
    return Data;
}

} // namespace

QString TTempJournal::Folder()
{
    const QString Logs = ProgramFolders().LogsFolder;
    if (Logs.isEmpty())
        return {};
    const QString Data = Logs.left(Logs.lastIndexOf(QLatin1Char('/'), Logs.size() - 2) + 1);
    return Data + QStringLiteral("TempJournals/");
}

bool TTempJournal::Record(const QByteArray &Path)
{
    TJournal &J = Journal();
    const std::lock_guard Guard(J.Lock);
    const QByteArray Full = Absolute(Path);
    if (!Open(J) || !Append(J, RecordOf(Recorded, Full)))
        return false;
    ++J.Live[Full];
    return true;
}

void TTempJournal::Forget(const QByteArray &Path)
{
    TJournal &J = Journal();
    const std::lock_guard Guard(J.Lock);
    const QByteArray Full = Absolute(Path);
    const auto Found = J.Live.find(Full);
    if (Found == J.Live.end())
        return;
    if (--*Found == 0)
        J.Live.erase(Found);
    if (J.Live.isEmpty() && J.Size >= CompactAt && ftruncate(J.Fd, 0) == 0)
        J.Size = 0;
    else
        Append(J, RecordOf(Forgotten, Full));
}

QList<QByteArray> TTempJournal::CleanUpAfterEndedProcesses()
{
    const QString Folder = TTempJournal::Folder();
    QList<QByteArray> Removed;
    if (Folder.isEmpty())
        return Removed;
    const QString Own = OwnName();
    // Read as bytes: the data folder lies below the user's home, whose name may not be UTF-8.
    QStringList Names;
    if (DIR *Dir = opendir(EncodeFileName(Folder).constData())) {
        while (const dirent *Ent = readdir(Dir))
            if (Ent->d_type == DT_REG || Ent->d_type == DT_UNKNOWN)
                Names << DecodeFileName(QByteArray(Ent->d_name));
        closedir(Dir);
    }
    for (const QString &Name : Names) {
        const QString Pid = Name.section(QLatin1Char('-'), 0, 0);
        bool IsNumber = false;
        Pid.toLongLong(&IsNumber);
        if (!IsNumber || Name == Own || Pid + QLatin1Char('-') + ProcessStartTime(Pid) == Name)
            continue; // not a journal, or its process still runs
        const QByteArray JournalPath = EncodeFileName(Folder + Name);
        bool AllGone = true;
        for (const QByteArray &Path : ListedPaths(ReadAll(JournalPath))) {
            // Only what the program itself names so: a damaged journal never removes a user's file.
            struct stat St {};
            if (!IsTempName(Path.mid(Path.lastIndexOf('/') + 1)) || lstat(Path.constData(), &St) != 0 ||
                S_ISDIR(St.st_mode))
                continue;
            if (unlink(Path.constData()) == 0)
                Removed << Path;
            else if (errno != ENOENT)
                AllGone = false; // kept for the next start (a read-only medium, say)
        }
        if (AllGone)
            unlink(JournalPath.constData());
    }
    return Removed;
}
