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
#include <QHash>
#include <QMenu>
#include <QTimer>
#include <QToolTip>

#include <functional>

namespace {

using DeviceList = QList<QSharedPointer<Device::DevicePhone>>;

// A menu's entries and what each does once the menu has closed on it; entries
// that act while it is open (the sort and filter) are not among them.
class MenuChoices {
public:
    explicit MenuChoices(QMenu* menu) : menu(menu) {}
    void add(const QString& text, std::function<void()> run)
    {
        // The menu owns the action; the hash just uses its pointer as a key, so this object must
        // not be used after the menu is gone.
        handlers.insert(menu->addAction(text), std::move(run));
    }
    // Every entry of a sub-menu, given the chosen action.
    void addEach(QMenu* sub, const std::function<void(QAction*)>& run)
    {
        // Each entry gets its own copy of run together with its action, so the sub-menu shares one
        // handler and tells the choices apart by text or data.
        for (QAction* action : sub->actions())
            if (!action->isSeparator())
                handlers.insert(action, [run, action] { run(action); });
    }
    void exec() const
    {
        // Blocks until the menu closes. The result is null when the user dismisses it, and an
        // action without a handler when a sort or filter entry was chosen, which has already acted
        // through its own signal. A handler thus runs with the menu closed and can open a dialog.
        QAction* chosen = menu->exec(QCursor::pos());
        if (chosen && handlers.contains(chosen))
            handlers.value(chosen)();
    }

private:
    // Not owned; the menu is a local of the calling method and is declared before this object.
    QMenu* menu;
    QHash<QAction*, std::function<void()>> handlers;
};

// The entries both menus end with; for several phones the renewal and the
// exchange are for every selected phone.
void addPhoneActions(MainWindow* window, MenuChoices& choices, const QString& id, bool several)
{
    choices.add(QStringLiteral("清除分组"), [window] { window->clearGroup(); });
    choices.add(QStringLiteral("修改序号与名称"), [window, id] { window->editOrderAndName(id); });
    if (several)
        choices.add(QStringLiteral("批量修改编号"), [window] { window->fixSn(); });
    choices.add(QStringLiteral("上传文件"), [window] { window->uploadFilesSlot(); });
    choices.add(QStringLiteral("重启手机"), [window] { window->rebootPhone(); });
    choices.add(QStringLiteral("一键新机"), [window] { window->newPhone(); });
    choices.add(QStringLiteral("恢复出厂设置"), [window] { window->resetPhone(); });
    // The empty id is how the renewal and the exchange are told to take the whole selection
    // instead of one phone.
    const QString target = several ? QString() : id;
    choices.add(QStringLiteral("续费云手机"), [window, target] { window->showRenewal(target); });
    if (!several)
        choices.add(QStringLiteral("升级云手机"), [window, id] { window->showUpgrade(id); });
    choices.add(QStringLiteral("更换云手机"), [window, target] { window->exchangePhone(target); });
}

// Reads the selection anew on each call, so a handler acts on what is selected when it runs, not
// when the menu was built. Without a registry the list is empty.
DeviceList selectedPhones()
{
    Device::DeviceManager* registry = Device::DeviceManager::instance();
    return registry ? registry->getDeviceList(FilterSelectedVisible) : DeviceList();
}

} // namespace

