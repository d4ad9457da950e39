#include "FuzzInput.h"
#include "base/TranslationStrings.h"

// Loads a language file over the built-in texts and reads every string and the about values.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    ResetLanguage(); // each input starts from the same table, so a finding reproduces alone
    FuzzCheck(LoadLanguage(WriteFuzzInput(Data, Size, ".lng")), "a readable file is reported as unreadable");
    FuzzCheck(DialogLanguage() >= dlEnglish && DialogLanguage() <= dlItalian, "dialog language out of range");
    for (int Key = 0; Key < TranslationStringCount; ++Key)
        Tr(static_cast<TStr>(Key));
    return 0;
}
