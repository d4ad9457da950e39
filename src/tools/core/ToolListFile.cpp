/*
 * Turns the tool tree into bytes and back, and loads and saves it under a file name. Reader and
 * writer recurse in the same order: a folder's own fields, its tools, then its subfolders; a
 * tool's own fields, then its before and after lists. The level passed down bounds the recursion
 * on both sides. A failed read ends the whole descent but leaves what had already joined the tree,
 * while a failed write yields no bytes. Saving passes the parser along as the format check for the
 * old file.
 */
#include "ToolListFile.h"

#include "BinaryRecords.h"
#include "ToolListEntry.h"
#include "base/Log.h"
#include "base/TranslationStrings.h"
#include "core/FileNameCodec.h"
#include "core/SystemText.h"

namespace {

constexpr std::int32_t ToolListMagic = 521243;
constexpr std::int32_t FolderVersion = 1;
constexpr std::int32_t ToolVersion = 2;
// The smallest records: every text empty, every list empty.
constexpr qsizetype MinToolRecord = 4 + 5 * 4 + 4 + 3 + 2 * 4 + 4 + 4; // version 1
// 20 bytes: the version, two text lengths, the tool count and the folder count.
constexpr qsizetype MinFolderRecord = 4 + 2 * 4 + 4 + 4;

// Each record's own fields are read into a local object first; only when they are whole does
// the record join its list, and its own lists are then read into it as far as they go.
class TToolListReader
{
  public:
    explicit TToolListReader(const QByteArray &Bytes)
        : R(Bytes)
    {
    }

    bool Root(TToolFolderEntry &Root)
    {
        std::int32_t Magic = 0;
        if (!R.Int32(Magic))
            return false;
        if (Magic != ToolListMagic)
            return R.Fail(0);
        TToolFolderEntry Fields;
        if (!FolderFields(Fields, 1))
            return false;
        // Only the two texts are taken over; the lists are read straight into the caller's root,
        // so damage further on leaves it the items read before.
        Root.FolderName = Fields.FolderName;
        Root.FolderComment = Fields.FolderComment;
        return FolderLists(Root, 1) && R.End();
    }

    TRecordReader R;

  private:
    bool FolderFields(TToolFolderEntry &Folder, int Level)
    {
        // Taken before the version is read, so that a wrong version or too deep a record is
        // reported at the record's start, not behind its version.
        const qsizetype Start = R.Offset();
        std::int32_t Version = 0;
        if (Level > ToolNestingLimit || !R.Int32(Version) || Version != FolderVersion)
            return R.Fail(Start);
        return Text(Folder.FolderName) && Text(Folder.FolderComment);
    }
    bool FolderLists(TToolFolderEntry &Folder, int Level)
    {
        // Tools sit one level below their folder: the root is 1, its tools are 2, the tools in
        // their before and after lists 3.
        if (!ToolList(Folder.Tools, Level + 1))
            return false;
        std::int32_t Count = 0;
        if (!R.Count(Count, MinFolderRecord))
            return false;
        for (std::int32_t I = 0; I < Count; ++I) {
            TToolFolderEntry Fields;
            if (!FolderFields(Fields, Level + 1))
                return false;
            // The folder joins the tree before its lists are read, so damage inside them does not
            // lose it. The list holds pointers to its objects, so Sub stays valid however the list
            // grows.
            TToolFolderEntry *Sub = Folder.SubFolders.Add();
            *Sub = std::move(Fields);
            if (!FolderLists(*Sub, Level + 1))
                return false;
        }
        return true;
    }
    bool ToolList(TOwnedList<TToolListEntry> &List, int Level)
    {
        std::int32_t Count = 0;
        if (!R.Count(Count, MinToolRecord))
            return false;
        for (std::int32_t I = 0; I < Count; ++I) {
            TToolListEntry Fields;
            if (!ToolFields(Fields, Level))
                return false;
            TToolListEntry *Tool = List.Add();
            *Tool = std::move(Fields);
            // Damage in the before list ends the reading at once: this tool stays with the
            // sub-tools read so far and an empty after list.
            if (!ToolList(Tool->BeforeExecuteList, Level + 1) || !ToolList(Tool->AfterExecuteList, Level + 1))
                return false;
        }
        return true;
    }
    bool ToolFields(TToolListEntry &Tool, int Level)
    {
        const qsizetype Start = R.Offset();
        std::int32_t Version = 0;
        if (Level > ToolNestingLimit || !R.Int32(Version) || (Version != 1 && Version != ToolVersion))
            return R.Fail(Start);
        // Both reserved bytes are read only to move past them. The chain of reads below is the
        // file's field order and must match the writer's.
        std::uint8_t Reserved = 0;
        if (!Path(Tool.FileName) || !Text(Tool.DisplayName) || !Text(Tool.ExecuteParam) || !Path(Tool.DefaultFolder) ||
            !Text(Tool.Comment) || !R.Int32(Tool.ShowCommand) || !R.Byte(Reserved) || !R.Byte(Reserved) ||
            !Flag(Tool.CommentShow) || !Text(Tool.BeforeExecuteScript) || !Text(Tool.AfterExecuteScript))
            return false;
        // A version 1 record has no such byte, so IsScriptOnly keeps its default, false; reading
        // one would take the first byte of the before list's count.
        return Version == 1 || Flag(Tool.IsScriptOnly);
    }

