// libFuzzer harness: "set_cloud.ini" as any bytes: the bounded array reads
// and the group steps that read and rewrite the file (the group keys' value
// from the service and the group list merge).
#include "cloud/GroupSync.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    static const QString path = QDir::temp().filePath(
        QStringLiteral("fuzz_settings_arrays_%1.ini").arg(QCoreApplication::applicationPid()));
    // The first line, if any, is the group keys' value the service sends.
    const QByteArray input(reinterpret_cast<const char*>(data), int(size));
    const int newline = input.indexOf('\n');
    const QByteArray keys = newline < 0 ? QByteArray() : input.left(newline);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(newline < 0 ? input : input.mid(newline + 1));
    }
    QSettings settings(path, QSettings::IniFormat);
    (void)groupKeysValue(settings);
    mergeGroupKeys(settings, QString::fromUtf8(keys));
    mergeGroupList(settings, {QStringLiteral("1"), QStringLiteral("7")},
                   {QStringLiteral("a"), QStringLiteral("b")});
    return 0;
}
