#include "simcloud/client/SimCloud.h"

#include <QtGlobal>

bool SimCloud::start()
{
    QString error;
    if (!SimClient::start(&error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    qputenv("CLOUD_API_BASE_URL", baseUrl().toUtf8());
    qputenv("TOKEN_SERVICE_BASE_URL", baseUrl().toUtf8());
    // The default fixture's map key; other fixtures have no map.
    qputenv("MAP_SERVICE_BASE_URL", baseUrl().toUtf8());
    qputenv("MAP_API_KEY", "map-demo-key");
    return true;
}
