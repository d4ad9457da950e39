/*
 * Turns a mode number and the stamps of both files into one answer, using nothing but its
 * arguments, so no state passes from one clash to the next.
 */
#include "OverwriteDecision.h"

TOverwriteAnswer DecideOverwrite(int Mode, const TFileStamp &Source, const TFileStamp &Existing, bool Answered)
{
    using enum TOverwriteAnswer;
    // Equal stamps set both flags, so omNewerAndBigger then replaces the file and omOlderOrSmaller
    // keeps it; a negated flag is the strict comparison.
    const bool NotOlder = Existing.Modified >= Source.Modified;
    const bool NotSmaller = Existing.Size >= Source.Size;
    const auto When = [](bool Replace) { return Replace ? Overwrite : Skip; };
    switch (Mode) {
    case omThisFile:
        return Answered ? Overwrite : Ask;
    case omEveryFile:
        return Overwrite;
    case omOlder:
        return When(!NotOlder);
    case omSmaller:
        return When(!NotSmaller);
    case omSmallerAndOlder:
        return When(!NotOlder && !NotSmaller);
    case omOlderAndBigger:
        return When(!NotOlder && NotSmaller);
    case omNewer:
        return When(NotOlder);
    case omBigger:
        return When(NotSmaller);
    case omNewerAndBigger:
        return When(NotOlder && NotSmaller);
    case omNewerAndSmaller:
        return When(NotOlder && !NotSmaller);
    case omOlderOrSmaller:
        return When(!NotOlder || !NotSmaller);
    case omNewerOrBigger:
        return When(NotOlder || NotSmaller);
    case omNotThisFile:
        return Answered ? Skip : Ask;
    case omNotEveryFile:
        return Skip;
    case omRenameExisting:
        return RenameExisting;
    default:
        // omCancel ends here, and so does a number outside 0 to 15: an unknown mode cancels
        // instead of replacing a file.
        return Cancel;
    }
}
