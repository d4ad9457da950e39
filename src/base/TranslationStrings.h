#pragma once

#include "base/TranslationKeys.h"

#include <QString>
#include <QStringList>

// The language strings: one text per key, with built-in English defaults. Reading is cheap and
// safe from any thread: a language load builds a new table and swaps it in whole, so a reader
// sees either the old or the new table, never a half-written string.
QString Tr(TStr Key);
QString TranslationKeyName(TStr Key);

// Replaces every occurrence of each Names[i] by Values[i], pairs in order, case-sensitive.
QString ReplacePlaceholders(const QString &Template, const QStringList &Names, const QStringList &Values);

// The seven-character form of a line break inside language and configuration values.
inline constexpr char LanguageLineBreak[] = "%$#13$#10%";

struct TLanguageAbout {
    QString Author, Website, EMail, LanguageName, Comment, Version;
};

// The ten languages of the program's own message and input boxes.
enum TDialogLanguage : int {
    dlEnglish, dlRussian, dlPortuguese, dlTurkish, dlGerman, dlDutch, dlFrench, dlGreek, dlSpanish, dlItalian
};
QString DialogLanguageName(int Index);
// Prefix match without regard to case; an unknown or empty name gives Italian.
int DialogLanguageFromName(const QString &Name);

// The loaded file's about values and dialog language (user-interface thread only).
const TLanguageAbout &LanguageAbout();
int DialogLanguage();

// Reads a language file over the current strings: keys the file lacks keep their current text.
// Returns true when the file was read to the end (a missing file reads as empty).
bool LoadLanguage(const QString &FileName);
// Writes every string (and keeps the other keys of an existing target file). False when the
// file could not be written (the save logs why) or an existing file could not be read.
bool SaveLanguage(const QString &FileName);
// The configured language file's name (e.g. "German.lng"); empty means the built-in texts.
QString LanguageFileName();
void SetLanguageFileName(const QString &FileName);
// Back to the built-in English texts.
void ResetLanguage();

struct TLanguageFile {
    QString DisplayName; // "English" for english.LNG
    QString FileName;    // full path
};
// Every file ending in ".lng" (any case) in the folders, sorted by display name; a name found
// in several folders is listed once, from the last folder (the user's own).
QList<TLanguageFile> ListLanguageFiles(const QStringList &Folders);
// The file of that name in the last folder that holds it (the user's own folder comes last).
QString FindLanguageFile(const QStringList &Folders, const QString &FileName);
// The entry to preselect: the last whose upper-cased file name starts with "ENGLISH", else 0.
int PreselectedLanguage(const QList<TLanguageFile> &Files);
