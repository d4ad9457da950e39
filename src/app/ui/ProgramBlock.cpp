/*
 * Starts, runs and shuts down the program around one Qt event loop. RunProgram parses the command
 * line, opens the log, finds the program folders, settles the language and then builds the main
 * window, in that order because later steps read what earlier ones set. Exceptions that leave an
 * event handler end up in TOvApplication::notify, while SIGTERM and SIGINT travel through a socket
 * pair to a callback on the user-interface thread. The main window's ProgramClosed signal leaves
 * the loop, after which workers, windows and log are ended in a fixed order.
 */
#include "ProgramBlock.h"

#include "LogWindow_main.h"
#include "MainForm_main.h"
#include "MessageBoxes.h"
#include "SelectLanguage_main.h"
#include "SplashScreen_main.h"
#include "base/DialogCaptions.h"
#include "base/Log.h"
#include "app/core/SilentDeleteThread.h"
#include "app/core/StartupOptions.h"
#include "base/TranslationStrings.h"
#include "core/FileNameCodec.h"
#include "core/MemIniFile.h"
#include "core/WorkerThread.h"
#include "folders/ui/CentredWindow.h"
#include "folders/ui/ShellIcons.h"
#include "platform/ProgramFolders.h"
#include "platform/TempFolder.h"
#include "platform/TempJournal.h"

#include <QFileInfo>
#include <QIcon>
#include <QPointer>
#include <QSocketNotifier>

#include <csignal>
#include <cstdlib>
#include <exception>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// SignalPipe[0] is the end the notifier reads and SignalPipe[1] the end the signal handler writes;
// -1 means the pair does not exist yet.
int SignalPipe[2] = {-1, -1};

// How the main window logs an exception; also from worker threads.
void LogException(const QString &Message)
{
    Log(QStringLiteral("MainForm:Exception:") + Message, lkError, 10000);
}

// Only async-signal-safe calls are allowed in a signal handler, so it just writes one byte to wake
// the event loop; the real work runs later in the notifier's callback.
void OnSignal(int)
{
    const char Byte = 1;
    [[maybe_unused]] const ssize_t Written = write(SignalPipe[1], &Byte, 1);
}

// Asked only when there is no configuration yet; "No" ends the process before any window shows.
bool ConfirmFirstStart()
{
    const QString ConfigFile = ProgramFolders().ConfigFolder + QStringLiteral("config.ini");
    if (QFileInfo::exists(ConfigFile))
        return true;
    const QString Question = ReplacePlaceholders(DialogCaptions(DialogLanguage()).FirstStartQuestion,
                                                 {QStringLiteral("%CONFIGFOLDER%")}, {ProgramFolders().ConfigFolder});
    return MessageBox(nullptr, Question, mkConfirmation) == idYes;
}

// The dialog appears only if no name is configured and config.ini does not exist; an existing
// config.ini with an empty Language leaves no file to load. The name is recorded by
// SetLanguageFileName even when no matching file is found.
void ChooseAndLoadLanguage(TLogWindow_Form *LogWindow)
{
    const QString ConfigFile = ProgramFolders().ConfigFolder + QStringLiteral("config.ini");
    QString FileName = TMemIniFile(ConfigFile).ReadString(QStringLiteral("General"), QStringLiteral("Language"), QString());
    if (FileName.isEmpty() && !QFileInfo::exists(ConfigFile)) {
        const QList<TLanguageFile> Files = ListLanguageFiles(ProgramFolders().LanguagesFolders);
        if (!Files.isEmpty()) {
            TSelectLanguage_Form Dialog(Files);
            // The dialog's result code is not looked at: however it is closed, its selected file
            // counts.
            ExecCentred(Dialog);
            FileName = Dialog.LanguageFileName();
        }
    }
    SetLanguageFileName(FileName);
    const QString Path = FileName.isEmpty() ? QString() : FindLanguageFile(ProgramFolders().LanguagesFolders, FileName);
    if (!Path.isEmpty() && LoadLanguage(Path) && LogWindow)
        LogWindow->ApplyTranslation();
}

} // namespace

TOvApplication::TOvApplication(int &Argc, char **Argv)
    : QApplication(Argc, Argv)
{
    TWorkerThread::SetExceptionReporter(LogException);
}

// Qt does not support exceptions passing through its event loop, so they are caught here, reduced
// to text and reported after the catch blocks; the event then counts as not handled.
bool TOvApplication::notify(QObject *Receiver, QEvent *Event)
{
    QString Message;
    try {
        return QApplication::notify(Receiver, Event);
    } catch (const std::exception &Error) {
        Message = QString::fromLocal8Bit(Error.what());
    } catch (...) {
        Message = QStringLiteral("unknown exception");
    }
    if (OnException)
        OnException(Message);
    else
        LogException(Message);
    return false;
}

