#pragma once
// What the tests that walk the shown main window against simcloud share: the
// phones' input logs, the registry's devices and list rows, clicks on rows,
// a picture's colours and xdotool on the test's display. Header only: only
// tests that link the main window include it.
#include "device/DevicePhone.h"
#include "device/registry/DeviceManager.h"
#include "phoneview/list/PListItem.h"
#include "phoneview/list/PListView.h"
#include "simcloud/client/SimCloud.h"
#include "simcloud/client/WaitFor.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QSharedPointer>
#include <QStringList>
#include <QTest>

// Sampled every 7th pixel: a black or one-colour picture has few, a phone's screen many.
inline int colourCount(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

// A phone's logged events of one type, without the tile's heartbeat (a key up without a code).
inline QJsonArray phoneEvents(const SimCloud& sim, const QString& id, const QString& type)
{
    const QJsonArray all = sim.get(QStringLiteral("/sim/phones/%1/events?type=%2").arg(id, type)).array();
    QJsonArray out;
    for (const QJsonValue& e : all)
        if (!(e.toObject().value("type").toString() == "key" && e.toObject().value("code").toInt() == 0))
            out.append(e);
    return out;
}

inline QJsonArray waitPhoneEvents(const SimCloud& sim, const QString& id, const QString& type, int n,
                                  int timeoutMs = 5000)
{
    QJsonArray got;
    waitFor(
        [&] {
            got = phoneEvents(sim, id, type);
            return got.size() >= n;
        },
        timeoutMs);
    return got;
}

inline void clearPhoneEvents(const SimCloud& sim, const QString& id)
{
    sim.del(QStringLiteral("/sim/phones/%1/events").arg(id));
}

inline QSharedPointer<Device::DevicePhone> deviceOf(const QString& id)
{
    QSharedPointer<Device::DevicePhone> out;
    if (Device::DeviceManager::instance())
        Device::DeviceManager::instance()->getDeviceById(id, out);
    return out;
}

inline PListItem* rowOf(PListView* list, const QString& id)
{
    for (QGraphicsItem* item : list->items())
        if (auto* r = dynamic_cast<PListItem*>(item); r && r->record().id == id)
            return r;
    return nullptr;
}

// A click on a row of the list, on its check box or beside it; false when the row is not on view.
inline bool clickRow(PListView* list, const QString& id, bool onCheckBox)
{
    PListItem* r = rowOf(list, id);
    if (!r)
        return false;
    const QPointF inRow = onCheckBox ? QPointF(12, 14) : QPointF(120, 18);
    const QPoint at = list->mapFromScene(r->rowPos() + inRow);
    if (!list->viewport()->rect().contains(at))
        return false;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    return true;
}

inline QString xdotool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(5000))
        return QString();
    return QString::fromUtf8(tool.readAllStandardOutput());
}
