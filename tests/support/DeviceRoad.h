#pragma once
// Joins the registry, the device thread and the poll to a test's own list and
// grid the way the main window's start-up does, with poll ticks 30 times
// shorter. Tests add the further connections they need. Header only: only the
// tests that link the device library include it.
#include "device/poll/MakeDevPhone.h"
#include "device/poll/ScanThread.h"
#include "device/registry/DeviceManager.h"

#include <QThread>

class PListView;
class PhonePanel;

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