// Finds the list row behind the click, brings the selection in line with it and opens the matching
// menu. Selection is kept on the rows, so a click on a tile in the grid is first traced through
// its device to that device's row.
void MainWindow::pRightClicked(QGraphicsItem* item, bool table)
{
    Device::DeviceManager* registry = Device::DeviceManager::instance();
    if (!item || !registry)
        return;
    // Holds the row for the rest of the method, because the menu runs an event loop in which the
    // device could drop it.
    QSharedPointer<PListItem> clicked;
    PListItem* row = nullptr;
    if (table) {
        // The cast gives null for any other kind of graphics item, and such a click opens no menu.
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
    // A click outside the selection replaces it: the other phones are deselected and the single
    // menu follows. A click on a selected row leaves the selection as it is, so its menu can act
    // on all of it.
    if (!row->isPSelected()) {
        for (const QSharedPointer<Device::DevicePhone>& d : selectedPhones())
            if (const QSharedPointer<PListItem> r = d->getListItem())
                r->pSetSelected(false);
        single = true;
    }
    // Needed before the menu opens, since several entries work on the selection and are not given
    // the id.
    row->setSelected(true);
    // Read again after the changes above. With just the clicked phone in it the single menu opens;
    // with the clicked one and two others, the menu for several.
    const DeviceList selected = selectedPhones();
    const QString id = row->id();
    if (selected.isEmpty() || (selected.size() == 1 && selected.first()->getId() == id))
        single = true;
    if (single)
        showSingleMenu(nullptr, id, table);
    else
        showMultiMenu(nullptr, id, table);
    // Reached after the menu has closed and its chosen action has run.
    update();
}

// Applies the order to both views. The member is kept so that the next menu can show the right
// check mark; 0 stands for no sorting.
void MainWindow::setSortType(int type)
{
    sortType = type;
    ui->graphicsView_list->setSortType(type);
    ui->graphicsView_table->setSortType(type);
}

// Works like the sort order: one value for both views, 0 for no filter, and the member feeds the
// check marks.
void MainWindow::setFilterVipType(int type)
{
    filterVipType = type;
    ui->graphicsView_list->setFilterVipType(type);
    ui->graphicsView_table->setFilterVipType(type);
}

QMenu* MainWindow::addSecondScreenMenu(QMenu* menu)
{
    QMenu* sub = menu->addMenu(QStringLiteral("副屏"));
    // Carries no data, so toInt() gives 0. The arranging entries below carry 1 to 5, and callers
    // tell opening from arranging by a value above 0.
    QAction* open = sub->addAction(QStringLiteral("打开副屏"));
    const QString tip = QStringLiteral("副屏开启越多，对电脑性能和宽带要求越高，请合理开启！");
    // The sub-menu is the context, so the connection goes when the menu does.
    connect(open, &QAction::hovered, sub, [tip] { QToolTip::showText(QCursor::pos(), tip); });
    sub->addSeparator();
    const QStringList modes = {QStringLiteral("一键排列"), QStringLiteral("一键堆叠"),
                               QStringLiteral("一键最小化"), QStringLiteral("一键恢复显示"),
                               QStringLiteral("一键关闭副屏")};
    for (int i = 0; i < modes.size(); ++i)
        sub->addAction(modes[i])->setData(i + 1);
    return sub;
}

// These entries act through their own signals and are not given to MenuChoices. No action group is
// needed to keep them exclusive: each choice overwrites one member, and the next menu sets its
// marks from it. With ascending active (1), a click on descending stores 2; a second click on
// descending stores 0.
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

// The text is the bare group name, because moveToGroup compares it with the stored names and a
// count such as "(3)" would prevent a match.
QMenu* MainWindow::addMoveGroupMenu(QMenu* menu)
{
    QMenu* sub = menu->addMenu(QStringLiteral("移动分组"));
    // Entries 0 and 1 are "全部" and "未分组", never a target.
    for (int index = 2; index < ui->comboBox->count(); ++index)
        sub->addAction(groupNameAt(index))->setData(index);
    return sub;
}

// Restarts casting for the given ids and skips those without a device or a row. Without pause each
// phone is stopped and started in turn. With pause all are stopped first, and one wait serves them
// all: ten phones take 100 ms, not a second.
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
        // A row that is not checked is simply checked; it is neither stopped nor started here.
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
    // Also ends a run without pause, where nothing was put on the list, so the wait is skipped.
    if (stopped.isEmpty())
        return;
    // The phones get a moment to let go of their old sessions.
    QEventLoop wait;
    // A local event loop keeps the window responding while it waits. Other code can therefore run
    // in between, and the list's shared pointers keep the phones alive until they are started.
    QTimer::singleShot(100, &wait, &QEventLoop::quit);
    wait.exec();
    for (const QSharedPointer<Device::DevicePhone>& device : stopped)
        device->startScrcpySlot();
}

// Builds the menu as a local and blocks in exec until the choice has been carried out. Entries
// appear in the order of these calls. The first parameter is not used; the menu opens at the
// cursor.
void MainWindow::showSingleMenu(QContextMenuEvent*, const QString& id, bool table)
{
    QMenu menu(this);
    MenuChoices choices(&menu);
    choices.add(QStringLiteral("复制云机编号"), [id] { QApplication::clipboard()->setText(id); });
    choices.add(QStringLiteral("重新开启投屏"), [this, id] { restartCasting({id}, false); });
    choices.addEach(addSecondScreenMenu(&menu), [this, id](QAction* chosen) {
        if (chosen->data().toInt() > 0)
            arrangeWindows(chosen->data().toInt());
        else
            mulitActSlot(id, true);
        // Follows both opening and arranging, since either can change which windows are on the
        // desktop.
        updateWindowLevels();
    });
    // Offered just for a click in the grid, because it refreshes the grid's picture.
    if (table)
        choices.add(QStringLiteral("刷新"), [this] { ui->graphicsView_table->refreshScreen(); });
    addSortFilterMenu(&menu);
    choices.addEach(addMoveGroupMenu(&menu), [this](QAction* chosen) { moveToGroup(chosen->text()); });
    addPhoneActions(this, choices, id, false);
    choices.exec();
}

// The menu for a selection. The id is still that of the clicked phone: copying and editing the
// name concern it alone, while the casting entries go over the selected phones.
void MainWindow::showMultiMenu(QContextMenuEvent*, const QString& id, bool)
{
    QMenu menu(this);
    MenuChoices choices(&menu);
    choices.add(QStringLiteral("复制云机编号"), [id] { QApplication::clipboard()->setText(id); });
    choices.add(QStringLiteral("重新开启投屏"), [this] {
        QStringList ids;
        for (const QSharedPointer<Device::DevicePhone>& d : selectedPhones())
            ids.append(d->getId());
        // Asks for the pause, so that all selected phones are stopped before the first is started
        // again.
        restartCasting(ids, true);
    });
    choices.add(QStringLiteral("取消投屏"), [this] {
        // Only the box's look: setChecked sends no click, so no check-all starts.
        ui->checkBox->setChecked(false);
        uncheckSelectedRows();
    });
    choices.addEach(addSecondScreenMenu(&menu), [this](QAction* chosen) {
        if (chosen->data().toInt() > 0) {
            arrangeWindows(chosen->data().toInt());
        } else {
            // Opens a second screen for each selected phone, passing false where the single menu
            // passes true.
            for (const QSharedPointer<Device::DevicePhone>& d : selectedPhones())
                mulitActSlot(d->getId(), false);
        }
        updateWindowLevels();
    });
    addSortFilterMenu(&menu);
    choices.addEach(addMoveGroupMenu(&menu), [this](QAction* chosen) { moveToGroup(chosen->text()); });
    addPhoneActions(this, choices, id, true);
    choices.exec();
}
