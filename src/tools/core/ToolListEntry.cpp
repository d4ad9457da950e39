#include "ToolListEntry.h"

// The copy is made whole before anything is replaced: assigning a sub-tool or subfolder to its
// own parent would otherwise free the source half way through.
void TToolListEntry::Assign(const TToolListEntry &Other)
{
    TToolListEntry Copy(Other);
    *this = std::move(Copy);
}

void TToolFolderEntry::Assign(const TToolFolderEntry &Other)
{
    TToolFolderEntry Copy(Other);
    *this = std::move(Copy);
}
