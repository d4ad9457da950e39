/*
 * Reads a regular file whole into memory and replaces one without losing contents the program
 * cannot read. Reading goes from an open descriptor through fstat to a read loop, whose single
 * integer result becomes the file's state and, when asked for, a log entry. Saving first reads the
 * old file again without reporting and lets the caller's format check judge the bytes. What fails
 * is renamed aside, and only then do the new bytes go to the save routine.
 */
#include "StoredFile.h"

#include "base/Log.h"
#include "base/TranslationStrings.h"
#include "core/FileNameCodec.h"
#include "core/SafeSave.h"
#include "platform/RenameNoReplace.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Far above any tool list or bookmark bar; a larger file is not read into memory.
constexpr off_t StoredFileLimit = off_t(256) << 20;

void LogFileError(TStr Key, const QString &FileName, const QStringList &Names = {}, const QStringList &Values = {})
{
    Log(ReplacePlaceholders(Tr(Key), QStringList{QStringLiteral("%FILENAME%")} + Names,
                            QStringList{VisibleName(FileName)} + Values),
        lkError, 1000);
}

void LogUnreadable(const QString &FileName, int Code)
{
    if (Code == 0)
        LogFileError(TStr::Trans_MainForm_StoredFile_NotRegular, FileName);
    else
        LogFileError(TStr::Trans_MainForm_StoredFile_Unreadable, FileName, {QStringLiteral("%ERROR%")},
                     {qt_error_string(Code)});
}

// errno of the failure, or 0 for a file that is not regular; -1 when read.
int ReadWhole(int Fd, QByteArray &Bytes)
{
    struct stat St {
    };
    if (fstat(Fd, &St) != 0)
        return errno;
    if (!S_ISREG(St.st_mode))
        return 0;
    if (St.st_size > StoredFileLimit)
        return EFBIG;
    Bytes.resize(qsizetype(St.st_size));
    qsizetype Done = 0;
    for (;;) {
        // Growing a full buffer also keeps the request above zero bytes, which would look like the
        // end of the file. A 10-byte file fills its buffer, grows it to 4106, gets 0 from the next
        // read and is truncated to 10.
        if (Done == Bytes.size())
            Bytes.resize(Done + 4096); // the file may have grown since fstat
        const ssize_t N = read(Fd, Bytes.data() + Done, size_t(Bytes.size() - Done));
        if (N < 0 && errno == EINTR)
            continue;
        if (N < 0)
            return errno;
        if (N == 0)
            break;
        Done += N;
        // The fstat check saw only the size at that moment; this one stops a file that keeps
        // growing.
        if (Done > StoredFileLimit)
            return EFBIG;
    }
    Bytes.truncate(Done);
    return -1;
}

// Renames what is under FileName to a free "<name>.damaged"; logs either way.
bool SetAside(const QString &FileName)
{
    // Starting with EEXIST lets the loop run; afterwards only a taken name leads to the next
    // number, and another error ends the search. The names tried are ".damaged", ".damaged.2" and
    // so on up to ".damaged.1000".
    int Error = EEXIST;
    for (int N = 1; N <= 1000 && Error == EEXIST; ++N) {
        const QString Aside =
            FileName + QStringLiteral(".damaged") + (N > 1 ? QStringLiteral(".%1").arg(N) : QString());
        Error = RenameNoReplace(FileName, Aside);
        if (Error == 0) {
            LogFileError(TStr::Trans_MainForm_StoredFile_SetAside, FileName, {QStringLiteral("%DESTFILENAME%")},
                         {VisibleName(Aside)});
            return true;
        }
    }
    LogFileError(TStr::Trans_MainForm_StoredFile_SetAsideFailed, FileName, {QStringLiteral("%ERROR%")},
                 {qt_error_string(Error)});
    return false;
}

} // namespace

TStoredFile ReadStoredFile(const QString &FileName, bool Report)
{
    TStoredFile File;
    const QByteArray Path = EncodeFileName(FileName);
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang here, before fstat could
    // reject it.
    const int Fd = open(Path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (Fd < 0) {
        const int Code = errno;
        if (Code != ENOENT) {
            File.State = sfUnreadable;
            if (Report)
                LogUnreadable(FileName, Code);
        }
        return File;
    }
    const int Code = ReadWhole(Fd, File.Bytes);
    close(Fd);
    File.State = Code < 0 ? sfRead : sfUnreadable;
    if (Code >= 0) {
        // Bytes read before the failure are dropped, so a caller never gets part of a file.
        File.Bytes.clear();
        if (Report)
            LogUnreadable(FileName, Code);
    }
    return File;
}

void LogDamagedFile(const QString &FileName, qsizetype Offset)
{
    LogFileError(TStr::Trans_MainForm_StoredFile_Damaged, FileName, {QStringLiteral("%OFFSET%")},
                 {QString::number(Offset)});
}

bool SaveStoredFile(const QString &FileName, const QByteArray &Bytes, TReadsWhole ReadsWhole)
{
    // Asked again at every save: a file damaged since it was read is kept too.
    const TStoredFile Old = ReadStoredFile(FileName, false);
    // A missing file goes straight to the save; ReadsWhole is asked only about bytes that were
    // really read.
    if (Old.State == sfUnreadable || (Old.State == sfRead && !ReadsWhole(Old.Bytes)))
        if (!SetAside(FileName))
            return false;
    TSaveOptions Options;
    Options.MakeFolders = true;
    return SaveFileWhole(FileName, Bytes, Options);
}
