#include "FuzzInput.h"
#include "tools/core/Bookmarks.h"

// Reads a bookmark file as the program does at start-up, then checks that what it kept saves
// and reads back as the same groups, dates bit for bit.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    TBookmarkList List;
    List.LoadFromFile(WriteFuzzInput(Data, Size, ".bsav"));
    const QByteArray Bytes = List.FileBytes();
    TBookmarkList Again;
    FuzzCheck(Again.Parse(Bytes).Whole, "the saved file does not read whole");
    FuzzCheck(Again.Groups == List.Groups, "the saved file reads back as other groups");
    FuzzCheck(Again.FileBytes() == Bytes, "a second save gives other bytes");
    return 0;
}
