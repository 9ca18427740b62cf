#include "platform/UrlOpener.h"

#include <QProcess>
#include <QStringList>

namespace platform {

bool openUrl(const QString& url)
{
    // Detached: the browser outlives the client and is never reaped by it.
    return QProcess::startDetached(QStringLiteral("xdg-open"), QStringList{url});
}

} // namespace platform
