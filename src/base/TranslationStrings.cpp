/*
 * Holds the program's texts in a table indexed by TStr and replaces the whole table when a
 * language is loaded or reset. The built-in defaults supply the key names and the first table;
 * LoadLanguage lays a file's values over a copy of the current table and publishes the copy. Tr
 * reads through an atomic snapshot, so other threads may call it during a swap, while the language
 * details and the file name are plain variables for one thread. SaveLanguage writes the current
 * state back in file form, and the last functions find language files in a list of folders.
 */
#include "TranslationStrings.h"

#include "core/MemIniFile.h"
#include "platform/SystemInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <atomic>
#include <memory>
#include <vector>

// One "key=text" per line. The lines must stand in the order of TStr, because a line's position
// becomes its key's index.
extern const char OvTranslationDefaults[];

namespace {

using TTable = std::vector<QString>;

// Keys and Defaults run in parallel: the same index in both comes from the same line. Defaults is
// shared so that it can serve as the current table without a copy.
struct TBuiltIn {
    std::vector<QString> Keys;
    std::shared_ptr<const TTable> Defaults;
};

const TBuiltIn &BuiltIn()
{
    // Parsed once, on first use; the initialization of a local static is thread-safe.
    static const TBuiltIn Table = [] {
        TBuiltIn T;
        auto Defaults = std::make_shared<TTable>();
        const QString Text = QString::fromUtf8(OvTranslationDefaults);
        for (const QString &Line : Text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // Only the first "=" separates, so "A=b=c" gives the key "A" and the text "b=c".
            const qsizetype Eq = Line.indexOf(QLatin1Char('='));
            T.Keys.push_back(Line.left(Eq));
            Defaults->push_back(QString(Line.mid(Eq + 1)).replace(QLatin1String(LanguageLineBreak), QStringLiteral("\n")));
        }
        // Checked in debug builds only. With too few lines, Tr raises an exception from at() for
        // the keys past the end.
        Q_ASSERT(static_cast<int>(T.Keys.size()) == TranslationStringCount);
        T.Defaults = std::move(Defaults);
        return T;
    }();
    return Table;
}

// The current table; replaced whole, never edited in place.
std::shared_ptr<const TTable> &CurrentTable()
{
    // The pointer itself is shared between threads, so after this initialization it must be read
    // and replaced only through atomic_load and atomic_store.
    static std::shared_ptr<const TTable> Table = BuiltIn().Defaults;
    return Table;
}

std::shared_ptr<const TTable> Snapshot()
{
    // The returned pointer keeps its table alive for the reader, even if another one is published
    // meanwhile.
    return std::atomic_load(&CurrentTable());
}

TLanguageAbout About;                // user-interface thread only
int CurrentDialogLanguage = dlEnglish; // user-interface thread only
QString CurrentLanguageFileName;       // user-interface thread only

// Indexed by the dialog language number, so the order must match the constants from dlEnglish to
// dlItalian.
const char *const DialogLanguageNames[] = {"English", "Russian", "Portuguese", "Turkish", "German",
                                           "Dutch",   "French",  "Greek",      "Spanish", "Italian"};

QString FromFileForm(QString Value)
{
    return Value.replace(QLatin1String(LanguageLineBreak), QStringLiteral("\n"));
}

QString ToFileForm(QString Value)
{
    // The pair goes first; otherwise "\r\n" would turn into two line breaks.
    Value.replace(QLatin1String("\r\n"), QLatin1String(LanguageLineBreak));
    Value.replace(QLatin1Char('\r'), QLatin1String(LanguageLineBreak));
    Value.replace(QLatin1Char('\n'), QLatin1String(LanguageLineBreak));
    return Value;
}

} // namespace

QString Tr(TStr Key)
{
    const auto Table = Snapshot();
    // Returned by value, so the text stays valid after the table is replaced.
    return Table->at(static_cast<size_t>(Key));
}

QString TranslationKeyName(TStr Key)
{
    return BuiltIn().Keys.at(static_cast<size_t>(Key));
}

QString ReplacePlaceholders(const QString &Template, const QStringList &Names, const QStringList &Values)
{
    QString Text = Template;
    // Each name is replaced wherever it occurs; names or values beyond the shorter list are
    // ignored.
    for (qsizetype I = 0; I < Names.size() && I < Values.size(); ++I)
        Text.replace(Names[I], Values[I], Qt::CaseSensitive);
    return Text;
}

QString DialogLanguageName(int Index)
{
    // An index out of range is clamped: -1 gives "English".
    return QString::fromLatin1(DialogLanguageNames[qBound(0, Index, int(dlItalian))]);
}

int DialogLanguageFromName(const QString &Name)
{
    QString Value = Name;
    Value.remove(QLatin1Char('(')).remove(QLatin1Char(')')).remove(QLatin1Char(' '));
    // Every name starts with an empty text, so without this check an empty value would match the
    // first one. Otherwise a prefix is enough and the first hit wins: "(Ger)" finds German, and
    // "G" finds German before Greek.
    if (!Value.isEmpty())
        for (int I = dlEnglish; I <= dlItalian; ++I)
            if (QString::fromLatin1(DialogLanguageNames[I]).startsWith(Value, Qt::CaseInsensitive))
                return I;
    return dlItalian;
}

const TLanguageAbout &LanguageAbout()
{
    return About;
}

int DialogLanguage()
{
    return CurrentDialogLanguage;
}

