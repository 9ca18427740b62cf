/*
 * Resolves the deployment addresses and the map key once, then hands out copies from one shared
 * record, and looks up the GBK codec in the same lazy way. Each value is sought in the environment
 * first, then in the INI file, then in a built-in fallback. The public getters all go through
 * deployment(), so whichever is called first triggers the reading for all of them.
 */
#include "foundation/SharedConstants.h"

#include "foundation/SettingsFileNames.h"
#include "platform/Platform.h"

#include <QDir>
#include <QSettings>
#include <QTextCodec>

namespace {

// Where nothing is configured, the client talks to a stand-in service on this
// machine rather than guessing a public address.
const char* const defaultBaseUrl = "http://127.0.0.1:18480";

struct Deployment {
    QString cloudApiBaseUrl;
    QString tokenServiceBaseUrl;
    QString mapApiKey;
    QString storageUploadUrl;
    QString mapServiceBaseUrl;
    QString adbTutorialUrl;
    QString officialSiteUrl;
};

// An environment variable that is set but empty counts as unset and the INI file decides. A key
// present in the file with an empty value is different: it is returned empty, since fallback
// serves only a missing key.
QString setting(const QSettings& ini, const char* key, const char* envName, const QString& fallback)
{
    const QByteArray env = qgetenv(envName);
    if (!env.isEmpty())
        return QString::fromUtf8(env);
    return ini.value(QLatin1String(key), fallback).toString();
}

// Callers append paths that begin with "/", so a slash left here would be doubled. "host//"
// becomes "host", and a text of slashes alone becomes empty.
QString withoutTrailingSlash(QString url)
{
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

const Deployment& deployment()
{
    // A local static is initialised once even when several threads arrive together, and is
    // constant afterwards. Later changes to the file or the environment are therefore seen only
    // after a restart.
    static const Deployment d = [] {
        const QSettings ini(
            QDir(platform::executableDir()).filePath(QString::fromLatin1(deploySettingsFileName)),
            QSettings::IniFormat);
        Deployment r;
        r.cloudApiBaseUrl = withoutTrailingSlash(
            setting(ini, "cloudApiBaseUrl", "CLOUD_API_BASE_URL", QLatin1String(defaultBaseUrl)));
        r.tokenServiceBaseUrl = withoutTrailingSlash(
            setting(ini, "tokenServiceBaseUrl", "TOKEN_SERVICE_BASE_URL", QLatin1String(defaultBaseUrl)));
        r.mapApiKey = setting(ini, "mapApiKey", "MAP_API_KEY", QString());
        // Not trimmed, because this is a complete address to which no path is added.
        r.storageUploadUrl = setting(ini, "storageUploadUrl", "STORAGE_UPLOAD_URL",
                                     QLatin1String(defaultBaseUrl) + QStringLiteral("/storage/upload"));
        r.mapServiceBaseUrl = withoutTrailingSlash(
            setting(ini, "mapServiceBaseUrl", "MAP_SERVICE_BASE_URL", QLatin1String(defaultBaseUrl)));
        // A full address (path included), so no slash is taken off.
        r.adbTutorialUrl =
            setting(ini, "adbTutorialUrl", "ADB_TUTORIAL_URL",
                    QLatin1String(defaultBaseUrl) + QLatin1String("/static/adb-tutorial.html"));
        // Kept as given: the address of a host with its closing "/".
        r.officialSiteUrl = setting(ini, "officialSiteUrl", "OFFICIAL_SITE_URL",
                                    QLatin1String(defaultBaseUrl) + QLatin1Char('/'));
        return r;
    }();
    return d;
}

} // namespace

QString cloudApiBaseUrl()
{
    return deployment().cloudApiBaseUrl;
}

QString tokenServiceBaseUrl()
{
    return deployment().tokenServiceBaseUrl;
}

QString mapApiKey()
{
    return deployment().mapApiKey;
}

QString storageUploadUrl()
{
    return deployment().storageUploadUrl;
}

QString mapServiceBaseUrl()
{
    return deployment().mapServiceBaseUrl;
}

QString adbTutorialUrl()
{
    return deployment().adbTutorialUrl;
}

QString officialSiteUrl()
{
    return deployment().officialSiteUrl;
}

QTextCodec* gbkCodec()
{
    // The lookup by name runs once; the codec belongs to Qt and must not be deleted.
    static QTextCodec* const codec = QTextCodec::codecForName("GBK");
    return codec;
}
