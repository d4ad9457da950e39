#pragma once

#include <QIcon>
#include <QString>

struct TShellIconAndType {
    QIcon Icon; // null when neither the theme nor Qt has one
    QString TypeName;
};

// Makes theme icons available where no desktop names an icon theme (a bare X server, the
// offscreen platform): the system icon folders are searched and Adwaita is the theme. A theme
// the desktop chose is kept. Runs once; GetShellIconAndType calls it. User-interface thread only.
void EnsureIconTheme();

// The icon and type name of a path, or of its extension (see GetShellFileType). Icons come from
// the desktop's icon theme; where no desktop names one (a bare X server), Adwaita stands in.
// User-interface thread only.
TShellIconAndType GetShellIconAndType(const QString &Path, bool ByExtension, bool IsFolder);
