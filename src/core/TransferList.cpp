#include "TransferList.h"

#include "FileNameCodec.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

namespace {

constexpr char FileScheme[] = "file://";
constexpr qsizetype FileSchemeSize = sizeof FileScheme - 1;
// Older GNOME file managers offer their list only as plain text behind this line.
constexpr char NautilusTextHeader[] = "x-special/nautilus-clipboard";

// The local paths of a list of URLs, one a line. Lines end in LF or CR LF; a path's own line
// breaks are percent-encoded. Comments and other URLs are left out.
QStringList PathsOfUrlLines(const QList<QByteArray> &Lines)
{
    QStringList Paths;
    for (const QByteArray &Line : Lines) {
        if (Line.isEmpty() || Line.startsWith('#'))
            continue;
        const QString Path = PathOfFileUrl(Line.endsWith('\r') ? Line.chopped(1) : Line);
        if (!Path.isEmpty())
            Paths << Path;
    }
    return Paths;
}

// A GNOME list without its leading "copy" or "cut".
QStringList PathsOfGnomeList(QList<QByteArray> Lines)
{
    if (!Lines.isEmpty() && (Lines.front() == "copy" || Lines.front() == "cut"))
        Lines.removeFirst();
    return PathsOfUrlLines(Lines);
}

} // namespace

QByteArray FileUrlOfPath(const QString &Path)
{
    return FileScheme + EncodeFileName(Path).toPercentEncoding("/");
}

QString PathOfFileUrl(QByteArrayView Url)
{
    // The scheme is case-insensitive.
    if (Url.size() < FileSchemeSize || qstrnicmp(Url.data(), FileScheme, FileSchemeSize) != 0)
        return QString();
    QByteArrayView Rest = Url.sliced(FileSchemeSize);
    // Nine of the ten matched characters are cut, so the path keeps its leading slash.
    if (Rest.startsWith("localhost/"))
        Rest = Rest.sliced(9);
    if (!Rest.startsWith('/'))
        return QString(); // another host's file
    // Percent-decoding comes first because an escape stands for a byte, not a character.
    return DecodeFileName(QByteArray::fromPercentEncoding(Rest.toByteArray()));
}

void SetTransferList(QMimeData &Data, const QStringList &Paths)
{
    QByteArray List;
    for (const QString &Path : Paths)
        if (Path.startsWith(QLatin1Char('/')))
            List += FileUrlOfPath(Path) + "\r\n";
    Data.setData(QString::fromLatin1(UriListMimeType), List);
    // The stream keeps each QString's code units as they are, so lossless names survive.
    QByteArray Whole;
    QDataStream Out(&Whole, QIODevice::WriteOnly);
    Out << Paths;
    Data.setData(QString::fromLatin1(ProgramTransferListMimeType), Whole);
}

void SetClipboardTransferList(QMimeData &Data, const QStringList &Paths, bool Cut)
{
    SetTransferList(Data, Paths);
    QByteArray Gnome = Cut ? "cut" : "copy";
    for (const QString &Path : Paths)
        if (Path.startsWith(QLatin1Char('/')))
            Gnome += '\n' + FileUrlOfPath(Path);
    Data.setData(QString::fromLatin1(GnomeCopiedFilesMimeType), Gnome);
    Data.setData(QString::fromLatin1(KdeCutSelectionMimeType), Cut ? "1" : "0");
}

QStringList ProgramTransferListFromMimeData(const QMimeData &Data)
{
    const QByteArray Whole = Data.data(QString::fromLatin1(ProgramTransferListMimeType));
    QDataStream In(Whole);
    QStringList Paths;
    In >> Paths;
    if (In.status() != QDataStream::Ok || !In.atEnd())
        return {};
    return Paths;
}

QStringList TransferListFromMimeData(const QMimeData &Data)
{
    const QString UriList = QString::fromLatin1(UriListMimeType);
    if (Data.hasFormat(UriList))
        return PathsOfUrlLines(Data.data(UriList).split('\n'));
    const QString Gnome = QString::fromLatin1(GnomeCopiedFilesMimeType);
    if (Data.hasFormat(Gnome))
        return PathsOfGnomeList(Data.data(Gnome).split('\n'));
    QList<QByteArray> Text = Data.data(QStringLiteral("text/plain")).split('\n');
    if (Text.size() > 1 && Text.front() == NautilusTextHeader) {
        Text.removeFirst();
        return PathsOfGnomeList(Text);
    }
    return {};
}
