#include "TransferList.h"

#include "FileNameCodec.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

namespace {

constexpr char FileScheme[] = "file://";
constexpr qsizetype FileSchemeSize = sizeof FileScheme - 1;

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
    if (Rest.startsWith("localhost/"))
        Rest = Rest.sliced(9);
    if (!Rest.startsWith('/'))
        return QString(); // another host's file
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
    QStringList Paths;
    // Lines end in CR LF; a bare LF is taken too. A path's own line breaks are percent-encoded.
    for (const QByteArray &Line : Data.data(QString::fromLatin1(UriListMimeType)).split('\n')) {
        if (Line.isEmpty() || Line.startsWith('#'))
            continue;
        const QString Path = PathOfFileUrl(Line.endsWith('\r') ? Line.chopped(1) : Line);
        if (!Path.isEmpty())
            Paths << Path;
    }
    return Paths;
}
