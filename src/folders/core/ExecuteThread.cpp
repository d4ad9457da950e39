#include "ExecuteThread.h"

#include "base/Log.h"
#include "base/TranslationStrings.h"
#include "core/FileNameCodec.h"
#include "core/TransferList.h"
#include "helper_functions.h"
#include "platform/ProgramFolders.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// GLib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace {

// Errors without a shell number come back negated, so they can't collide with the positive codes:
// EIO (5) becomes -5, while 5 itself means access denied.
int CodeFromErrno(int Error)
{
    switch (Error) {
    case ENOENT:
        return seFileNotFound;
    case ENOTDIR:
        return sePathNotFound;
    case EACCES:
    case EPERM:
        return seAccessDenied;
    case ENOMEM:
        return seOutOfMemory;
    case EAGAIN:
        return seOutOfResources;
    case ENOEXEC:
        return seBadFormat;
    case ETXTBSY:
        return seSharingViolation;
    default:
        return -Error;
    }
}

// Error codes are only unique within their domain, so the domain is tested first. A null error,
// another domain or an unlisted code gives Default, which lets each caller name the failure that
// fits its own step.
int CodeFromGError(const GError *Error, int Default)
{
    if (Error && Error->domain == G_SPAWN_ERROR) {
        switch (Error->code) {
        case G_SPAWN_ERROR_NOENT:
            return seFileNotFound;
        case G_SPAWN_ERROR_CHDIR:
        case G_SPAWN_ERROR_NOTDIR:
            return sePathNotFound;
        case G_SPAWN_ERROR_ACCES:
        case G_SPAWN_ERROR_PERM:
            return seAccessDenied;
        case G_SPAWN_ERROR_NOMEM:
            return seOutOfMemory;
        case G_SPAWN_ERROR_NOEXEC:
            return seBadFormat;
        case G_SPAWN_ERROR_TXTBUSY:
            return seSharingViolation;
        default:
            break;
        }
    } else if (Error && Error->domain == G_IO_ERROR) {
        switch (Error->code) {
        case G_IO_ERROR_NOT_FOUND:
            return seFileNotFound;
        case G_IO_ERROR_PERMISSION_DENIED:
            return seAccessDenied;
        case G_IO_ERROR_NOT_SUPPORTED:
            return seNoAssociation;
        default:
            break;
        }
    }
    return Default;
}

// A file is a program only with an x bit and a header the kernel runs, so that documents on
// file systems that mark every file executable still open in their application.
bool IsProgram(const QString &Path)
{
    const QByteArray Name = EncodeFileName(Path);
    struct stat St {
    };
    // Any of the three x bits counts here; whether this user may run the file is asked later, by
    // access() in ShellOpen. The test for a regular file also keeps the open below from blocking
    // on a FIFO.
    if (stat(Name.constData(), &St) != 0 || !S_ISREG(St.st_mode) || !(St.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)))
        return false;
    const int Fd = open(Name.constData(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0)
        return true; // executable but unreadable: let the start tell
    char Head[4] = {};
    const ssize_t Read = read(Fd, Head, sizeof Head);
    close(Fd);
    static constexpr char ElfMagic[4] = {0x7f, 'E', 'L', 'F'};
    // The length is checked per header because a short read leaves the rest of Head zero: a
    // two-byte file "#!" still counts as a script, while ELF needs all four bytes.
    return (Read >= 4 && std::memcmp(Head, ElfMagic, 4) == 0) || (Read >= 2 && Head[0] == '#' && Head[1] == '!');
}

// The first program Name in the absolute folders of PATH (the system's default path when PATH
// is unset); empty when there is none. A relative entry ("", ".") would be the working folder
// again, so it is passed over.
QString FindOnPath(const QString &Name)
{
    QByteArray Folders = qgetenv("PATH");
    if (Folders.isNull()) {
        Folders.resize(qsizetype(confstr(_CS_PATH, nullptr, 0)));
        Folders.resize(qsizetype(confstr(_CS_PATH, Folders.data(), size_t(Folders.size()))) - 1);
    }
    for (const QByteArray &Folder : Folders.split(':')) {
        if (!Folder.startsWith('/'))
            continue;
        const QByteArray Candidate = Folder + '/' + EncodeFileName(Name);
        struct stat St {
        };
        if (stat(Candidate.constData(), &St) == 0 && S_ISREG(St.st_mode) && access(Candidate.constData(), X_OK) == 0)
            return DecodeFileName(Candidate);
    }
    return QString();
}

