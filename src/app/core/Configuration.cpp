/*
 * Moves the program's settings between a TConfiguration and an INI object, and holds the one
 * shared instance. Reading goes through TReader, which falls back to a default and logs a value
 * that is present but does not convert; numbers with a fixed range are then clamped. The flags of
 * the General section have their own read and write pair, apart from ReadSettings and
 * WriteSettings, so a full load or save needs both pairs. The proxy password passes through
 * encryption and Base64 on its way to the file and back.
 */
#include "Configuration.h"

#include "base/Log.h"
#include "core/MemIniFile.h"
#include "utilities/core/TextEncryption.h"

#include <QDate>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

const QString General = QStringLiteral("General");
const QString Update = QStringLiteral("Update");
const QString FileCopy = QStringLiteral("FileCopy");
const QString Weather = QStringLiteral("Gimicks.Weather");
const QString GlobalTime = QStringLiteral("Gimicks.GlobalTime");
const QString Bookmarks = QStringLiteral("Bookmarks");
constexpr qint64 MsPerDay = 86400000;

// The booleans of a section in the order they are written.
using TFlags = std::pair<const char *, bool TConfiguration::*>[];
// ReadGeneralFlags and WriteGeneralFlags both loop over this table, so a new entry here is read
// and written without further code. The strings are the keys in the file: renaming one makes the
// value stored under the old key unread.
const TFlags GeneralFlags = {
    {"Configuration_General_SaveConfigOnChange", &TConfiguration::SaveConfigOnChange},
    {"Configuration_General_RunOVWithWindows", &TConfiguration::RunOVWithWindows},
    {"Configuration_General_AddOVToShellContext", &TConfiguration::AddOVToShellContext},
    {"Configuration_General_MinimizeToSystemTray", &TConfiguration::MinimizeToSystemTray},
    {"Configuration_General_UseWindowsContextMenu", &TConfiguration::UseWindowsContextMenu},
    {"Configuration_General_SetOrvanelAsDefaultExplorer", &TConfiguration::SetOrvanelAsDefaultExplorer},
};
// Serves both ReadSettings and WriteSettings in the FileCopy section, in the same way as the table
// above.
const TFlags FileCopyFlags = {
    {"AskBeforeOverwrite", &TConfiguration::AskBeforeOverwrite},
    {"AskBeforeDelete", &TConfiguration::AskBeforeDelete},
    {"ApplySourceAttr", &TConfiguration::ApplySourceAttr},
    {"ApplySourceDate", &TConfiguration::ApplySourceDate},
    {"CancelOnReadError", &TConfiguration::CancelOnReadError},
    {"CloseDialogAfterDone", &TConfiguration::CloseDialogAfterDone},
};

// A date-time as the file keeps it: days since 30 December 1899, the time as the fraction.
double DateTimeToDays(const QDateTime &Time)
{
    // 1 January 1900, 06:00 is two days after the base date and a quarter of a day in, so it gives
    // 2.25. The time zone is not part of the number.
    return double(QDate(1899, 12, 30).daysTo(Time.date())) + double(Time.time().msecsSinceStartOfDay()) / MsPerDay;
}

QDateTime DaysToDateTime(double Days)
{
    // Floor, not truncation, keeps the time part non-negative for days before the base date: -1.25
    // splits into day -2 and 0.75, which is 28 December 1899, 18:00.
    const double Whole = std::floor(Days);
    // Rounding to the nearest millisecond absorbs the binary error of the fraction; a cut would
    // often land one millisecond early. If it rounds up to a whole day, addMSecs carries into the
    // next date.
    const auto Ms = qint64(std::llround((Days - Whole) * MsPerDay));
    return QDateTime(QDate(1899, 12, 30).addDays(qint64(Whole)), QTime(0, 0)).addMSecs(Ms);
}

