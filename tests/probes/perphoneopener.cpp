// Linked beside the client's own main into a test build of the program: once
// the signed-in main window has three phones from the service, it casts them
// and opens a per-phone control window for each, as the "副屏" menu does, and
// says so in the log. At the end of the event loop it logs how many control
// windows are still shown. Everything else is the client as it ships.
#include "control/window/ControlWindowDialog.h"
#include "device/DevicePhone.h"
#include "device/registry/DeviceManager.h"
#include "mainwindow/MainWindow.h"
#include "phoneview/list/PListItem.h"
#include "phoneview/tile/Phone.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QTimer>

namespace {

constexpr int phonesToOpen = 3;

MainWindow* findMainWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<MainWindow*>(w))
            return window;
    return nullptr;
}

int shownControlWindows()
{
    int shown = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<ControlWindowDialog*>(w) && w->isVisible())
            ++shown;
    return shown;
}

void startOpener()
{
    auto* timer = new QTimer(qApp);
    bool* cast = new bool(false);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, cast] {
        MainWindow* window = findMainWindow();
        Device::DeviceManager* registry = Device::DeviceManager::instance();
        if (!window || !registry)
            return;
        const QList<QSharedPointer<Device::DevicePhone>> devices = registry->getDeviceList();
        if (devices.size() < phonesToOpen)
            return;
        if (!*cast) {
            *cast = true;
            for (int i = 0; i < phonesToOpen; ++i)
                devices.at(i)->getListItem()->pSetChecked(true);
            return;
        }
        for (int i = 0; i < phonesToOpen; ++i) {
            const std::shared_ptr<Phone> tile = devices.at(i)->getPhone();
            if (!tile || !tile->getOnOff() || devices.at(i)->isOffline())
                return;
        }
        timer->stop();
        for (int i = 0; i < phonesToOpen; ++i)
            window->mulitActSlot(devices.at(i)->getId(), false);
        window->updateWindowLevels();
        qInfo().noquote() << QStringLiteral("perphone windows open: %1, shown: %2")
                                 .arg(window->perPhoneWindows().size())
                                 .arg(shownControlWindows());
    });
    timer->start(200);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] {
        qInfo().noquote()
            << QStringLiteral("control windows shown at the end: %1").arg(shownControlWindows());
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startOpener)
