#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// An INI file held in memory: the whole file is read at construction, reads and writes work on
// memory, and UpdateFile() rewrites the file once through a temporary file. Section and key
// names are matched without regard to case; sections, keys and comment lines the program does
// not know keep their place and order. Booleans are "1"/"0"; integer, float and boolean reads
// give the default when the text does not convert. Every string written reads back exactly,
// line breaks and the raw bytes of non-UTF-8 paths (FileNameCodec) included.
//
// Not thread-safe: one owner at a time.
class TMemIniFile
{
public:
    explicit TMemIniFile(const QString &FileName);

    const QString &FileName() const { return FFileName; }
    // False when the file exists but could not be read; UpdateFile then refuses, so a file the
    // program could not read is never replaced by defaults.
    bool ReadOk() const { return FReadOk; }

    QString ReadString(const QString &Section, const QString &Ident, const QString &Default) const;
    int ReadInteger(const QString &Section, const QString &Ident, int Default) const;
    qint64 ReadInt64(const QString &Section, const QString &Ident, qint64 Default) const;
    double ReadFloat(const QString &Section, const QString &Ident, double Default) const;
    bool ReadBool(const QString &Section, const QString &Ident, bool Default) const;

    void WriteString(const QString &Section, const QString &Ident, const QString &Value);
    void WriteInteger(const QString &Section, const QString &Ident, qint64 Value);
    void WriteFloat(const QString &Section, const QString &Ident, double Value);
    // The shortest text that reads back as Value, not the digits of the double it widens to.
    void WriteFloat(const QString &Section, const QString &Ident, float Value);
    void WriteBool(const QString &Section, const QString &Ident, bool Value);

    bool SectionExists(const QString &Section) const;
    bool ValueExists(const QString &Section, const QString &Ident) const;
    QStringList ReadSections() const;
    QStringList ReadSection(const QString &Section) const; // key names in file order
    void EraseSection(const QString &Section);
    void DeleteKey(const QString &Section, const QString &Ident);

    // The file's text as UpdateFile writes it.
    QString Text() const;
    // Writes the file through TSafeSave (creating its folder); false on any failure, which the
    // save reports, and the old file then stays. OwnerOnly gives it mode 0600, for a file that
    // holds a password.
    bool UpdateFile(bool OwnerOnly = false) const;

private:
    struct TLine {
        QString Name;  // key name; empty for a comment or an unparsed line
        QString Value; // the value, or the whole line when Name is empty
    };
    struct TSection {
        QString Name;
        std::vector<TLine> Lines;
    };

    void Parse(const QString &Text);
    const TSection *FindSection(const QString &Section) const;
    TSection &SectionForWrite(const QString &Section);
    const TLine *FindKey(const QString &Section, const QString &Ident) const;

    QString FFileName;
    bool FReadOk = true;
    std::vector<TLine> FPreamble; // lines before the first section
    std::vector<TSection> FSections;
};