// A name without "/" that is not a document in the working folder is a command, taken from PATH
// only: a program planted in a downloaded folder never runs by its bare name. Empty when
// nothing is found.
QString ResolveFile(const QString &File, const QString &Folder)
{
    if (File.startsWith(QLatin1Char('/')))
        return File;
    QString Base = Folder;
    if (Base.isEmpty()) {
        char *Current = getcwd(nullptr, 0);
        Base = DecodeFileName(Current ? Current : "");
        free(Current);
    }
    const QString Local = IncludeBackslash(Base) + File;
    if (File.contains(QLatin1Char('/')) || (PathExists(Local) && !IsProgram(Local)))
        return Local;
    return FindOnPath(File);
}

// Each of the program, its arguments and its folder goes to the system as its own bytes, which
// QProcess would encode lossily. Started detached (forked twice, so that init reaps it); the
// child reports a failed chdir or exec through a pipe that a successful exec closes.
int StartProgram(const QString &Path, const QStringList &ArgumentList, const QString &Folder)
{
    std::vector<QByteArray> Bytes{EncodeFileName(Path)};
    for (const QString &Argument : ArgumentList)
        Bytes.push_back(EncodeFileName(Argument));
    std::vector<char *> Arguments;
    for (QByteArray &Argument : Bytes)
        Arguments.push_back(Argument.data());
    Arguments.push_back(nullptr);
    const QByteArray WorkingFolder = EncodeFileName(Folder);
    int Pipe[2];
    if (pipe2(Pipe, O_CLOEXEC) != 0)
        return CodeFromErrno(errno);
    // Only async-signal-safe calls between fork and exec.
    const pid_t Child = fork();
    if (Child == 0) {
        if (fork() != 0)
            _exit(0);
        struct {
            int Chdir, Error;
        } Failure{1, 0};
        if (WorkingFolder.isEmpty() || chdir(WorkingFolder.constData()) == 0) {
            Failure.Chdir = 0;
            execve(Arguments[0], Arguments.data(), environ);
        }
        Failure.Error = errno;
        [[maybe_unused]] const ssize_t Written = write(Pipe[1], &Failure, sizeof Failure);
        _exit(127);
    }
    close(Pipe[1]);
    if (Child < 0) {
        close(Pipe[0]);
        return CodeFromErrno(errno);
    }
    while (waitpid(Child, nullptr, 0) < 0 && errno == EINTR) {
    }
    struct {
        int Chdir, Error;
    } Failure{0, 0};
    ssize_t Read;
    do
        Read = read(Pipe[0], &Failure, sizeof Failure);
    while (Read < 0 && errno == EINTR);
    close(Pipe[0]);
    if (Read != ssize_t(sizeof Failure))
        return seSuccess;
    return Failure.Chdir ? sePathNotFound : CodeFromErrno(Failure.Error);
}

int OpenUri(const QString &Uri)
{
    g_autoptr(GError) Error = nullptr;
    if (g_app_info_launch_default_for_uri(Uri.toUtf8().constData(), nullptr, &Error))
        return seSuccess;
    return CodeFromGError(Error, seNoAssociation);
}

// The handler is looked up first, so that a missing association (seNoAssociation) can be told from
// an application that fails to launch (-EIO unless the error has a number).
int OpenDocument(const QString &Path)
{
    g_autoptr(GFile) File = g_file_new_for_path(EncodeFileName(Path).constData());
    g_autoptr(GError) Error = nullptr;
    g_autoptr(GAppInfo) Application = g_file_query_default_handler(File, nullptr, &Error);
    if (!Application)
        return CodeFromGError(Error, seNoAssociation);
    // A one-element list on the stack is enough: the launch takes no ownership, and File is
    // released by its autoptr.
    GList Files{File, nullptr, nullptr};
    if (!g_app_info_launch(Application, &Files, nullptr, &Error))
        return CodeFromGError(Error, -EIO);
    return seSuccess;
}

bool IsUri(const QString &File)
{
    static const QRegularExpression Scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+://"));
    return Scheme.match(File).hasMatch();
}

} // namespace

int ShellOpen(const QString &File, const QString &Parameters, const QString &Folder)
{
    if (IsUri(File)) {
        const QString Local = PathOfFileUrl(EncodeFileName(File));
        if (Local.isEmpty())
            return OpenUri(File);
        return ShellOpen(Local, Parameters, Folder);
    }
    if (!Folder.isEmpty() && !(GetPathAttributes(Folder) & faDirectory))
        return sePathNotFound;
    const QString Path = ResolveFile(File, Folder);
    if (!PathExists(Path))
        return seFileNotFound;
    if (IsProgram(Path)) {
        if (access(EncodeFileName(Path).constData(), X_OK) != 0)
            return CodeFromErrno(errno);
        return StartProgram(Path, QProcess::splitCommand(Parameters), Folder);
    }
    return OpenDocument(Path);
}

