#pragma once
// The sane ranges of numbers that come from outside (web replies, datagrams,
// files, WebSocket texts), checked before a number becomes an int: a
// conversion of a value past an int's range is undefined, and a port or a
// window place far outside any screen is no message of ours. Plain value
// code, any thread.
#include <QJsonValue>
#include <QString>

#include <cmath>
#include <optional>

namespace wire {

constexpr qint64 minPort = 1;
constexpr qint64 maxPort = 65535;
// Window places and sizes in pixels, either sign.
constexpr qint64 maxGeometry = 100000;

constexpr bool inRange(qint64 value, qint64 low, qint64 high)
{
    return value >= low && value <= high;
}

// A whole JSON number, or a text of decimal digits with an optional sign,
// inside [low, high]; nothing for anything else (a fraction, a text that is
// no number, or a number out of range).
inline std::optional<qint64> wholeNumber(const QJsonValue& value, qint64 low, qint64 high)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Compared as doubles first: only then is the conversion defined.
        if (!std::isfinite(number) || std::floor(number) != number || number < double(low) ||
            number > double(high))
            return std::nullopt;
        return qint64(number);
    }
    if (value.isString()) {
        bool ok = false;
        const qint64 number = value.toString().toLongLong(&ok, 10);
        if (!ok || !inRange(number, low, high))
            return std::nullopt;
        return number;
    }
    return std::nullopt;
}

// A decimal field of a text message inside [low, high]; nothing otherwise
// (an empty field, other characters, or a number past the range).
inline std::optional<qint64> decimalField(const QString& text, qint64 low, qint64 high)
{
    bool ok = false;
    const qint64 number = text.toLongLong(&ok, 10);
    if (!ok || !inRange(number, low, high))
        return std::nullopt;
    return number;
}

} // namespace wire