// Reads with the INI object's conversions and logs a value that is present but does not
// convert: it reads differently under two different defaults.
class TReader
{
  public:
    // Keeps only a reference, so the INI object must outlive the reader.
    explicit TReader(const TMemIniFile &Ini)
        : FIni(Ini)
    {
    }
    bool Bool(const QString &Section, const char *Ident, bool Default) const
    {
        const QString Key = QLatin1String(Ident);
        // If the two opposite defaults come back as different results, the stored text was not
        // used. That is also the case for a missing key, which Malformed sorts out before it logs.
        if (FIni.ReadBool(Section, Key, false) != FIni.ReadBool(Section, Key, true))
            Malformed(Section, Key);
        return FIni.ReadBool(Section, Key, Default);
    }
    int Integer(const QString &Section, const char *Ident, int Default) const
    {
        const QString Key = QLatin1String(Ident);
        if (FIni.ReadInteger(Section, Key, 0) != FIni.ReadInteger(Section, Key, 1))
            Malformed(Section, Key);
        return FIni.ReadInteger(Section, Key, Default);
    }
    double Float(const QString &Section, const char *Ident, double Default) const
    {
        const QString Key = QLatin1String(Ident);
        const double Value = FIni.ReadFloat(Section, Key, Default);
        // Existence is tested first here because this branch also replaces the result. Text that
        // converts to infinity or NaN agrees under both defaults or fails as a number, so isfinite
        // is needed to keep it out of the settings.
        if (FIni.ValueExists(Section, Key) &&
            (FIni.ReadFloat(Section, Key, 0) != FIni.ReadFloat(Section, Key, 1) || !std::isfinite(Value))) {
            Malformed(Section, Key);
            return Default;
        }
        return Value;
    }
    QString String(const QString &Section, const char *Ident, const QString &Default) const
    {
        return FIni.ReadString(Section, QLatin1String(Ident), Default);
    }

  private:
    void Malformed(const QString &Section, const QString &Key) const
    {
        // A missing key is normal, for instance with a new file, and must not fill the log.
        if (!FIni.ValueExists(Section, Key))
            return;
        Log(QStringLiteral("MainForm:ProcessConfiguration:Invalid value [%1] %2=%3, default used")
                .arg(Section, Key, FIni.ReadString(Section, Key, QString())),
            lkError, 1000);
    }
    const TMemIniFile &FIni;
};

} // namespace

TConfiguration &ProgramSettings()
{
    // Built with its defaults on the first call; later calls return the same object, so a change
    // made through the reference is seen by all callers.
    static TConfiguration Settings;
    return Settings;
}

int CopyBufferSizeFromText(const QString &Text)
{
    bool Ok = false;
    const qint64 Value = Text.trimmed().toLongLong(&Ok);
    // The clamp runs on 64 bits before the narrowing to int, so a number too large for int ends at
    // the maximum instead of wrapping. Text that is no number, or does not fit 64 bits, gives the
    // default size and not a limit.
    return Ok ? int(std::clamp<qint64>(Value, MinCopyBufferSize, MaxCopyBufferSize)) : DefaultCopyBufferSize;
}

QString EncodeStoredPassword(const QString &PassPhrase, const QString &Password)
{
    // No password is stored as an empty value, without encryption, and DecodeStoredPassword maps
    // that back to an empty password.
    if (Password.isEmpty())
        return QString();
    return Base64Encode(EncryptString(PassPhrase.toUtf8(), Password.toUtf8()));
}

QString DecodeStoredPassword(const QString &PassPhrase, const QString &Stored)
{
    if (Stored.isEmpty())
        return QString();
    // Only a Base64 error is caught: it is logged and counts as no password, so the rest of the
    // settings can still be read. Other exceptions go on to the caller.
    try {
        return QString::fromUtf8(DecryptString(PassPhrase.toUtf8(), Base64Decode(Stored)));
    } catch (const EBase64Error &Error) {
        Log(QStringLiteral("MainForm:ProcessConfiguration:Invalid value [Update] Proxy_Passwrd: ") +
                QString::fromLatin1(Error.what()),
            lkError, 1000);
        return QString();
    }
}

