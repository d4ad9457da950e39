#pragma once

#include <QDateTime>

#include <cstdint>

// The remembered answer of a job to "a file of this name exists in the target". Modes 0-11 are
// the overwrite dialog's "Do override" list in its order, 12-14 its "Do NOT override" list, 15
// its Cancel. 0 and 12 mean "ask again at the next clash"; every other mode is kept for the rest
// of the job (14 only for the one clash it renamed).
enum TOverwriteMode : std::uint8_t {
    omThisFile = 0,
    omEveryFile = 1,
    omOlder = 2,
    omSmaller = 3,
    omSmallerAndOlder = 4,
    omOlderAndBigger = 5,
    omNewer = 6,
    omBigger = 7,
    omNewerAndBigger = 8,
    omNewerAndSmaller = 9,
    omOlderOrSmaller = 10,
    omNewerOrBigger = 11,
    omNotThisFile = 12,
    omNotEveryFile = 13,
    omRenameExisting = 14,
    omCancel = 15,
};
inline constexpr int OverwriteModeCount = 16;
// The number of entries of the "Do override" list; the "Do NOT override" list follows it.
inline constexpr int OverwriteListCount = 12;

enum class TOverwriteAnswer : std::uint8_t {
    Overwrite,      // replace the existing file
    Skip,           // keep the existing file, pass this source over
    Ask,            // the mode settles nothing: show the overwrite dialog
    RenameExisting, // the dialog gave the existing file a new name: write the new file beside it
    Cancel,         // pass over this and every later file of the job
};

// Size and modification time of one side of a clash.
struct TFileStamp {
    qint64 Size = 0;
    QDateTime Modified;
};

// The rule of Mode for a source N replacing an existing target E. "Newer" and "bigger" include
// equality: E counts as newer when its time is at least N's, as bigger when its size is at least
// N's. Answered is false before the dialog was shown (modes 0 and 12 then answer Ask) and true
// for the mode the dialog returned (0 then means overwrite this file, 12 skip it).
TOverwriteAnswer DecideOverwrite(int Mode, const TFileStamp &Source, const TFileStamp &Existing, bool Answered);