    bool Text(QString &Value)
    {
        QByteArray Bytes;
        if (!R.Bytes32(Bytes))
            return false;
        Value = DecodeSystemText(Bytes);
        return true;
    }
    // Paths need the file name codec, the counterpart of the writer's EncodeFileName; the text
    // decoding could change bytes that are not UTF-8.
    bool Path(QString &Value)
    {
        QByteArray Bytes;
        if (!R.Bytes32(Bytes))
            return false;
        Value = DecodeFileName(Bytes);
        return true;
    }
    bool Flag(bool &Value)
    {
        std::uint8_t Byte = 0;
        if (!R.Byte(Byte))
            return false;
        // Any nonzero byte is true: a 7 reads as true and is written back as 1.
        Value = Byte != 0;
        return true;
    }
};

class TToolListWriter
{
  public:
    bool Folder(const TToolFolderEntry &Folder, int Level)
    {
        // The level is tested for each record, not for each list, so a folder at level 100 can be
        // written as long as it holds no tools or subfolders. On false, W holds a partial file
        // that must not be used.
        if (Level > ToolNestingLimit)
            return false;
        W.Int32(FolderVersion);
        W.Bytes32(EncodeRecordText(Folder.FolderName));
        W.Bytes32(EncodeRecordText(Folder.FolderComment));
        if (!ToolList(Folder.Tools, Level + 1))
            return false;
        W.Int32(Folder.SubFolders.Count());
        // The parameter hides the method of the same name, hence this->.
        for (int I = 0; I < Folder.SubFolders.Count(); ++I)
            if (!this->Folder(*Folder.SubFolders.At(I), Level + 1))
                return false;
        return true;
    }

    TRecordWriter W;

  private:
    bool ToolList(const TOwnedList<TToolListEntry> &List, int Level)
    {
        W.Int32(List.Count());
        for (int I = 0; I < List.Count(); ++I)
            if (!Tool(*List.At(I), Level))
                return false;
        return true;
    }
    bool Tool(const TToolListEntry &Tool, int Level)
    {
        if (Level > ToolNestingLimit)
            return false;
        // Tools read from version 1 records are written as version 2, so the first save converts
        // an old file.
        W.Int32(ToolVersion);
        W.Bytes32(EncodeFileName(Tool.FileName));
        W.Bytes32(EncodeRecordText(Tool.DisplayName));
        W.Bytes32(EncodeRecordText(Tool.ExecuteParam));
        W.Bytes32(EncodeFileName(Tool.DefaultFolder));
        W.Bytes32(EncodeRecordText(Tool.Comment));
        W.Int32(Tool.ShowCommand);
        W.Byte(0);
        W.Byte(1);
        W.Byte(Tool.CommentShow ? 1 : 0);
        W.Bytes32(EncodeRecordText(Tool.BeforeExecuteScript));
        W.Bytes32(EncodeRecordText(Tool.AfterExecuteScript));
        W.Byte(Tool.IsScriptOnly ? 1 : 0);
        return ToolList(Tool.BeforeExecuteList, Level + 1) && ToolList(Tool.AfterExecuteList, Level + 1);
    }
};

// Parses into a tree that is thrown away. Version 1 records pass too, so an older file is replaced
// without being set aside.
bool ReadsWholeToolList(const QByteArray &Bytes)
{
    TToolFolderEntry Root;
    return ParseToolList(Bytes, Root).Whole;
}

} // namespace

TToolListParse ParseToolList(const QByteArray &Bytes, TToolFolderEntry &Root)
{
    Root = TToolFolderEntry();
    TToolListReader Reader(Bytes);
    TToolListParse Result;
    Result.Whole = Reader.Root(Root);
    // Valid only after Root has run, since the reader notes the damage while parsing.
    Result.DamageOffset = Reader.R.DamageOffset();
    return Result;
}

std::optional<QByteArray> ToolListBytes(const TToolFolderEntry &Root)
{
    TToolListWriter Writer;
    Writer.W.Int32(ToolListMagic);
    // The level check is the only way this fails.
    if (!Writer.Folder(Root, 1))
        return std::nullopt;
    return Writer.W.Data();
}

TStoredFileState LoadToolList(const QString &FileName, TToolFolderEntry &Root,
                              const std::function<void(TToolFolderEntry &)> &CreateDefault)
{
    Root = TToolFolderEntry();
    const TStoredFile File = ReadStoredFile(FileName, true);
    if (File.State == sfRead) {
        const TToolListParse Parse = ParseToolList(File.Bytes, Root);
        if (!Parse.Whole)
            LogDamagedFile(FileName, Parse.DamageOffset);
    } else if (File.State == sfMissing && CreateDefault) {
        // Defaults are built only when nothing is under the name; an unreadable file leaves Root
        // empty and is not touched here. The returned state stays sfMissing even when the new list
        // was saved.
        CreateDefault(Root);
        SaveToolList(FileName, Root);
    }
    return File.State;
}

bool SaveToolList(const QString &FileName, const TToolFolderEntry &Root)
{
    // The bytes are complete before the file is touched, so a tree that is too deep leaves the old
    // file in place under its name.
    const std::optional<QByteArray> Bytes = ToolListBytes(Root);
    if (!Bytes) {
        Log(ReplacePlaceholders(Tr(TStr::Trans_MainForm_StoredFile_TooDeep),
                                {QStringLiteral("%COUNT%"), QStringLiteral("%FILENAME%")},
                                {QString::number(ToolNestingLimit), VisibleName(FileName)}),
            lkError, 1000);
        return false;
    }
    return SaveStoredFile(FileName, *Bytes, ReadsWholeToolList);
}