void ReadGeneralFlags(const TMemIniFile &Ini, TConfiguration &Config)
{
    const TReader R(Ini);
    // A default-constructed object supplies the defaults, so a missing key resets the field to its
    // default instead of keeping what Config held.
    const TConfiguration D;
    // Read apart from the table, and therefore not among the keys WriteGeneralFlags writes.
    Config.SaveConfigOnClose = R.Bool(General, "Configuration_General_SaveConfigOnClose", D.SaveConfigOnClose);
    for (const auto &[Key, Field] : GeneralFlags)
        Config.*Field = R.Bool(General, Key, D.*Field);
}

void WriteGeneralFlags(TMemIniFile &Ini, const TConfiguration &Config)
{
    for (const auto &[Key, Field] : GeneralFlags)
        Ini.WriteBool(General, QLatin1String(Key), Config.*Field);
}

void ReadSettings(const TMemIniFile &Ini, TConfiguration &Config)
{
    const TReader R(Ini);
    const TConfiguration D;
    Config.Language = R.String(General, "Language", D.Language);
    Config.Ratios.VerticalSplitLeft = float(R.Float(General, "VerticalSplitLeft", D.Ratios.VerticalSplitLeft));
    Config.Ratios.VerticalSplitRight = float(R.Float(General, "VerticalSplitRight", D.Ratios.VerticalSplitRight));
    Config.Ratios.HorizontalSplit = float(R.Float(General, "HorizontalSplit", D.Ratios.HorizontalSplit));
    Config.Ratios.Clamp();
    // The window bounds fall back to what Config already holds, not to D, so the caller should set
    // them before this call. Each of the four numbers falls back on its own.
    const QRect Created = Config.WindowBounds;
    Config.WindowBounds =
        QRect(R.Integer(General, "WindowLeft", Created.left()), R.Integer(General, "WindowTop", Created.top()),
              R.Integer(General, "WindowWidth", Created.width()), R.Integer(General, "WindowHeight", Created.height()));
    Config.ExtendedMenus = R.Bool(General, "ExtendedMenus", D.ExtendedMenus);
    Config.LastOVUpdateVisible = R.String(General, "LastOVUpdateVisible", D.LastOVUpdateVisible);

    Config.UseAutoUpdate = R.Bool(Update, "UseAutoUpdate", D.UseAutoUpdate);
    // An out-of-range number moves to the nearest limit without a log entry: 7 becomes 3, -1
    // becomes 0.
    Config.UpdateRefreshTime = std::clamp(R.Integer(Update, "UpdateRefreshTime", D.UpdateRefreshTime), 0, 3);
    // Without a usable stored date the last update counts as made now.
    const double Now = DateTimeToDays(QDateTime::currentDateTime());
    Config.LastAutoUpdate = DaysToDateTime(R.Float(Update, "LastAutoUpdate", Now));
    Config.Proxy_UseProxy = R.Bool(Update, "Proxy_UseProxy", D.Proxy_UseProxy);
    Config.Proxy_IP = R.String(Update, "Proxy_IP", D.Proxy_IP);
    Config.Proxy_Port = R.Integer(Update, "Proxy_Port", D.Proxy_Port);
    Config.Proxy_User = R.String(Update, "Proxy_User", D.Proxy_User);
    // Never written: a setting for whoever wants another pass phrase than the built-in one.
    Config.Proxy_PassPhrase = R.String(Update, "Proxy_PassPhrase", D.Proxy_PassPhrase);
    // Needs the pass phrase read just before; decoding ahead of it would use whatever phrase
    // Config held earlier.
    Config.Proxy_Password = DecodeStoredPassword(Config.Proxy_PassPhrase, R.String(Update, "Proxy_Passwrd", QString()));

    for (const auto &[Key, Field] : FileCopyFlags)
        Config.*Field = R.Bool(FileCopy, Key, D.*Field);
    Config.CopyBufferSize =
        std::clamp(R.Integer(FileCopy, "CopyBufferSize", D.CopyBufferSize), MinCopyBufferSize, MaxCopyBufferSize);
    Config.OnDragNDrop = std::clamp(R.Integer(FileCopy, "OnDragNDrop", D.OnDragNDrop), 0, 1);

    Config.WeatherEnabled = R.Bool(Weather, "Enabled", D.WeatherEnabled);
    Config.WeatherCityName = R.String(Weather, "CityName", D.WeatherCityName);
    Config.WeatherCityID = R.String(Weather, "CityID", D.WeatherCityID);
    Config.WeatherTemperature = R.String(Weather, "Temperature", D.WeatherTemperature);
    Config.GlobalTimeEnabled = R.Bool(GlobalTime, "Enable", D.GlobalTimeEnabled);
    Config.BookmarksWidth = R.Integer(Bookmarks, "Width", D.BookmarksWidth);
}