bool LoadLanguage(const QString &FileName)
{
    const TMemIniFile Ini(FileName);
    // Leaves before anything is changed, so an unreadable file keeps the present language whole.
    if (!Ini.ReadOk())
        return false;
    const QString AboutSection = QStringLiteral("Language.About");
    About.Author = Ini.ReadString(AboutSection, QStringLiteral("Author"), QString());
    About.Website = Ini.ReadString(AboutSection, QStringLiteral("Website"), QString());
    About.EMail = Ini.ReadString(AboutSection, QStringLiteral("EMail"), QString());
    About.LanguageName = Ini.ReadString(AboutSection, QStringLiteral("LanguageName"), QString());
    About.Comment = FromFileForm(Ini.ReadString(AboutSection, QStringLiteral("Comment"), QString()));
    About.Version = Ini.ReadString(AboutSection, QStringLiteral("Version"), QString());
    CurrentDialogLanguage = DialogLanguageFromName(
        Ini.ReadString(QStringLiteral("General"), QStringLiteral("DialogLanguage"), QStringLiteral("English")));

    const auto Old = Snapshot();
    // Keys the file lacks keep their current text, which may come from a language loaded earlier;
    // ResetLanguage beforehand makes them fall back to the built-in texts.
    auto New = std::make_shared<TTable>(*Old);
    const std::vector<QString> &Keys = BuiltIn().Keys;
    const QString Section = QStringLiteral("Translation");
    for (size_t I = 0; I < Keys.size(); ++I)
        if (Ini.ValueExists(Section, Keys[I]))
            (*New)[I] = FromFileForm(Ini.ReadString(Section, Keys[I], QString()));
    // One store publishes all texts together, so a snapshot holds either the old table or the new
    // one, never a mixture.
    std::atomic_store(&CurrentTable(), std::shared_ptr<const TTable>(std::move(New)));
    return true;
}

bool SaveLanguage(const QString &FileName)
{
    TMemIniFile Ini(FileName);
    const QString AboutSection = QStringLiteral("Language.About");
    // Fills empty fields in the file only; About itself stays unchanged.
    auto OrDefault = [](const QString &Value, const QString &Default) { return Value.isEmpty() ? Default : Value; };
    // A new file gets its sections in this order; an existing file keeps its own order.
    Ini.WriteString(AboutSection, QStringLiteral("Author"),
                    OrDefault(About.Author, QStringLiteral("[..::Generated by Orvanel::..]")));
    Ini.WriteString(AboutSection, QStringLiteral("Website"),
                    OrDefault(About.Website, QStringLiteral("https://orvanel.example.org/")));
    Ini.WriteString(AboutSection, QStringLiteral("EMail"),
                    OrDefault(About.EMail, QStringLiteral("translations@orvanel.example.org")));
    Ini.WriteString(AboutSection, QStringLiteral("LanguageName"), OrDefault(About.LanguageName, QStringLiteral("[unknown]")));
    Ini.WriteString(AboutSection, QStringLiteral("Comment"), ToFileForm(OrDefault(About.Comment, QStringLiteral("[no comment]"))));
    // Writes the running program's version, not the one read into About.
    Ini.WriteString(AboutSection, QStringLiteral("Version"), VersionText());
    Ini.WriteString(QStringLiteral("General"), QStringLiteral("DialogLanguage"), DialogLanguageName(CurrentDialogLanguage));
    const auto Table = Snapshot();
    const std::vector<QString> &Keys = BuiltIn().Keys;
    for (size_t I = 0; I < Keys.size(); ++I)
        Ini.WriteString(QStringLiteral("Translation"), Keys[I], ToFileForm(Table->at(I)));
    return Ini.UpdateFile();
}

QString LanguageFileName()
{
    return CurrentLanguageFileName;
}

void SetLanguageFileName(const QString &FileName)
{
    CurrentLanguageFileName = FileName;
}

void ResetLanguage()
{
    About = {};
    CurrentDialogLanguage = dlEnglish;
    // Shares the built-in table again instead of copying it. The remembered language file name is
    // not cleared here.
    std::atomic_store(&CurrentTable(), BuiltIn().Defaults);
}

QList<TLanguageFile> ListLanguageFiles(const QStringList &Folders)
{
    // The upper-case key sorts the result by name and makes files that differ only in case one
    // language, where a later folder replaces an earlier one. "gERMAN.lng" is shown as "German".
    QMap<QString, TLanguageFile> ByName;
    for (const QString &Folder : Folders) {
        const QFileInfoList Entries = QDir(Folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
        for (const QFileInfo &Entry : Entries) {
            if (Entry.suffix().compare(QLatin1String("lng"), Qt::CaseInsensitive) != 0)
                continue;
            const QString Base = Entry.completeBaseName();
            const QString Display = Base.left(1).toUpper() + Base.mid(1).toLower();
            ByName.insert(Display.toUpper(), {Display, Entry.absoluteFilePath()});
        }
    }
    return ByName.values();
}

QString FindLanguageFile(const QStringList &Folders, const QString &FileName)
{
    QString Found;
    // The search does not stop at the first hit, so the last folder that has the file wins, as in
    // ListLanguageFiles.
    for (const QString &Folder : Folders)
        if (QFileInfo(QDir(Folder).filePath(FileName)).isFile())
            Found = QDir(Folder).filePath(FileName);
    return Found;
}

int PreselectedLanguage(const QList<TLanguageFile> &Files)
{
    // Also the answer for an empty list, so a caller must check that Files has entries before
    // using the index. Among several names starting with "ENGLISH" the last one is selected.
    int Selected = 0;
    for (int I = 0; I < Files.size(); ++I)
        if (QFileInfo(Files[I].FileName).fileName().toUpper().startsWith(QLatin1String("ENGLISH")))
            Selected = I;
    return Selected;
}
