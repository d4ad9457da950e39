#include "FuzzInput.h"
#include "core/MemIniFile.h"

// Reads an INI file with every reader, then checks that the file the object would write reads
// back to the same text and the same values: rewriting config.ini must not change what the
// program reads from it, nor turn a line it did not understand into a setting.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const TMemIniFile Ini(WriteFuzzInput(Data, Size, ".ini"));
    FuzzCheck(Ini.ReadOk(), "a readable file is reported as unreadable");
    const QString Text = Ini.Text();
    const TMemIniFile Again(WriteFuzzFile(Text.toUtf8(), "-again.ini"));
    FuzzCheck(Again.Text() == Text, "the written text reads back differently");
    FuzzCheck(Again.ReadSections() == Ini.ReadSections(), "the sections differ after a rewrite");
    for (const QString &Section : Ini.ReadSections()) {
        const QStringList Keys = Ini.ReadSection(Section);
        FuzzCheck(Again.ReadSection(Section) == Keys, "the keys differ after a rewrite");
        for (const QString &Key : Keys) {
            FuzzCheck(Again.ReadString(Section, Key, QString()) == Ini.ReadString(Section, Key, QString()),
                      "a value differs after a rewrite");
            Ini.ReadInt64(Section, Key, 0); // ReadInteger and ReadBool only narrow this
            Ini.ReadFloat(Section, Key, 0);
        }
    }
    return 0;
}
