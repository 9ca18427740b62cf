#include "tools/phonegrid-demo/DemoRegistry.h"

#include "device/DevicePhone.h"
#include "device/poll/MakeDevPhone.h"
#include "device/poll/ScanThread.h"
#include "device/registry/DeviceManager.h"
#include "foundation/SessionGlobals.h"
#include "phoneview/grid/PhonePanel.h"
#include "phoneview/list/PListItem.h"
#include "phoneview/list/PListView.h"
#include "simcloud/client/SimClient.h"

#include <QDockWidget>
#include <QJsonObject>
#include <QMainWindow>
#include <QThreadPool>
#include <QTimer>

using Device::DeviceManager;

DemoRegistry::DemoRegistry(QMainWindow& window, PhonePanel* grid, SimClient& cloud, const QString& token)
    : cloud(cloud), list(new PListView(nullptr)), checkTimer(new QTimer(this))
{
    qputenv("CLOUD_API_BASE_URL", cloud.baseUrl().toUtf8());
    qputenv("TOKEN_SERVICE_BASE_URL", cloud.baseUrl().toUtf8());
    sessionToken.set(token);

    auto* dock = new QDockWidget(QStringLiteral("devices"), &window);
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    list->setMinimumWidth(270);
    dock->setWidget(list);
    window.addDockWidget(Qt::LeftDockWidgetArea, dock);

    DeviceManager::createInstance(list, grid);
    DeviceManager* registry = DeviceManager::instance();
    deviceThread.setObjectName(QStringLiteral("device"));
    MakeDevPhone* maker = MakeDevPhone::instance();
    maker->moveToThread(&deviceThread);
    deviceThread.start();
    ScanThread* poll = ScanThread::instance();
    connect(maker, &MakeDevPhone::findANewDeviceShared, registry, &DeviceManager::findANewDeviceShared);
    // Queued, so the registry's slot runs later from its own thread's event loop and not inside
    // the poll's emit.
    connect(poll, &ScanThread::updateDeviceInfo, registry, &DeviceManager::updateDeviceInfo,
            Qt::QueuedConnection);
    connect(poll, &ScanThread::findOldDevice, registry, &DeviceManager::findOldDevice, Qt::QueuedConnection);
    poll->startOnce();

    connect(checkTimer, &QTimer::timeout, this, &DemoRegistry::checkPending);
}

DemoRegistry::~DemoRegistry()
{
    // The poll ends first, so it can start no more work while the global pool drains; the device
    // thread goes last.
    ScanThread::instance()->stop();
    ScanThread::instance()->wait();
    QThreadPool::globalInstance()->waitForDone();
    deviceThread.quit();
    deviceThread.wait();
}

void DemoRegistry::checkRows(int count, bool animate)
{
    wanted = count;
    animatePhones = animate;
    checkTimer->start(200);
}

void DemoRegistry::checkPending()
{
    for (const QSharedPointer<DevicePhone>& device : DeviceManager::instance()->getDeviceList(FilterUsable)) {
        // The limit covers all rows checked so far, not those of this tick.
        if (checked.size() >= wanted)
            break;
        // A device may have no row yet; it is passed over and looked at again 200 ms later.
        const QSharedPointer<PListItem> row = device->getListItem();
        if (!row || checked.contains(device->getId()))
            continue;
        if (animatePhones)
            cloud.controlPhone(device->getId(), {{QStringLiteral("action"), QStringLiteral("animate")},
                                                 {QStringLiteral("on"), true}});
        row->pSetChecked(true);
        // Only a row that kept its check counts, so a refused one is tried again on the next tick.
        if (row->isChecked())
            checked << device->getId();
    }
    if (checked.size() >= wanted)
        checkTimer->stop();
}
