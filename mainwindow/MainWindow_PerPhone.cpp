// Per-phone control windows: open or raise one per phone (at most eight),
// arrange them on the default screen, give them a stream level by their
// number, keep their stay-on-top flag with the option, and forget each as it
// closes. GUI thread only; the close handler runs inside close and hide calls,
// so every loop that may close or hide a window walks a copy of the table.
#include "mainwindow/MainWindow.h"

#include "control/render/ControlRender.h"
#include "control/window/ControlWindowDialog.h"
#include "device/DevicePhone.h"
#include "device/registry/DeviceManager.h"
#include "foundation/BoolOption.h"
#include "foundation/Options.h"
#include "foundation/settings/Setting.h"
#include "foundation/widgets/WindowPlacement.h"
#include "phoneview/tile/Phone.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalBlocker>

#include <algorithm>

namespace {

constexpr int maxPerPhoneWindows = 8;

int levelFor(int windows)
{
    if (windows >= 8)
        return 3;
    if (windows >= 5)
        return 2;
    if (windows >= 3)
        return 1;
    return 0;
}

// The phone of a per-phone window shows in its tile again.
void detachTile(const QString& id)
{
    QSharedPointer<Device::DevicePhone> device;
    Device::DeviceManager* registry = Device::DeviceManager::instance();
    if (registry && registry->getDeviceById(id, device) && device)
        if (const std::shared_ptr<Phone> tile = device->getPhone()) {
            tile->setControlRender(nullptr);
            // Back in the grid: its stream pauses again when the tile is out of sight.
            tile->updateScreenCast();
        }
}

// The live windows of the table. An entry whose window is gone is dropped,
// and its tile let go of the view that went with it.
QList<ControlWindowDialog*> liveWindows(QMap<QString, QPointer<ControlWindowDialog>>& table)
{
    QList<ControlWindowDialog*> windows;
    for (auto it = table.begin(); it != table.end();) {
        if (it.value().isNull()) {
            detachTile(it.key());
            it = table.erase(it);
            continue;
        }
        windows << it.value().data();
        ++it;
    }
    return windows;
}

} // namespace

void MainWindow::connectPerPhoneWindows()
{
    connect(&cb_ControlTop, &BoolOption::valueChanged, this, &MainWindow::applyControlTop);
}

void MainWindow::mulitActSlot(QString id, bool msg)
{
    liveWindows(controlWindows);
    if (ControlWindowDialog* open = controlWindows.value(id)) {
        open->show();
        open->raise();
        open->activateWindow();
        return;
    }
    if (controlWindows.size() >= maxPerPhoneWindows) {
        if (msg)
            SHowMassage(QStringLiteral("最多同时打开8个窗口"), QStringLiteral("提示"), 3000);
        return;
    }
    Device::DeviceManager* registry = Device::DeviceManager::instance();
    QSharedPointer<Device::DevicePhone> device;
    if (!registry || !registry->getDeviceById(id, device) || !device)
        return;
    const std::shared_ptr<Phone> tile = device->getPhone();
    if (!tile || !tile->getOnOff() || tile->isInControl())
        return;

    auto* window = new ControlWindowDialog(nullptr, true);
    controlWindows.insert(id, window);
    window->setMinimumSize(352, 698);
    window->resize(352, 698);
    window->moveToCenter();
    window->show();
    window->raise();
    window->activateWindow();
    window->setOrder(device->getOrder());

    connect(window, &ControlWindowDialog::uploadFile, this, &MainWindow::uploadFiles);
    connect(window, &ControlWindowDialog::PasteSig, this, &MainWindow::PasteSlot);
    connect(window, &ControlWindowDialog::newPhoneSig, this, &MainWindow::NewSpecPhone);
    connect(window, &ControlWindowDialog::ControlIDChanged, this, &MainWindow::ControlIDChangedSlot);
    connect(window, &ControlWindowDialog::closeSig, this, &MainWindow::perPhoneWindowClosed);
    reflagControlWindow(window, cb_ControlTop.get());

    tile->setControlRender(window->getControlRender());
    // A tile out of sight has its stream paused; the window must get frames all the same.
    tile->updateScreenCast();
    arrangeWindows(2);
}

