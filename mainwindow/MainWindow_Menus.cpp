// The context menus of tiles and list rows: which phones a right click acts
// on, the menu for one phone or for several, their sub-menus, the id copy,
// the restart of casting and the expiry sort and tier filter of both views.
// GUI thread; every menu is built for one right click and gone after it.
#include "mainwindow/MainWindow.h"

#include "device/DevicePhone.h"
#include "device/registry/DeviceManager.h"
#include "mainwindow/MainWindowForm.h"
#include "phoneview/grid/PhonePanel.h"
#include "phoneview/list/PListItem.h"
#include "phoneview/list/PListView.h"
#include "phoneview/tile/Phone.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QEventLoop>
#include <QMenu>
#include <QTimer>
#include <QToolTip>

namespace {

using DeviceList = QList<QSharedPointer<Device::DevicePhone>>;

DeviceList selectedPhones()
{
    Device::DeviceManager* registry = Device::DeviceManager::instance();
    return registry ? registry->getDeviceList(FilterSelectedVisible) : DeviceList();
}

} // namespace

void MainWindow::pRightClicked(QGraphicsItem* item, bool table)
{
    Device::DeviceManager* registry = Device::DeviceManager::instance();
    if (!item || !registry)
        return;
    QSharedPointer<PListItem> clicked;
    PListItem* row = nullptr;
    if (table) {
        auto* tile = dynamic_cast<Phone*>(item);
        QSharedPointer<Device::DevicePhone> device;
        if (!tile || !registry->getDeviceById(tile->getId(), device) || !device)
            return;
        clicked = device->getListItem();
        row = clicked.data();
    } else {
        row = dynamic_cast<PListItem*>(item);
    }
    if (!row)
        return;
    bool single = false;
    if (!row->isPSelected()) {
        for (const QSharedPointer<Device::DevicePhone>& d : selectedPhones())
            if (const QSharedPointer<PListItem> r = d->getListItem())
                r->pSetSelected(false);
        single = true;
    }
    row->setSelected(true);
    const DeviceList selected = selectedPhones();
    const QString id = row->id();
    if (selected.isEmpty() || (selected.size() == 1 && selected.first()->getId() == id))
        single = true;
    if (single)
        showSingleMenu(nullptr, id, table);
    else
        showMultiMenu(nullptr, id, table);
    update();
}

void MainWindow::setSortType(int type)
{
    sortType = type;
    ui->graphicsView_list->setSortType(type);
    ui->graphicsView_table->setSortType(type);
}

void MainWindow::setFilterVipType(int type)
{
    filterVipType = type;
    ui->graphicsView_list->setFilterVipType(type);
    ui->graphicsView_table->setFilterVipType(type);
}

QMenu* MainWindow::addSecondScreenMenu(QMenu* menu)
{
    QMenu* sub = menu->addMenu(QStringLiteral("副屏"));
    QAction* open = sub->addAction(QStringLiteral("打开副屏"));
    const QString tip = QStringLiteral("副屏开启越多，对电脑性能和宽带要求越高，请合理开启！");
    connect(open, &QAction::hovered, sub, [tip] { QToolTip::showText(QCursor::pos(), tip); });
    sub->addSeparator();
    const QStringList modes = {QStringLiteral("一键排列"), QStringLiteral("一键堆叠"),
                               QStringLiteral("一键最小化"), QStringLiteral("一键恢复显示"),
                               QStringLiteral("一键关闭副屏")};
    for (int i = 0; i < modes.size(); ++i)
        sub->addAction(modes[i])->setData(i + 1);
    return sub;
}

void MainWindow::addSortFilterMenu(QMenu* menu)
{
    QMenu* sub = menu->addMenu(QStringLiteral("筛选排序"));
    const auto add = [sub](const QString& text, bool checked) {
        QAction* a = sub->addAction(text);
        a->setCheckable(true);
        a->setChecked(checked);
        return a;
    };
    // Each entry's new check state decides: checked sets its value, unchecked clears to 0.
    for (int value : {1, 2}) {
        QAction* a = add(value == 1 ? QStringLiteral("按到期时间升序") : QStringLiteral("按到期时间降序"),
                         sortType == value);
        connect(a, &QAction::triggered, this, [this, value](bool on) { setSortType(on ? value : 0); });
    }
    sub->addSeparator();
    const QStringList tiers = {QStringLiteral("仅显示VIP设备"), QStringLiteral("仅显示GVIP设备"),
                               QStringLiteral("仅显示KVIP设备")};
    for (int value = 1; value <= 3; ++value) {
        QAction* a = add(tiers[value - 1], filterVipType == value);
        connect(a, &QAction::triggered, this, [this, value](bool on) { setFilterVipType(on ? value : 0); });
    }
}

QMenu* MainWindow::addMoveGroupMenu(QMenu* menu)
{
    QMenu* sub = menu->addMenu(QStringLiteral("移动分组"));
    // Entries 0 and 1 are "全部" and "未分组", never a target.
    for (int index = 2; index < ui->comboBox->count(); ++index)
        sub->addAction(groupNameAt(index))->setData(index);
    return sub;
}

void MainWindow::restartCasting(const QStringList& ids, bool pause)
{
    Device::DeviceManager* registry = Device::DeviceManager::instance();
    if (!registry)
        return;
    DeviceList stopped;
    for (const QString& id : ids) {
        QSharedPointer<Device::DevicePhone> device;
        if (!registry->getDeviceById(id, device) || !device)
            continue;
        const QSharedPointer<PListItem> row = device->getListItem();
        if (!row)
            continue;
        if (!row->isChecked()) {
            row->pSetChecked(true);
            continue;
        }
        device->stopScrcpy();
        if (!pause)
            device->startScrcpySlot();
        else
            stopped.append(device);
    }
    if (stopped.isEmpty())
        return;
    // The phones get a moment to let go of their old sessions.
    QEventLoop wait;
    QTimer::singleShot(100, &wait, &QEventLoop::quit);
    wait.exec();
    for (const QSharedPointer<Device::DevicePhone>& device : stopped)
        device->startScrcpySlot();
}