void InstallSessionEndHandler(std::function<void()> OnSessionEnd)
{
    // The pair is created before the handlers are installed, so OnSignal has a descriptor to write
    // to; if it cannot be created, both signals keep their former handling.
    if (SignalPipe[0] < 0 && socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, SignalPipe) != 0)
        return;
    auto *Notifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(Notifier, &QSocketNotifier::activated, qApp, [OnSessionEnd = std::move(OnSessionEnd)] {
        char Byte = 0;
        [[maybe_unused]] const ssize_t Read = read(SignalPipe[0], &Byte, 1);
        OnSessionEnd();
    });
    struct sigaction Action {};
    Action.sa_handler = OnSignal;
    sigemptyset(&Action.sa_mask);
    Action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &Action, nullptr);
    sigaction(SIGINT, &Action, nullptr);
}

int RunProgram(int Argc, char **Argv)
{
    TOvApplication App(Argc, Argv);
    App.setApplicationName(QStringLiteral("Orvanel"));
    App.setApplicationDisplayName(QStringLiteral("Orvanel"));
    App.setWindowIcon(QIcon(QStringLiteral(":/icons/orvanel.svg")));
    App.setQuitOnLastWindowClosed(false); // the main window's close ends the program
    EnsureIconTheme();

    TStartupOptions Options;
    try {
        // Qt has taken its own options out of Argv; the rest keep their bytes, which
        // App.arguments() would decode lossily.
        QStringList Arguments;
        for (int I = 1; I < Argc; ++I)
            Arguments << DecodeFileName(Argv[I]);
        Options = ParseCommandLine(Arguments);
    } catch (...) {
    }
    SetStartupOptions(Options);

    TLogWindow_Form *LogWindow = nullptr;
    try {
        TLog::Create(Options.DeveloperMode);
        LogWindow = new TLogWindow_Form;
        if (Options.DebugMode) {
            Log(QStringLiteral("Debug: main.initialization"), lkSystem, 100);
            Log(QStringLiteral("Debug: logwindow_main.initialization"), lkSystem, 100);
        }
    } catch (...) {
    }
    try {
        SilentDeleteAndWait(StaleTempFolders());
    } catch (...) {
    }

    // Has to come before the config.ini and language lookups, which both read ProgramFolders().
    SetProgramFolders(ResolveProgramFolders(QCoreApplication::applicationDirPath(),
                                            QCoreApplication::applicationDirPath() + QStringLiteral("/../share/orvanel")));
    TTempJournal::CleanUpAfterEndedProcesses(); // what a killed instance's copies left
    if (!ConfirmFirstStart()) {
        delete LogWindow;
        return 0;
    }

    // The language is chosen before the splash shows, which would otherwise cover the dialog.
    try {
        ChooseAndLoadLanguage(LogWindow);
    } catch (const std::exception &Error) {
        LogException(QString::fromLocal8Bit(Error.what()));
    }
    // QPointer becomes null when the splash is destroyed elsewhere, so the later test and delete
    // never meet a dangling pointer.
    QPointer<TSplashScreen_Form> Splash = new TSplashScreen_Form;
    Splash->show();
    Splash->repaint();
    // The event loop is not running yet, so pending events are handled by hand to let the splash
    // appear while the main window is being built.
    QCoreApplication::processEvents();

    TMainForm *MainForm = nullptr;
    try {
        MainForm = new TMainForm(LogWindow);
        MainForm->show();
    } catch (const std::exception &Error) {
        LogException(QString::fromLocal8Bit(Error.what()));
    }
    if (Splash)
        Splash->EnableCloseTimer();
    if (!MainForm)
        return 1;
    App.OnException = [MainForm](const QString &Message) { MainForm->ApplicationEventsException(Message); };
    InstallSessionEndHandler([MainForm] { MainForm->CloseProgram(false); });
    // Not quit(): that first asks every window to close, and ends nothing when one refuses.
    QObject::connect(MainForm, &TMainForm::ProgramClosed, &App, [] { QCoreApplication::exit(0); });

    const int ExitCode = App.exec();

    // Anything started after the close had waited (a posted call that still ran) ends too.
    const int Stuck = TWorkerThread::TerminateAll();
    if (Stuck > 0)
        Log(QStringLiteral("MainForm:Exit:Workers still running: %1").arg(Stuck), lkError, 1000);
    // The callback holds a raw MainForm pointer, so it is dropped before the window is deleted; an
    // exception in a later event goes to LogException instead.
    App.OnException = nullptr;
    delete Splash;
    delete MainForm;
    TLog::Shutdown(ProgramFolders().LogsFolder + QStringLiteral("Log.txt"));
    delete LogWindow;
    if (Stuck > 0)
        std::_Exit(ExitCode); // a stuck worker must neither hold up the exit nor outlive what it uses
    return ExitCode;
}
