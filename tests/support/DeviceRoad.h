#pragma once
// Joins the registry, the device thread and the poll to a test's own list and
// grid the way the main window's start-up does, with poll ticks 30 times
// shorter. Tests add the further connections they need. Header only: only the
// tests that link the device library include it.
#include "device/poll/MakeDevPhone.h"
#include "device/poll/ScanThread.h"
#include "device/registry/DeviceManager.h"
#include "phoneview/grid/PhonePanel.h"
#include "phoneview/list/PListView.h"
#include "phoneview/tile/Phone.h"

#include "simcloud/client/WaitFor.h"

#include <QHBoxLayout>
#include <QSize>
#include <QThread>
#include <QWidget>

#include <memory>

// The registry made for the test's list and grid, with the device maker's
// and the poll's records reaching it.
inline Device::DeviceManager* makeRegistry(PListView* list, PhonePanel* panel)
{
    using Device::DeviceManager;
    DeviceManager::createInstance(list, panel);
    DeviceManager* registry = DeviceManager::instance();
    if (!registry)
        return nullptr;
    QObject::connect(MakeDevPhone::instance(), &MakeDevPhone::findANewDeviceShared, registry,
                     &DeviceManager::findANewDeviceShared);
    QObject::connect(ScanThread::instance(), &ScanThread::updateDeviceInfo, registry,
                     &DeviceManager::updateDeviceInfo, Qt::QueuedConnection);
    return registry;
}

inline Device::DeviceManager* joinDeviceRoad(PListView* list, PhonePanel* panel, QThread& deviceThread)
{
    Device::DeviceManager* registry = makeRegistry(list, panel);
    if (!registry)
        return nullptr;
    MakeDevPhone::instance()->moveToThread(&deviceThread);
    deviceThread.start();
    ScanThread::instance()->setSleepFunction([](int ms) { QThread::msleep(ms / 30); });
    return registry;
}

// A window at the screen's top left with the device list (270 px wide) and the
// tile grid beside it, as the main window lays them out; shown, not yet exposed.
inline std::unique_ptr<QWidget> makeRoadWindow(PListView*& list, PhonePanel*& panel, QSize size)
{
    auto window = std::make_unique<QWidget>();
    auto* layout = new QHBoxLayout(window.get());
    list = new PListView(window.get());
    list->setFixedWidth(270);
    panel = new PhonePanel(window.get());
    layout->addWidget(list);
    layout->addWidget(panel, 1);
    window->resize(size);
    window->move(0, 0);
    window->show();
    return window;
}

// The registry and the poll joined on the test's own thread, without the
// device thread, as the control-window tests use them.
inline Device::DeviceManager* joinRegistry(PListView* list, PhonePanel* panel)
{
    using Device::DeviceManager;
    DeviceManager* registry = makeRegistry(list, panel);
    if (registry)
        QObject::connect(ScanThread::instance(), &ScanThread::findOldDevice, registry,
                         &DeviceManager::findOldDevice, Qt::QueuedConnection);
    return registry;
}

// The control tests' phones on the "default" fixture with CP1003 given no
// server token: one scan, CP1001 to CP1004 shown as tiles, CP1001 to CP1003
// selected, and the three that can stream online with their kept cloud
// stream logged in (CP1003 stays offline). An empty text when all went so,
// else what did not.
inline QString showControlPhones(Device::DeviceManager* registry)
{
    auto device = [registry](const char* id) {
        QSharedPointer<Device::DevicePhone> out;
        registry->getDeviceById(QString::fromLatin1(id), out);
        return out;
    };
    ScanThread::instance()->scanCloudDevice();
    if (!waitFor([&] { return registry->getDeviceList().size() == 8; }, 10000))
        return QStringLiteral("the scan did not list the fixture's 8 phones");
    for (const char* id : {"CP1001", "CP1002", "CP1003", "CP1004"})
        device(id)->getListItem()->pSetChecked(true);
    for (const char* id : {"CP1001", "CP1002", "CP1003"})
        device(id)->getListItem()->pSetSelected(true);
    if (!waitFor([&] { return registry->getPhone(QStringLiteral("CP1004")) != nullptr; }, 10000))
        return QStringLiteral("no tile for CP1004");
    for (const char* id : {"CP1001", "CP1002", "CP1004"}) {
        if (!waitFor([&] { return !device(id)->isOffline(); }, 20000))
            return QStringLiteral("%1 stayed offline").arg(QLatin1String(id));
        if (!waitFor([&] { return registry->getPhone(QLatin1String(id))->isCloudPhone(); }, 10000))
            return QStringLiteral("%1's cloud stream did not log in").arg(QLatin1String(id));
    }
    if (!device("CP1003")->isOffline())
        return QStringLiteral("CP1003 came online without a server token");
    QTest::qWait(1000);
    return QString();
}
