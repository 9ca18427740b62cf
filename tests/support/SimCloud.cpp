#include "tests/support/SimCloud.h"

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
    return true;
}
