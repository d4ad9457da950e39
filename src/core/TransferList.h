#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

class QMimeData;

// A transfer list is the paths a copy, a move or a drag acts on. Inside the program it is a
// list of lossless paths (FileNameCodec); on the clipboard and in drags it is "text/uri-list",
// one "file://" URL per line with every byte of the path that is not plain percent-encoded, so
// that a name with a line break or bytes that are not UTF-8 survives. Any thread.

inline constexpr char UriListMimeType[] = "text/uri-list";
// What GNOME's file managers write and read: "copy" or "cut", then one URI a line.
inline constexpr char GnomeCopiedFilesMimeType[] = "x-special/gnome-copied-files";
// What KDE's file managers add to mark a cut: "1".
inline constexpr char KdeCutSelectionMimeType[] = "application/x-kde-cutselection";
// The whole list, archive lists included (their entries have no local path), in the program's
// own form: what a drag between the program's windows carries.
inline constexpr char ProgramTransferListMimeType[] = "application/x-orvanel-transfer-list";

// "file://" + the path's bytes, percent-encoded.
QByteArray FileUrlOfPath(const QString &Path);
// The path of a local "file:" URL ("file:///p" or "file://localhost/p"), its percent-encoded
// bytes decoded losslessly; empty for any other URL.
QString PathOfFileUrl(QByteArrayView Url);

// Puts Paths on Data as "text/uri-list", where a path that is not absolute names no local file
// and is left out, and whole in the program's own form.
void SetTransferList(QMimeData &Data, const QStringList &Paths);
// SetTransferList, and the same local paths for the desktop's file managers as a copy or, with
// Cut, as a cut (they then remove the files once they pasted them).
void SetClipboardTransferList(QMimeData &Data, const QStringList &Paths, bool Cut);
// The list of Data's program form as it was put there; empty when Data carries none or it is
// damaged.
QStringList ProgramTransferListFromMimeData(const QMimeData &Data);
// The local paths of Data's "text/uri-list" in their order, else of its GNOME list (also in the
// plain-text form older GNOME file managers write); comments and URLs that name no local file
// are left out. Each name is taken whole, with its exact bytes.
QStringList TransferListFromMimeData(const QMimeData &Data);
