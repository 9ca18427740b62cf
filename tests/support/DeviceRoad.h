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

#include <QHBoxLayout>
#include <QSize>
#include <QThread>
#include <QWidget>

#include <memory>

inline Device::DeviceManager* joinDeviceRoad(PListView* list, PhonePanel* panel, QThread& deviceThread)
{
    using Device::DeviceManager;
    DeviceManager::createInstance(list, panel);
    DeviceManager* registry = DeviceManager::instance();
    if (!registry)
        return nullptr;
    MakeDevPhone::instance()->moveToThread(&deviceThread);
    deviceThread.start();
    ScanThread* poll = ScanThread::instance();
    QObject::connect(MakeDevPhone::instance(), &MakeDevPhone::findANewDeviceShared, registry,
                     &DeviceManager::findANewDeviceShared);
    QObject::connect(poll, &ScanThread::updateDeviceInfo, registry, &DeviceManager::updateDeviceInfo,
                     Qt::QueuedConnection);
    poll->setSleepFunction([](int ms) { QThread::msleep(ms / 30); });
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
