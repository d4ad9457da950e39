/*
 * Opens a file with the application GLib has as default for a MIME type; the GLib objects are
 * released by g_autoptr on success and failure alike.
 */
#include "DefaultApplication.h"

#include "core/FileNameCodec.h"

// GLib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

bool OpenWithDefaultApplication(const QString &MimeType, const QString &Path, QString &Error)
{
    g_autoptr(GAppInfo) Application = g_app_info_get_default_for_type(MimeType.toUtf8().constData(), FALSE);
    if (!Application) {
        Error = QStringLiteral("no application for ") + MimeType;
        return false;
    }
    g_autoptr(GFile) File = g_file_new_for_path(EncodeFileName(Path).constData());
    // A list of one element on the stack, without neighbours; File keeps the reference, so the
    // list itself is not freed.
    GList Files{File, nullptr, nullptr};
    g_autoptr(GError) Failure = nullptr;
    if (g_app_info_launch(Application, &Files, nullptr, &Failure))
        return true;
    Error = QString::fromUtf8(Failure ? Failure->message : "");
    return false;
}