// Fills the INI object with every setting ReadSettings reads except the pass phrase. Values go out
// as they are, since the range limits are applied on reading.
void WriteSettings(TMemIniFile &Ini, const TConfiguration &Config)
{
    const auto Key = [](const char *Ident) { return QLatin1String(Ident); };
    Ini.WriteString(General, Key("Language"), Config.Language);
    Ini.WriteFloat(General, Key("VerticalSplitLeft"), Config.Ratios.VerticalSplitLeft);
    Ini.WriteFloat(General, Key("VerticalSplitRight"), Config.Ratios.VerticalSplitRight);
    Ini.WriteFloat(General, Key("HorizontalSplit"), Config.Ratios.HorizontalSplit);
    Ini.WriteInteger(General, Key("WindowLeft"), Config.WindowBounds.left());
    Ini.WriteInteger(General, Key("WindowTop"), Config.WindowBounds.top());
    Ini.WriteInteger(General, Key("WindowWidth"), Config.WindowBounds.width());
    Ini.WriteInteger(General, Key("WindowHeight"), Config.WindowBounds.height());
    Ini.WriteBool(General, Key("ExtendedMenus"), Config.ExtendedMenus);
    Ini.WriteString(General, Key("LastOVUpdateVisible"), Config.LastOVUpdateVisible);

    Ini.WriteBool(Update, Key("UseAutoUpdate"), Config.UseAutoUpdate);
    Ini.WriteInteger(Update, Key("UpdateRefreshTime"), Config.UpdateRefreshTime);
    // An invalid date has no day count, so the current time is written in its place, matching the
    // fallback in ReadSettings.
    const QDateTime Last = Config.LastAutoUpdate.isValid() ? Config.LastAutoUpdate : QDateTime::currentDateTime();
    Ini.WriteFloat(Update, Key("LastAutoUpdate"), DateTimeToDays(Last));
    Ini.WriteBool(Update, Key("Proxy_UseProxy"), Config.Proxy_UseProxy);
    Ini.WriteString(Update, Key("Proxy_IP"), Config.Proxy_IP);
    Ini.WriteInteger(Update, Key("Proxy_Port"), Config.Proxy_Port);
    Ini.WriteString(Update, Key("Proxy_User"), Config.Proxy_User);
    // Encrypted with the phrase in Config, so the next read recovers the password only if it ends
    // up with the same phrase.
    Ini.WriteString(Update, Key("Proxy_Passwrd"), EncodeStoredPassword(Config.Proxy_PassPhrase, Config.Proxy_Password));

    for (const auto &[Ident, Field] : FileCopyFlags)
        Ini.WriteBool(FileCopy, Key(Ident), Config.*Field);
    Ini.WriteInteger(FileCopy, Key("CopyBufferSize"), Config.CopyBufferSize);
    Ini.WriteInteger(FileCopy, Key("OnDragNDrop"), Config.OnDragNDrop);

    Ini.WriteBool(Weather, Key("Enabled"), Config.WeatherEnabled);
    Ini.WriteString(Weather, Key("CityName"), Config.WeatherCityName);
    Ini.WriteString(Weather, Key("CityID"), Config.WeatherCityID);
    Ini.WriteString(Weather, Key("Temperature"), Config.WeatherTemperature);
    Ini.WriteBool(GlobalTime, Key("Enable"), Config.GlobalTimeEnabled);
    Ini.WriteInteger(Bookmarks, Key("Width"), Config.BookmarksWidth);
}