void MainWindow::showSingleMenu(QContextMenuEvent*, const QString& id, bool table)
{
    QMenu menu(this);
    QAction* copyId = menu.addAction(QStringLiteral("复制云机编号"));
    QAction* restart = menu.addAction(QStringLiteral("重新开启投屏"));
    QMenu* second = addSecondScreenMenu(&menu);
    QAction* refresh = table ? menu.addAction(QStringLiteral("刷新")) : nullptr;
    addSortFilterMenu(&menu);
    QMenu* groups = addMoveGroupMenu(&menu);
    QAction* clear = menu.addAction(QStringLiteral("清除分组"));
    QAction* edit = menu.addAction(QStringLiteral("修改序号与名称"));
    QAction* upload = menu.addAction(QStringLiteral("上传文件"));
    QAction* reboot = menu.addAction(QStringLiteral("重启手机"));
    QAction* fresh = menu.addAction(QStringLiteral("一键新机"));
    QAction* reset = menu.addAction(QStringLiteral("恢复出厂设置"));
    QAction* renew = menu.addAction(QStringLiteral("续费云手机"));
    QAction* upgrade = menu.addAction(QStringLiteral("升级云手机"));
    QAction* exchange = menu.addAction(QStringLiteral("更换云手机"));

    QAction* chosen = menu.exec(QCursor::pos());
    if (!chosen)
        return;
    if (chosen == copyId) {
        QApplication::clipboard()->setText(id);
    } else if (chosen == restart) {
        restartCasting({id}, false);
    } else if (second->actions().contains(chosen)) {
        if (chosen->data().toInt() > 0)
            arrangeWindows(chosen->data().toInt());
        else
            mulitActSlot(id, true);
        updateWindowLevels();
    } else if (refresh && chosen == refresh) {
        ui->graphicsView_table->refreshScreen();
    } else if (groups->actions().contains(chosen)) {
        moveToGroup(chosen->text());
    } else if (chosen == clear) {
        clearGroup();
    } else if (chosen == edit) {
        editOrderAndName(id);
    } else if (chosen == upload) {
        uploadFilesSlot();
    } else if (chosen == reboot) {
        rebootPhone();
    } else if (chosen == fresh) {
        newPhone();
    } else if (chosen == reset) {
        resetPhone();
    } else if (chosen == renew) {
        showRenewal(id);
    } else if (chosen == upgrade) {
        showUpgrade(id);
    } else if (chosen == exchange) {
        exchangePhone(id);
    }
}

void MainWindow::showMultiMenu(QContextMenuEvent*, const QString& id, bool)
{
    QMenu menu(this);
    QAction* copyId = menu.addAction(QStringLiteral("复制云机编号"));
    QAction* restart = menu.addAction(QStringLiteral("重新开启投屏"));
    QAction* stopCast = menu.addAction(QStringLiteral("取消投屏"));
    QMenu* second = addSecondScreenMenu(&menu);
    addSortFilterMenu(&menu);
    QMenu* groups = addMoveGroupMenu(&menu);
    QAction* clear = menu.addAction(QStringLiteral("清除分组"));
    QAction* edit = menu.addAction(QStringLiteral("修改序号与名称"));
    QAction* renumber = menu.addAction(QStringLiteral("批量修改编号"));
    QAction* upload = menu.addAction(QStringLiteral("上传文件"));
    QAction* reboot = menu.addAction(QStringLiteral("重启手机"));
    QAction* fresh = menu.addAction(QStringLiteral("一键新机"));
    QAction* reset = menu.addAction(QStringLiteral("恢复出厂设置"));
    QAction* renew = menu.addAction(QStringLiteral("续费云手机"));
    QAction* exchange = menu.addAction(QStringLiteral("更换云手机"));

    QAction* chosen = menu.exec(QCursor::pos());
    if (!chosen)
        return;
    if (chosen == copyId) {
        QApplication::clipboard()->setText(id);
    } else if (chosen == restart) {
        QStringList ids;
        for (const QSharedPointer<Device::DevicePhone>& d : selectedPhones())
            ids.append(d->getId());
        restartCasting(ids, true);
    } else if (chosen == stopCast) {
        // Only the box's look: setChecked sends no click, so no check-all starts.
        ui->checkBox->setChecked(false);
        uncheckSelectedRows();
    } else if (second->actions().contains(chosen)) {
        if (chosen->data().toInt() > 0) {
            arrangeWindows(chosen->data().toInt());
        } else {
            for (const QSharedPointer<Device::DevicePhone>& d : selectedPhones())
                mulitActSlot(d->getId(), false);
        }
        updateWindowLevels();
    } else if (groups->actions().contains(chosen)) {
        moveToGroup(chosen->text());
    } else if (chosen == clear) {
        clearGroup();
    } else if (chosen == edit) {
        editOrderAndName(id);
    } else if (chosen == renumber) {
        fixSn();
    } else if (chosen == upload) {
        uploadFilesSlot();
    } else if (chosen == reboot) {
        rebootPhone();
    } else if (chosen == fresh) {
        newPhone();
    } else if (chosen == reset) {
        resetPhone();
    } else if (chosen == renew) {
        showRenewal(QString());
    } else if (chosen == exchange) {
        exchangePhone(QString());
    }
}
