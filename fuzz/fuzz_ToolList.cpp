#include "FuzzInput.h"
#include "tools/core/ToolListEntry.h"
#include "tools/core/ToolListFile.h"

// Reads a tool list as the program does at start-up, then checks that what it kept saves and
// reads back as the same tree: a damaged "tools.tsav" must never turn into another tree, nor into
// a file that the program could not save or read again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    TToolFolderEntry Root;
    LoadToolList(WriteFuzzInput(Data, Size, ".tsav"), Root);
    const std::optional<QByteArray> Bytes = ToolListBytes(Root);
    FuzzCheck(Bytes.has_value(), "a tree that was read is refused by the saver");
    TToolFolderEntry Again;
    FuzzCheck(ParseToolList(*Bytes, Again).Whole, "the saved file does not read whole");
    FuzzCheck(Again == Root, "the saved file reads back as another tree");
    FuzzCheck(ToolListBytes(Again) == Bytes, "a second save gives other bytes");
    return 0;
}
