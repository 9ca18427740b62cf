#include "mainwindow/HandOverDatagram.h"

#include <QString>
#include <QStringList>

HandOverDatagram HandOverDatagram::parse(const QByteArray& bytes)
{
    HandOverDatagram datagram;
    const QStringList fields = QString::fromUtf8(bytes).split(QLatin1Char(','));
    const QString& word = fields.first();
    if (word == QLatin1String("SHOW")) {
        if (fields.size() != 6)
            return datagram;
        datagram.kind = Show;
        datagram.geometry =
            QRect(fields.at(1).toInt(), fields.at(2).toInt(), fields.at(3).toInt(), fields.at(4).toInt());
        datagram.maximised = fields.at(5).toInt() != 0;
    } else if (word == QLatin1String("HIDE")) {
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
