#pragma once

#include "folders/core/FileListViewFill.h"

#include <QString>

// The engine of plain folders. Fill() reports the entries in the order the file system returns
// them, "." and ".." left out: a name starting with "." only with ShowHidden; every folder (a
// link to a folder counts as one) unfiltered and into FolderNames; a file only when its name
// matches DisplayMask as a mask list. A dangling link is reported as the link itself.
//
// Names carry their bytes losslessly (DecodeFileName). Failures reach OnMessage, never the
// caller: a folder that cannot be read, or is no absolute path (refused as missing), gives
// "<system text> (error code: <errno>)" with the errno as Code and reports nothing; a file whose
// test reaches a mask of DisplayMask that does not compile is left out, and that is reported (and
// logged) once.
class TFileListViewFill_DefaultFolder : public TFileListViewFill
{
public:
    // Folder ends in "/". Logs that the default engine is in use.
    TFileListViewFill_DefaultFolder(const QString &Folder, bool ShowHidden, const QString &SelectName,
        const QString &DisplayMask);

    void Fill() override;

    const QString &SelectName() const { return FSelectName; }

private:
    void ReportError(int Error);

    const QString FFolder;
    const bool FShowHidden;
    const QString FSelectName;
    const QString FDisplayMask;
};
