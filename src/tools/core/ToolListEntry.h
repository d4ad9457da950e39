#pragma once

#include "OwnedList.h"

#include <QString>
#include <cstdint>

// One tool: a program or document to start, or a console script only, with console scripts run
// before and after it and lists of further tools run before and after it. FileName and
// DefaultFolder carry a path's bytes losslessly (FileNameCodec). Copies are deep, so an edit
// made on a copy never reaches the original, and the lists hold no cycles.
class TToolListEntry
{
  public:
    QString FileName;
    QString DisplayName;
    QString ExecuteParam; // "|%s0|": the parent tool's FileName; "|%s1|": the files
    QString DefaultFolder;
    QString Comment;
    std::int32_t ShowCommand = 1; // the window's show code: 1 normal, 5 show
    bool CommentShow = false;     // show Comment before running
    QString BeforeExecuteScript;  // for a script-only tool: the script
    QString AfterExecuteScript;
    bool IsScriptOnly = false;
    TOwnedList<TToolListEntry> BeforeExecuteList;
    TOwnedList<TToolListEntry> AfterExecuteList;

    // Deep copy of Other; Other may be one of this tool's own sub-tools.
    void Assign(const TToolListEntry &Other);
    bool operator==(const TToolListEntry &Other) const = default;
};

// One folder of the tool tree (a submenu); the root has no name of its own.
class TToolFolderEntry
{
  public:
    QString FolderName;
    QString FolderComment;
    TOwnedList<TToolFolderEntry> SubFolders;
    TOwnedList<TToolListEntry> Tools;

    // Deep copy of Other (name, comment, every folder and tool); Other may lie inside this one.
    void Assign(const TToolFolderEntry &Other);
    bool operator==(const TToolFolderEntry &Other) const = default;
};
