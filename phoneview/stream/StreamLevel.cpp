#include "phoneview/stream/StreamLevel.h"

#include <QStringList>

QString StreamLevel::toCommand() const
{
    return QStringLiteral("set:maxSize=%1,bit-rate=%2,fps=%3").arg(maxSize).arg(bitRate).arg(fps);
}

std::optional<StreamLevel> StreamLevel::fromCommand(const QString& command)
{
    const QStringList parts = command.split(QLatin1Char(','));
    if (parts.size() < 3)
        return std::nullopt;
    int values[3];
    for (int i = 0; i < 3; ++i) {
        const int eq = parts[i].indexOf(QLatin1Char('='));
        if (eq < 0)
            return std::nullopt;
        values[i] = parts[i].mid(eq + 1).toInt(nullptr, 10);
    }
    return StreamLevel{values[0], values[1], values[2]};
}
