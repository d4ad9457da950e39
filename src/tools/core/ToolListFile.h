#pragma once

#include "StoredFile.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

class TToolFolderEntry;

// "tools.tsav": magic 521243, then the root folder record; little-endian, 32-bit lengths. A
// folder record (version 1): name, comment, tool count and tools, folder count and folders. A
// tool record: version (2 written; 1 read, without IsScriptOnly), FileName, DisplayName,
// ExecuteParam, DefaultFolder, Comment, ShowCommand, two reserved bytes (0 and 1),
// CommentShow, BeforeExecuteScript, AfterExecuteScript, IsScriptOnly, then the before and after
// lists. Paths are stored as their bytes, other texts as UTF-8 (read as Windows-1252 when not
// UTF-8).

// Folders and tools nest at most this deep (the root folder is level 1, every folder or tool
// inside a record one level more): a deeper file is damaged there, a deeper tree is not saved.
inline constexpr int ToolNestingLimit = 100;

struct TToolListParse {
    bool Whole = false;          // the bytes were one undamaged file
    qsizetype DamageOffset = -1; // else where the first item that could not be read starts
};

// Reads Bytes into Root, which is cleared first. A damaged file keeps every folder and tool
// whose own fields were read whole, with the part of its lists read before the damage.
TToolListParse ParseToolList(const QByteArray &Bytes, TToolFolderEntry &Root);
// The bytes of the file; none when the tree nests deeper than ToolNestingLimit.
std::optional<QByteArray> ToolListBytes(const TToolFolderEntry &Root);

// Reads FileName into Root (cleared first; a damage or an unreadable file is logged, and what was
// read whole stays). When nothing is under the name and CreateDefault is set, it builds the
// first tool list into Root and saves it. Returns what was found under the name.
TStoredFileState LoadToolList(const QString &FileName, TToolFolderEntry &Root,
                              const std::function<void(TToolFolderEntry &)> &CreateDefault = {});
// Saves Root as FileName (SaveStoredFile: a file that could not be read is kept aside first);
// failures are logged. True when the file is in place.
bool SaveToolList(const QString &FileName, const TToolFolderEntry &Root);