void MainWindow::arrangeWindows(int mode)
{
    if (mode < 1 || mode > 5)
        return;
    QList<ControlWindowDialog*> windows = liveWindows(controlWindows);
    if (mode == 3) {
        for (ControlWindowDialog* window : windows)
            window->showMinimized();
        return;
    }
    if (mode == 5) {
        // Each close forgets its window, so the loop walks the copy taken above.
        for (ControlWindowDialog* window : windows)
            window->close();
        return;
    }
    // The table is in id order; the stable sort keeps it among equal numbers.
    std::stable_sort(windows.begin(), windows.end(), [](ControlWindowDialog* a, ControlWindowDialog* b) {
        return a->getOrder() < b->getOrder();
    });
    if (mode == 4) {
        for (ControlWindowDialog* window : windows)
            window->showNormal();
        return;
    }

    // Within what the default screen leaves free (a panel of the desktop takes
    // some), measured from its corner; every window stays whole on it.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const int screenWidth = screen.width();
    const int screenHeight = screen.height();
    bool cascading = false;
    QPoint last;
    int lastWidth = 0;
    int rowHeight = 0;
    for (int i = 0; i < windows.size(); ++i) {
        ControlWindowDialog* window = windows.at(i);
        QPoint place(0, 0);
        if (i > 0) {
            bool placed = false;
            if (mode == 1 && !cascading) {
                if (last.x() + lastWidth + window->width() <= screenWidth) {
                    place = QPoint(last.x() + lastWidth, last.y());
                    placed = true;
                } else if (last.y() + rowHeight + window->height() <= screenHeight) {
                    place = QPoint(0, last.y() + rowHeight);
                    rowHeight = 0;
                    placed = true;
                } else {
                    cascading = true;
                }
            }
            if (!placed) {
                place = QPoint(last.x() + 40, last.y());
                if (place.x() + window->width() > screenWidth)
                    place = QPoint(screenWidth - window->width(), last.y() + 40);
                // A cascade that reaches the bottom goes on from the top.
                if (place.y() + window->height() > screenHeight)
                    place.setY(0);
            }
        }
        const QRect onScreen =
            WindowPlacement::keepInside(QRect(place + screen.topLeft(), window->size()), screen);
        window->move(onScreen.topLeft());
        window->showNormal();
        window->raise();
        window->activateWindow();
        rowHeight = std::max(rowHeight, window->height());
        last = place;
        lastWidth = window->width();
    }
}

void MainWindow::updateWindowLevels()
{
    const QList<ControlWindowDialog*> windows = liveWindows(controlWindows);
    windowLevel = levelFor(windows.size());
    for (ControlWindowDialog* window : windows)
        window->setLevel(windowLevel);
}

void MainWindow::reflagControlWindow(ControlWindowDialog* window, bool onTop)
{
    Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint;
    if (onTop)
        flags |= Qt::WindowStaysOnTopHint;
    const bool wasVisible = window->isVisible();
    const bool wasMinimized = window->isMinimized();
    const QPoint place = window->pos();
    {
        // New flags hide the window; that hide is no close, so closeSig must not reach the handler.
        const QSignalBlocker quiet(window);
        if (window == controlDialog)
            window->setParent(nullptr, flags);
        else
            window->setWindowFlags(flags);
    }
    window->move(place);
    if (!wasVisible)
        return;
    if (wasMinimized)
        window->showMinimized();
    else
        window->show();
}

void MainWindow::applyControlTop(bool onTop)
{
    for (ControlWindowDialog* window : liveWindows(controlWindows))
        reflagControlWindow(window, onTop);
    // Docked, it is a child of the form and has no flags of its own to change.
    if (controlDialog && rb_main_float.get())
        reflagControlWindow(controlDialog, onTop);
    // The option is ticked in the settings dialog: it stays in front of the
    // windows just made again, on top with them when they stay on top.
    if (settingDialog && settingDialog->isVisible()) {
        if (settingDialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != onTop)
            settingDialog->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
        settingDialog->show();
        settingDialog->raise();
        settingDialog->activateWindow();
    }
}

void MainWindow::perPhoneWindowClosed(QString id)
{
    auto* window = qobject_cast<ControlWindowDialog*>(sender());
    // The window may have moved to another phone since it last named one,
    // so it is found by itself; the id serves when no window sent it.
    QStringList keys;
    for (auto it = controlWindows.cbegin(); it != controlWindows.cend(); ++it)
        if (it.value().isNull() || (window && it.value().data() == window))
            keys << it.key();
    if (!window && controlWindows.contains(id) && !keys.contains(id))
        keys << id;
    if (keys.isEmpty())
        return;
    for (const QString& key : keys) {
        detachTile(key);
        // Forgotten also when the phone has left the registry, or the table would fill with dead windows.
        controlWindows.remove(key);
    }
    // A forgotten window is never shown again; opening its phone makes a new one.
    if (window)
        window->deleteLater();
}

void MainWindow::closePerPhoneWindows()
{
    const QList<ControlWindowDialog*> windows = liveWindows(controlWindows);
    for (ControlWindowDialog* window : windows)
        window->close();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    closePerPhoneWindows();
    if (controlDialog)
        controlDialog->close();
    // Accepted: the last visible window's close ends the event loop.
    event->accept();
}
