#pragma once
// The common ground of the control-window tests: their own working folder,
// simcloud on its default fixture with CP1003 given no server token (so it
// stays offline), a device list and a grid joined to the registry with the
// control phones shown (showControlPhones), and the phones' event logs.
// Header only: only tests that link the device library include it.
#include "device/DevicePhone.h"
#include "device/registry/DeviceManager.h"
#include "foundation/SessionGlobals.h"
#include "phoneview/grid/PhonePanel.h"
#include "phoneview/list/PListView.h"
#include "simcloud/client/SimCloud.h"
#include "simcloud/client/WaitFor.h"
#include "tests/support/DeviceRoad.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPoint>
#include <QSettings>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class ControlRender;

// The sync options as the settings dialog stores them in "set.ini".
inline void writeSyncOptions(bool sameMouse, bool sameKey)
{
    QSettings set(QStringLiteral("set.ini"), QSettings::IniFormat);
    set.setValue(QStringLiteral("same_mouse"), sameMouse);
    set.setValue(QStringLiteral("same_key"), sameKey);
    set.sync();
}

class ControlFixture {
protected:
    // Into the working folder, with the stand-in started and the session
    // token set; an empty text when all went so, else what did not.
    QString startCloud()
    {
        if (!workDir.isValid())
            return QStringLiteral("no working folder");
        shotDir = QDir::currentPath();
        if (!QDir::setCurrent(workDir.path()))
            return QStringLiteral("cannot enter the working folder");
        if (!sim.start())
            return QStringLiteral("simcloud did not start");
        sessionToken.set(QStringLiteral("tok-demo-fixture"));
        const bool ok = sim.post(QStringLiteral("/sim/devices"),
                                 QJsonDocument(QJsonObject{{"id", "CP1003"}, {"serverToken", ""}}))
                            .object()
                            .value("ok")
                            .toBool();
        return ok ? QString() : QStringLiteral("CP1003 kept its server token");
    }

    // The list and the grid (shown at `at` when given) with mainRender as the
    // grid's control render, joined to the registry, the control phones shown.
    QString showPhones(ControlRender* mainRender, QSize gridSize, const QPoint* at = nullptr)
    {
        list = std::make_unique<PListView>(nullptr);
        grid = std::make_unique<PhonePanel>();
        grid->mainRender = mainRender;
        grid->resize(gridSize);
        if (at)
            grid->move(*at);
        grid->show();
        if (!QTest::qWaitForWindowExposed(grid.get()))
            return QStringLiteral("the grid was not exposed");
        Device::DeviceManager* registry = joinRegistry(list.get(), grid.get());
        if (!registry)
            return QStringLiteral("no registry");
        return showControlPhones(registry);
    }

    QJsonArray events(const QString& id, const QString& type) const
    {
        const QJsonArray all = sim.get(QStringLiteral("/sim/phones/%1/events?type=%2").arg(id, type)).array();
        QJsonArray out;
        // The tile's heartbeat is a key up without a code.
        for (const QJsonValue& e : all)
            if (!(e.toObject().value("type").toString() == "key" && e.toObject().value("code").toInt() == 0))
                out.append(e);
        return out;
    }

    void clearEvents(const QString& id) const { sim.del(QStringLiteral("/sim/phones/%1/events").arg(id)); }

    // Waits until the phone has logged n events of type and returns them. A
    // shortfall is recorded as a failure of the calling test, which then sees
    // what did come.
    QJsonArray waitEvents(const QString& id, const QString& type, int n, int timeoutMs = 5000) const
    {
        QJsonArray got;
        if (!waitFor(
                [&] {
                    got = events(id, type);
                    return got.size() >= n;
                },
                timeoutMs))
            QTest::qFail(
                qPrintable(
                    QStringLiteral("%1 of %2 \"%3\" events reached %4").arg(got.size()).arg(n).arg(type, id)),
                __FILE__, __LINE__);
        return got;
    }

    QSharedPointer<Device::DevicePhone> device(const QString& id) const
    {
        QSharedPointer<Device::DevicePhone> out;
        Device::DeviceManager::instance()->getDeviceById(id, out);
        return out;
    }

    SimCloud sim;
    QTemporaryDir workDir;
    // The test's own run folder, which keeps the screenshots.
    QString shotDir;
    std::unique_ptr<PListView> list;
    std::unique_ptr<PhonePanel> grid;
};
