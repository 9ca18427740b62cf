#pragma once
// Program-wide constants: version, service addresses, palette, title-bar icons
// and the GBK codec. All are fixed once the program has loaded and may be read
// from any thread without a lock.
#include <QColor>
#include <QString>

class QTextCodec;

inline const QString appVersion = QStringLiteral("v3.2.28");

// Deployment settings, read once (on first use) from "deploy.ini" beside the
// program, each overridable by an environment variable. Scheme and host
// (and port) only: paths beginning with "/" are appended directly.
QString cloudApiBaseUrl();     // CLOUD_API_BASE_URL
QString tokenServiceBaseUrl(); // TOKEN_SERVICE_BASE_URL
QString mapApiKey();           // MAP_API_KEY
// The object storage's form upload, a whole address with its path.
QString storageUploadUrl();  // STORAGE_UPLOAD_URL
QString mapServiceBaseUrl(); // MAP_SERVICE_BASE_URL: where the map page loads its map script
// Opened in the user's browser, never called as a web API.
QString adbTutorialUrl(); // ADB_TUTORIAL_URL
// The maker's web site, an address of a host ending in "/"; opened when the updater is missing.
QString officialSiteUrl(); // OFFICIAL_SITE_URL

inline const QColor colorPrimary{0x40, 0x9E, 0xFF};
inline const QColor colorBadge{0x5A, 0xAB, 0x05};
inline const QColor colorPurple{0x64, 0x18, 0x68};
inline const QColor colorSuccess{0x67, 0xC2, 0x3A};
inline const QColor colorWarning{0xE6, 0xA2, 0x3C};
inline const QColor colorDanger{0xF5, 0x6C, 0x6C};
inline const QColor colorInfo{0x90, 0x93, 0x99};
inline const QColor colorWhite{0xFF, 0xFF, 0xFF};
inline const QColor colorLightBackground{0xFA, 0xFA, 0xFA};
inline const QColor colorPageBackground{0xF6, 0xFA, 0xFF};

inline const QString titleIconMin = QStringLiteral(":/resource/min.png");
inline const QString titleIconMax = QStringLiteral(":/resource/max.png");
inline const QString titleIconRestore = QStringLiteral(":/resource/maxTomin.png");
inline const QString titleIconClose = QStringLiteral(":/resource/close.png");

// The "GBK" codec, for bytes that cross a boundary in GBK. Never null once
// Qt's codecs are available (they are before main).
QTextCodec* gbkCodec();
