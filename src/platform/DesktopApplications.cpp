#include "DesktopApplications.h"

#include "Gio.h"
#include "core/FileNameCodec.h"

#include <algorithm>

namespace {

QString Utf8(const char *Text)
{
    return QString::fromUtf8(Text ? Text : "");
}

TDesktopApplication Describe(GAppInfo *Application)
{
    TDesktopApplication Result{Utf8(g_app_info_get_id(Application)), Utf8(g_app_info_get_name(Application)), {}};
    GIcon *Icon = g_app_info_get_icon(Application);
    if (Icon && G_IS_THEMED_ICON(Icon)) {
        const gchar *const *Names = g_themed_icon_get_names(G_THEMED_ICON(Icon));
        if (Names && Names[0])
            Result.IconName = Utf8(Names[0]);
    }
    return Result;
}

// The applications for one type, the default first.
QList<TDesktopApplication> ApplicationsForType(const QString &Type)
{
    const QByteArray Name = Type.toUtf8();
    QList<TDesktopApplication> Result;
    if (g_autoptr(GAppInfo) Default = g_app_info_get_default_for_type(Name.constData(), FALSE))
        Result << Describe(Default);
    GList *All = g_app_info_get_all_for_type(Name.constData());
    for (GList *Item = All; Item; Item = Item->next) {
        const TDesktopApplication Application = Describe(G_APP_INFO(Item->data));
        if (Result.isEmpty() || Result.front().Id != Application.Id)
            Result << Application;
    }
    g_list_free_full(All, g_object_unref);
    return Result;
}

} // namespace

QString ContentTypeOfPath(const QString &Path)
{
    g_autoptr(GFile) File = g_file_new_for_path(EncodeFileName(Path).constData());
    g_autoptr(GFileInfo) Info =
        g_file_query_info(File, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE, G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
    if (!Info)
        return QString();
    g_autofree gchar *Type = g_content_type_get_mime_type(g_file_info_get_content_type(Info));
    return Utf8(Type);
}

QList<TDesktopApplication> ApplicationsForTypes(const QStringList &Types)
{
    if (Types.isEmpty())
        return {};
    QList<TDesktopApplication> Result = ApplicationsForType(Types.front());
    for (const QString &Type : Types.mid(1)) {
        const QList<TDesktopApplication> Others = ApplicationsForType(Type);
        Result.removeIf([&](const TDesktopApplication &Application) {
            return std::none_of(Others.begin(), Others.end(),
                                [&](const TDesktopApplication &Other) { return Other.Id == Application.Id; });
        });
    }
    return Result;
}

QString DefaultApplicationForType(const QString &MimeType)
{
    g_autoptr(GAppInfo) Application = g_app_info_get_default_for_type(MimeType.toUtf8().constData(), FALSE);
    return Application ? Utf8(g_app_info_get_id(Application)) : QString();
}

bool LaunchApplication(const QString &Id, const QStringList &Paths, QString &Error)
{
    g_autoptr(GDesktopAppInfo) Application = g_desktop_app_info_new(Id.toUtf8().constData());
    if (!Application) {
        Error = QStringLiteral("no application ") + Id;
        return false;
    }
    GList *Files = nullptr;
    for (const QString &Path : Paths)
        Files = g_list_prepend(Files, g_file_new_for_path(EncodeFileName(Path).constData()));
    Files = g_list_reverse(Files);
    g_autoptr(GError) Failure = nullptr;
    const bool Started = g_app_info_launch(G_APP_INFO(Application), Files, nullptr, &Failure);
    g_list_free_full(Files, g_object_unref);
    if (!Started)
        Error = Utf8(Failure ? Failure->message : nullptr);
    return Started;
}
