/*
 * Supplies the pictures and captions for drives, the network and the home folder. The three icon
 * functions call EnsureIconTheme before they ask the theme, and pass a picture of the
 * application's style as the fallback.
 */
#include "DriveIcons.h"

#include "base/TranslationStrings.h"
#include "core/FileNameCodec.h"
#include "folders/ui/ShellIcons.h"

#include <QApplication>
#include <QStyle>

QIcon DriveIcon(TDriveType Type)
{
    EnsureIconTheme();
    struct TPicture {
        const char *ThemeName;
        QStyle::StandardPixmap Fallback;
    };
    // Indexed directly by the drive type, without a range check, so the rows must keep the order
    // of TDriveType and a new type needs a row here.
    static const TPicture Pictures[] = {
        {"drive-removable-media", QStyle::SP_DriveFDIcon}, // dtRemovable
        {"drive-harddisk", QStyle::SP_DriveHDIcon},        // dtFixed
        {"folder-remote", QStyle::SP_DriveNetIcon},        // dtRemote
        {"drive-optical", QStyle::SP_DriveCDIcon},         // dtCDROM
        {"drive-harddisk", QStyle::SP_DriveHDIcon},        // dtRAMDisk
    };
    const TPicture &Picture = Pictures[Type];
    return QIcon::fromTheme(QString::fromLatin1(Picture.ThemeName), QApplication::style()->standardIcon(Picture.Fallback));
}

QIcon NetworkIcon()
{
    EnsureIconTheme();
    return QIcon::fromTheme(QStringLiteral("network-workgroup"), QApplication::style()->standardIcon(QStyle::SP_DriveNetIcon));
}

QIcon HomeIcon()
{
    EnsureIconTheme();
    return QIcon::fromTheme(QStringLiteral("user-home"), QApplication::style()->standardIcon(QStyle::SP_DirHomeIcon));
}

QString DriveCaption(const TDrive &Drive)
{
    // The home folder's own caption is ignored in favour of the translated text.
    return Drive.Home ? Tr(TStr::DriveSelectionBar_Home) : DisplayFileName(Drive.Caption);
}
