#pragma once

#include "base/TranslationKeys.h"
#include "folders/core/FolderType.h"

#include <QString>

#include <functional>

// The rules of the file commands that need no window: where a new entry goes, its name, the
// checks of a rename, the caption of the copy/move window menu and the refusals of each kind of
// location. Texts come from the language strings.

// The folder a new entry goes into: the focused entry when it is a folder of a selection, else
// the current folder. FocusedName is empty without a selection.
QString NewEntryTargetFolder(const QString &CurrentFolder, const QString &FocusedName, bool FocusedIsFolder);

// The path, relative to TargetFolder, that "New folder" creates for Answer: leading "/" are
// dropped and the first component gets " 1", " 2", ... until Exists says it is free; the other
// levels follow unchanged. Empty when nothing is left of the answer.
QString UniqueNewFolderPath(const QString &TargetFolder, const QString &Answer,
                            const std::function<bool(const QString &Path)> &Exists);

enum TNewFileKind : int { nfFile, nfTextFile, nfHTMLFile, nfZipFile };
struct TNewFileTexts {
    TStr Caption, Prompt, Default;
};
TNewFileTexts NewFileTexts(TNewFileKind Kind);
// The file name "New file" creates: the kind's extension is appended unless the answer already
// ends with it (in any case).
QString NewFileName(TNewFileKind Kind, const QString &Answer);

// Why renaming OldName to NewName in Folder (with its trailing "/") must not run, as the log
// text; empty when it may. An unchanged name or one of another existing entry is refused, a
// change of letter case only of the same entry is not.
QString RenameRefusal(const QString &Folder, const QString &OldName, const QString &NewName,
                      const std::function<bool(const QString &Path)> &Exists);

// The line at the top of the copy/move window menu: "copy 1 folder and 2 files". Name is the
// one selected entry's name (used when the selection holds one entry).
QString CopyMoveCaption(bool Move, int Folders, int Files, const QString &Name);

// The refusal of a command in a location type; empty where the command may run.
enum TLocationCommand : int { lcNewFolder, lcRename, lcDelete };
QString LocationRefusal(TLocationCommand Command, TFolderType Type);

// Whether Paste (Move false) or Move of a transfer list from a location of type From (ftFolder
// for plain files) into a location of type Target can work, as far as the kinds of location
// decide: plain files go into folders and ZIP archives, and into 7-Zip archives by move only;
// archive entries are copied into folders only; network and RAR locations take nothing.
bool TransferWorks(bool Move, TFolderType Target, TFolderType From);

// The context menu a right click opens: the system's when the setting says so, unless Ctrl is
// held, which picks the other one.
bool UseSystemContextMenu(bool SettingOn, bool CtrlHeld);

// The special-folder name the "Go to folder" item with Tag (1..23) opens; "" for another tag.
QString SpecialFolderName(int Tag);
