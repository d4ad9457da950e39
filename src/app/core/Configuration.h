#pragma once

#include "app/core/ViewLayout.h"

#include <QDateTime>
#include <QRect>
#include <QString>

class TMemIniFile;

// Every setting of config.ini that belongs to the program shell, with its default. The browser
// windows keep their own sections (TFileView), the previews window its own.
struct TConfiguration {
    // Section "General"
    bool SaveConfigOnClose = true;
    bool SaveConfigOnChange = false;
    bool RunOVWithWindows = false;    // autostart entry
    bool AddOVToShellContext = false; // "Open with" entry for folders
    bool MinimizeToSystemTray = false;
    bool UseWindowsContextMenu = false;       // the desktop's menu instead of the program's own
    bool SetOrvanelAsDefaultExplorer = false; // only together with AddOVToShellContext
    QString Language;                         // file name in the languages folder; empty: built-in texts
    TSplitRatios Ratios;
    QRect WindowBounds; // the caller sets the creation bounds before reading
    bool ExtendedMenus = true;
    QString LastOVUpdateVisible;
    // Section "Update"
    bool UseAutoUpdate = false;
    int UpdateRefreshTime = 1; // 0 day, 1 week, 2 second week, 3 month
    QDateTime LastAutoUpdate;  // invalid: now, at the next read
    bool Proxy_UseProxy = false;
    QString Proxy_IP;
    int Proxy_Port = 0;
    QString Proxy_User;
    QString Proxy_Password; // in the clear in memory; obfuscated in the file
    // Not shown anywhere: the pass phrase of that obfuscation (it protects nothing).
    QString Proxy_PassPhrase = QStringLiteral("Lm4pZk7tbVn");
    // Section "FileCopy"
    bool AskBeforeOverwrite = true;
    bool AskBeforeDelete = true;
    bool ApplySourceAttr = false;
    bool ApplySourceDate = true;
    bool CancelOnReadError = true;
    bool CloseDialogAfterDone = true;
    int CopyBufferSize = 8124;
    int OnDragNDrop = 0; // 0 copy, 1 move
    // Sections "Gimicks.Weather", "Gimicks.GlobalTime", "Bookmarks"
    bool WeatherEnabled = false; // the weather bar is visible
    QString WeatherCityName;
    QString WeatherCityID;
    QString WeatherTemperature = QStringLiteral("c"); // "c" or "f"
    bool GlobalTimeEnabled = false;                   // the world time bar is visible
    int BookmarksWidth = 180;

    // Not a setting: config.ini existed at the load but could not be read, so no save replaces it.
    bool FileUnreadable = false;

    bool operator==(const TConfiguration &) const = default;
};

inline constexpr int MinCopyBufferSize = 10;
inline constexpr int MaxCopyBufferSize = 64 * 1024 * 1024;
inline constexpr int DefaultCopyBufferSize = 8124;

// The program's settings (user-interface thread; a worker takes a copy when it starts).
TConfiguration &ProgramSettings();

// The buffer size as the settings dialog takes it: 8124 when not a number, else clamped.
int CopyBufferSizeFromText(const QString &Text);

// The parts of a load and a save, in the order ProcessConfiguration runs them. A value that is
// present but does not convert keeps the default and is logged; numbers out of range are clamped.
void ReadGeneralFlags(const TMemIniFile &Ini, TConfiguration &Config);
void WriteGeneralFlags(TMemIniFile &Ini, const TConfiguration &Config); // all but SaveConfigOnClose
void ReadSettings(const TMemIniFile &Ini, TConfiguration &Config);      // Language .. Bookmarks
void WriteSettings(TMemIniFile &Ini, const TConfiguration &Config);

// "Proxy_Passwrd": Base64 of the Twofish text under the pass phrase; empty stays empty.
QString EncodeStoredPassword(const QString &PassPhrase, const QString &Password);
// Empty when the stored text is not valid Base64.
QString DecodeStoredPassword(const QString &PassPhrase, const QString &Stored);