int RunProgram(const QString &Program, const QStringList &Arguments, const QString &Folder)
{
    if (!Folder.isEmpty() && !(GetPathAttributes(Folder) & faDirectory))
        return sePathNotFound;
    const QString Path = Program.contains(QLatin1Char('/')) ? Program : FindOnPath(Program);
    if (Path.isEmpty() || !PathExists(Path))
        return seFileNotFound;
    if (access(EncodeFileName(Path).constData(), X_OK) != 0)
        return CodeFromErrno(errno);
    return StartProgram(Path, Arguments, Folder);
}

QString TerminalProgram()
{
    // The desktop's choice first (Debian's alternatives), then what desktops commonly install.
    static const char *const Terminals[] = {"x-terminal-emulator", "gnome-terminal", "konsole",  "xfce4-terminal",
                                            "mate-terminal",       "lxterminal",     "qterminal", "terminator",
                                            "tilix",               "alacritty",      "kitty",     "xterm"};
    for (const char *Name : Terminals) {
        const QString Path = FindOnPath(QLatin1String(Name));
        if (!Path.isEmpty())
            return Path;
    }
    return QString();
}

QString ShellExecuteErrorText(int Code, const QString &File)
{
    struct TCodeText {
        int Code;
        TStr Key;
    };
    static constexpr TCodeText Texts[] = {{0, TStr::Trans_Error_ShellExecute_OutOfMemory},
        {2, TStr::Trans_Error_ShellExecute_FNF}, {3, TStr::Trans_Error_ShellExecute_PNF},
        {5, TStr::Trans_Error_ShellExecute_AccessDenied}, {8, TStr::Trans_Error_ShellExecute_OOM},
        {11, TStr::Trans_Error_ShellExecute_BadFormat}, {26, TStr::Trans_Error_ShellExecute_SHARE},
        {27, TStr::Trans_Error_ShellExecute_ASSOCINCOMPLETE}, {28, TStr::Trans_Error_ShellExecute_DDETIMEOUT},
        {29, TStr::Trans_Error_ShellExecute_DDEFAIL}, {30, TStr::Trans_Error_ShellExecute_DDEBUSY},
        {31, TStr::Trans_Error_ShellExecute_NOASSOC}, {32, TStr::Trans_Error_ShellExecute_DLLNOTFOUND}};
    const QString Placeholder = QStringLiteral("%s");
    QString Text = ReplacePlaceholders(
        Tr(TStr::Trans_Error_ShellExecute_OtherError), {Placeholder}, {QString::number(Code < 0 ? -Code : Code)});
    for (const TCodeText &Entry : Texts)
        if (Entry.Code == Code)
            Text = Tr(Entry.Key);
    return Text + QStringLiteral("  ") +
           ReplacePlaceholders(Tr(TStr::Trans_Error_ShellExecute_FileName), {Placeholder}, {VisibleName(File)});
}

// Inside quotes, splitCommand reads three quotes in a row as one literal quote, so a"b is written
// as "a"""b".
QString QuoteArgument(const QString &Argument)
{
    QString Escaped = Argument;
    Escaped.replace(QLatin1Char('"'), QLatin1String("\"\"\""));
    return QLatin1Char('"') + Escaped + QLatin1Char('"');
}

int StartShellExecute(const QString &File, const QString &Parameters, const QString &Folder, int ShowCommand)
{
    Log(QStringLiteral("MainForm:ShellExecute:Executing ") + VisibleName(File) + QStringLiteral(" - ") +
            VisibleName(Parameters) + QStringLiteral(" - ") + VisibleName(Folder) + QStringLiteral(" - ") +
            QString::number(ShowCommand),
        lkInformation, 10);
    // Workers belong to the user-interface thread, whoever asks for one.
    const auto Start = [=] { (new TExecuteThread(File, Folder, Parameters))->Start(); };
    QCoreApplication *Application = QCoreApplication::instance();
    if (Application && QThread::currentThread() == Application->thread())
        Start();
    else if (Application)
        QMetaObject::invokeMethod(Application, Start, Qt::QueuedConnection);
    return 32;
}

TExecuteThread::TExecuteThread(const QString &File, const QString &Folder, const QString &Parameters, QObject *Owner)
    : TWorkerThread(Owner)
    , FFile(File)
    , FFolder(Folder)
    , FParameters(Parameters)
{
}

TExecuteThread::TExecuteThread(const QString &Program, const QStringList &Arguments, const QString &Folder,
                               QObject *Owner)
    : TWorkerThread(Owner)
    , FFile(Program)
    , FFolder(Folder)
    , FArguments(Arguments)
    , FArgumentList(true)
{
}

void TExecuteThread::Execute()
{
    if (Terminated())
        return;
    const int Code = FArgumentList ? RunProgram(FFile, FArguments, FFolder) : ShellOpen(FFile, FParameters, FFolder);
    if (Code > 32 || Terminated())
        return;
    const QString Text = ShellExecuteErrorText(Code, FFile);
    Synchronize([Text] { Log(Text, lkError, 1000); });
}
