/*
 * Looks up the desktop's application for a MIME type, then launches it with Path; an empty lookup
 * returns before any launch.
 */
#include "DefaultApplication.h"

#include "platform/DesktopApplications.h"

bool OpenWithDefaultApplication(const QString &MimeType, const QString &Path, QString &Error)
{
    const QString Application = DefaultApplicationForType(MimeType);
    if (Application.isEmpty()) {
        Error = QStringLiteral("no application for ") + MimeType;
        return false;
    }
    return LaunchApplication(Application, {Path}, Error);
}
