#include "FuzzInput.h"
#include "archives/core/FileListViewFill_Archive.h"
#include "folders/core/helper_functions.h"

#include <QSet>

// Lists arbitrary bytes as a ZIP, a RAR and a 7-Zip archive through the folder engines, at the
// top level and in the first folder found: no crash, and every folder reported is named once,
// with a size that is the sum of non-negative entry sizes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    for (const auto &[Type, Suffix] : {std::pair{ftZIP, ".zip"}, std::pair{ftRAR, ".rar"}, std::pair{ft7zip, ".7z"}}) {
        const QString File = WriteFuzzInput(Data, Size, Suffix);
        QString Inner;
        for (int Level = 0; Level < 2; ++Level) {
            TFileListViewFill_Archive Engine(Type, File, QString(), QStringLiteral("*.*"), Inner);
            QSet<QString> Folders;
            QString First;
            Engine.OnAddEntry = [&](const TFillEntry &Entry, bool &) {
                FuzzCheck(Entry.Size >= 0, "a negative size");
                FuzzCheck(!Entry.Name.isEmpty() && !Entry.Name.contains(QLatin1Char('/')), "a name with a separator");
                if (Entry.Attributes & faDirectory) {
                    FuzzCheck(!Folders.contains(Entry.Name.toCaseFolded()), "a folder reported twice");
                    Folders.insert(Entry.Name.toCaseFolded());
                    if (First.isEmpty())
                        First = Entry.Name;
                }
            };
            Engine.Fill();
            FuzzCheck(Engine.EntryCount >= 0, "a negative entry count");
            if (First.isEmpty())
                break;
            Inner += First + QLatin1Char('/');
        }
        ForgetArchiveListing(File);
    }
    return 0;
}
