/*
 * Loads or saves the configuration file in a fixed sequence, with hooks for the steps that belong
 * to other windows and files. Both directions go through ProcessConfiguration, which picks
 * SaveFile or LoadFile and then runs the layout hook. TConfiguration carries state between them: a
 * load records in FileUnreadable whether the file could be read, and a later save refuses to write
 * while that is set. The desktop entries are brought in line with the settings on a load and on a
 * full save.
 */
#include "ProcessConfiguration.h"

#include "app/core/Configuration.h"
#include "app/core/RegistrySettings.h"
#include "base/Log.h"
#include "base/TranslationStrings.h"
#include "core/MemIniFile.h"

#include <QDir>
#include <QFile>
#include <cerrno>

namespace {

void LogOsError(const QString &FileName, const QString &Message, int Code)
{
    Log(ReplacePlaceholders(Tr(TStr::Trans_MainForm_LastOsErrorOccoured),
                            {QStringLiteral("%MSG%"), QStringLiteral("%CODE%")},
                            {FileName + QStringLiteral(": ") + Message, QString::number(Code)}),
        lkError, 1000);
}

// Why a file that exists could not be read.
void LogUnreadable(const QString &FileName)
{
    // Cleared first, so that a failed open cannot report the code of some earlier call.
    errno = 0;
    QFile File(FileName);
    const bool Opened = File.open(QIODevice::ReadOnly);
    // When the file opens now, the open gives no reason, so the general EIO is logged.
    LogOsError(FileName, Opened ? qt_error_string(EIO) : File.errorString(), Opened ? EIO : errno);
}

void Run(const std::function<void()> &Hook)
{
    if (Hook)
        Hook();
}

bool SaveFile(bool Force, TConfiguration &Config, const QString &FileName, const QString &ProgramPath,
              const TConfigurationHooks &Hooks)
{
    Run(Hooks.SaveBookmarks);
    TMemIniFile Ini(FileName);
    Ini.WriteBool(QStringLiteral("General"), QStringLiteral("Configuration_General_SaveConfigOnClose"),
                  Config.SaveConfigOnClose);
    // Without the setting or Force, Ini gets only the flag written above.
    if (Config.SaveConfigOnClose || Force) {
        WriteGeneralFlags(Ini, Config);
        ApplyRegistrySettings(Config, ProgramPath);
        WriteSettings(Ini, Config);
        if (Hooks.SaveWindows)
            Hooks.SaveWindows(Ini);
    }
    // Settings that could not be read at start are defaults: they never replace the file, even
    // when it has become readable since.
    if (!Ini.ReadOk() || Config.FileUnreadable) {
        LogUnreadable(FileName);
        return false;
    }
    return Ini.UpdateFile(true); // a failed save logs why
}

void LoadFile(TConfiguration &Config, const QString &FileName, const QString &ProgramPath,
              const TConfigurationHooks &Hooks)
{
    const TMemIniFile Ini(FileName);
    // Kept in Config because a later save works with its own Ini; the load itself goes on.
    Config.FileUnreadable = !Ini.ReadOk();
    if (Config.FileUnreadable)
        LogUnreadable(FileName);
    ReadGeneralFlags(Ini, Config);
    ApplyRegistrySettings(Config, ProgramPath);
    if (Hooks.LoadWindows)
        Hooks.LoadWindows(Ini);
    ReadSettings(Ini, Config);
    if (Hooks.Loaded)
        Hooks.Loaded(Ini);
}

} // namespace

bool ProcessConfiguration(bool Save, bool Force, TConfiguration &Config, const QString &ConfigFolder,
                          const QString &ProgramPath, const TConfigurationHooks &Hooks)
{
    Log(QStringLiteral("MainForm:ProcessConfiguration:") + (Save ? QStringLiteral("True") : QStringLiteral("False")),
        lkInformation, 5);
    const QString FileName = ConfigFolder + QStringLiteral("config.ini");
    // A load leaves this true; only a save can turn it false.
    bool Written = true;
    if (Save) {
        QDir().mkpath(ConfigFolder);
        Written = SaveFile(Force, Config, FileName, ProgramPath, Hooks);
    } else {
        LoadFile(Config, FileName, ProgramPath, Hooks);
    }
    Run(Hooks.ApplyLayout);
    if (!Save) {
        Run(Hooks.LoadTools);
        Run(Hooks.LoadBookmarks);
    }
    return Written;
}
