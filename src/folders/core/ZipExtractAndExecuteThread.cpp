#include "ZipExtractAndExecuteThread.h"

#include "ExecuteThread.h"
#include "base/Log.h"
#include "base/TranslationStrings.h"
#include "helper_functions.h"
#include "platform/ProgramFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <memory>
#include <zip.h>

namespace {

struct TZipCloser {
    void operator()(zip_t *Archive) const { zip_discard(Archive); }
};
struct TZipFileCloser {
    void operator()(zip_file_t *File) const { zip_fclose(File); }
};

// Where the entry goes below Target (ending in "/"), or empty when its name could lead outside.
QString EntryPlace(const QString &Target, const QString &Name)
{
    if (Name.isEmpty() || Name.startsWith(QLatin1Char('/')))
        return QString();
    QStringList Parts;
    for (const QString &Part : Name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (Part == QLatin1String(".."))
            return QString();
        if (Part != QLatin1String("."))
            Parts << Part;
    }
    if (Parts.isEmpty())
        return QString();
    return Target + Parts.join(QLatin1Char('/'));
}

bool Inside(const QString &CanonicalTarget, const QString &Path)
{
    const QString Canonical = QFileInfo(Path).canonicalFilePath();
    return !Canonical.isEmpty()
        && (Canonical == CanonicalTarget || Canonical.startsWith(CanonicalTarget + QLatin1Char('/')));
}

// The part of Place that exists already (its deepest existing folder, or Place itself) must lie
// inside the target after links are followed; what is still missing is made by us, without links.
bool ResolvesInside(const QString &CanonicalTarget, const QString &Place)
{
    QString Existing = Place;
    while (!PathExists(Existing))
        Existing = QFileInfo(Existing).path();
    return Inside(CanonicalTarget, Existing);
}

bool WriteEntry(zip_t *Archive, zip_uint64_t Index, const QString &Place)
{
    std::unique_ptr<zip_file_t, TZipFileCloser> Entry(zip_fopen_index(Archive, Index, 0));
    if (!Entry || !QDir().mkpath(QFileInfo(Place).path()))
        return false;
    QSaveFile Out(Place);
    if (!Out.open(QIODevice::WriteOnly))
        return false;
    char Buffer[64 * 1024];
    for (;;) {
        const zip_int64_t Read = zip_fread(Entry.get(), Buffer, sizeof Buffer);
        if (Read < 0)
            return false; // QSaveFile drops the partial data and keeps the old file
        if (Read == 0)
            break;
        if (Out.write(Buffer, Read) != Read)
            return false;
    }
    return Out.commit();
}

} // namespace

bool ExtractZipArchive(const QString &ZipFile, const QString &TargetFolder,
    const std::function<void(const QString &Entry)> &OnFailed, const std::function<bool()> &Continue)
{
    int Error = 0;
    std::unique_ptr<zip_t, TZipCloser> Archive(zip_open(QFile::encodeName(ZipFile).constData(), ZIP_RDONLY, &Error));
    if (!Archive)
        return false;
    const QString Target = IncludeBackslash(TargetFolder);
    const QString CanonicalTarget = QFileInfo(Target).canonicalFilePath();
    const zip_int64_t Count = zip_get_num_entries(Archive.get(), 0);
    for (zip_int64_t Index = 0; Index < Count; ++Index) {
        if (Continue && !Continue())
            break;
        const char *RawName = zip_get_name(Archive.get(), zip_uint64_t(Index), ZIP_FL_ENC_GUESS);
        const QString Name = RawName ? QString::fromUtf8(RawName) : QString();
        const QString Place = EntryPlace(Target, Name);
        bool Done = !Place.isEmpty() && !CanonicalTarget.isEmpty() && ResolvesInside(CanonicalTarget, Place);
        if (Done && Name.endsWith(QLatin1Char('/')))
            Done = QDir().mkpath(Place) && Inside(CanonicalTarget, Place);
        else if (Done)
            Done = !QFileInfo(Place).isDir() && WriteEntry(Archive.get(), zip_uint64_t(Index), Place);
        if (!Done && OnFailed)
            OnFailed(Name);
    }
    return true;
}

TZIPExtractAndExecuteThread::TZIPExtractAndExecuteThread(const QString &ZipFile, const QString &TargetFolder,
    const QString &FileToOpen, const QString &Program, QObject *Owner)
    : TWorkerThread(Owner)
    , FZipFile(ZipFile)
    , FTargetFolder(TargetFolder)
    , FFileToOpen(FileToOpen)
    , FProgram(Program)
{
}

void TZIPExtractAndExecuteThread::Execute()
{
    if (!QFileInfo(FZipFile).isFile())
        return;
    const QString Target = IncludeBackslash(FTargetFolder);
    if (!QDir().mkpath(Target))
        return;
    const auto OnFailed = [this, &Target](const QString &Entry) {
        const QString Text = ReplacePlaceholders(Tr(TStr::FileListView_Zip_Decompress_Error),
            {QStringLiteral("%SOURCEFILENAME%"), QStringLiteral("%DESTFILENAME%")}, {Entry, Target});
        Synchronize([Text] { Log(Text, lkError, 1000); });
    };
    if (!ExtractZipArchive(FZipFile, Target, OnFailed, [this] { return !Terminated(); })) {
        const QString Text = Tr(TStr::FileListView_Zip_CorruptZipFile) + QStringLiteral(": ") + FZipFile;
        Synchronize([Text] { Log(Text, lkError, 1000); });
        return;
    }
    const QString File = Target + FFileToOpen;
    if (Terminated() || FFileToOpen.isEmpty() || !PathExists(File))
        return;
    // Through the hand-over: an owner that detached (or a program that exits) opens nothing.
    const QString Program = FProgram;
    Queue([File, Target, Program] {
        if (Program.isEmpty())
            StartShellExecute(File, QString(), Target, 5);
        else
            StartShellExecute(Program, QuoteArgument(File), ExcludeBackslash(Target), 5);
    });
}
