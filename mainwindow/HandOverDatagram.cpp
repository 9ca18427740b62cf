/*
 * parse() splits the text at commas, chooses by the first field and, for SHOW, passes each number
 * through fieldValue(). The kind stays Ignored until the checks are through, so geometry and
 * maximised mean something only with Show. showText() writes the fields in the order parse() reads
 * them, so the two must change together.
 */
#include "mainwindow/HandOverDatagram.h"

#include "foundation/WireRange.h"

#include <QDebug>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <limits>

namespace {

// A field's number: an unreadable one counts 0; a number outside the range
// refuses the whole datagram.
std::optional<qint64> fieldValue(const QString& field, qint64 low, qint64 high)
{
    if (const std::optional<qint64> number = wire::decimalField(field, low, high))
        return number;
    // Tells the two failures apart: with a limit of 100000, "100001" matches and refuses the
    // datagram, while "abc" or an empty field does not match and counts 0.
    static const QRegularExpression decimal(QStringLiteral("^\\s*[+-]?[0-9]+\\s*$"));
    if (decimal.match(field).hasMatch())
        return std::nullopt;
    return 0;
}

} // namespace

HandOverDatagram HandOverDatagram::parse(const QByteArray& bytes)
{
    HandOverDatagram datagram;
    const QStringList fields = QString::fromUtf8(bytes).split(QLatin1Char(','));
    // Splitting even an empty text yields one field, so first() has an element to refer to.
    const QString& word = fields.first();
    if (word == QLatin1String("SHOW")) {
        if (fields.size() != 6)
            return datagram;
        qint64 numbers[5] = {};
        for (int i = 0; i < 5; ++i) {
            // Beyond any screen, and past it QRect's own sums would overflow.
            const qint64 limit = i < 4 ? wire::maxGeometry : std::numeric_limits<int>::max();
            const std::optional<qint64> number = fieldValue(fields.at(i + 1), -limit, limit);
            if (!number) {
                qDebug().noquote().nospace()
                    << "HandOver: refused a SHOW datagram with a field out of range: "
                    << fields.at(i + 1).left(32) << '\n';
                return datagram;
            }
            numbers[i] = *number;
        }
        // Set only after all five numbers have passed, so a refused datagram is still Ignored. The
        // limits keep each number within an int, so the casts below lose nothing.
        datagram.kind = Show;
        datagram.geometry = QRect(int(numbers[0]), int(numbers[1]), int(numbers[2]), int(numbers[3]));
        datagram.maximised = numbers[4] != 0;
    } else if (word == QLatin1String("HIDE")) {
        // Fields after the word are not looked at here: "HIDE,1" still hides.
        datagram.kind = Hide;
    } else if (word == QLatin1String("CLOSE")) {
        datagram.kind = Close;
    } else if (word == QLatin1String("RAISE")) {
        datagram.kind = Raise;
    }
    return datagram;
}

QByteArray HandOverDatagram::showText(const QRect& geometry, bool maximised)
{
    return QStringList{QStringLiteral("SHOW"),
                       QString::number(geometry.x()),
                       QString::number(geometry.y()),
                       QString::number(geometry.width()),
                       QString::number(geometry.height()),
                       maximised ? QStringLiteral("1") : QStringLiteral("0")}
        .join(QLatin1Char(','))
        .toUtf8();
}
