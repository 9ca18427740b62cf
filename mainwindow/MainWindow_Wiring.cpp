// The main window's wiring of the sync options, the grid's options, the main
// control window and the floating tool bar.
#include "mainwindow/MainWindow.h"

#include "control/clipboard/Clips.h"
#include "control/window/ControlWindowDialog.h"
#include "control/window/MyCheckBox.h"
#include "control/window/Ui_ControlWindow.h"
#include "device/DevicePhone.h"
#include "device/registry/DeviceManager.h"
#include "foundation/BoolOption.h"
#include "foundation/IntOption.h"
#include "foundation/Options.h"
#include "foundation/SettingKeys.h"
#include "foundation/settings/Setting.h"
#include "foundation/widgets/SwitchButton.h"
#include "foundation/widgets/TitleBar.h"
#include "mainwindow/MainWindowForm.h"
#include "mainwindow/widgets/ClickableFrame.h"
#include "mainwindow/widgets/CoverWidget2.h"
#include "mainwindow/widgets/FloatingWindow.h"
#include "phoneview/grid/PhonePanel.h"
#include "phoneview/tile/Phone.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QWheelEvent>

namespace {

// The paste window's ties to the control window that asked last.
QMetaObject::Connection pastePosConnection;
QMetaObject::Connection pasteRaiseConnection;
QMetaObject::Connection pasteHideConnection;

} // namespace

// One box stands for two options: with keyboard sync on and mouse sync off it shows clear.
void MainWindow::updateSyncBox()
{
    MyCheckBox* box = controlDialog->form()->check_same;
    const bool both = settingDialog->same_key.get() && settingDialog->same_mouse.get();
    // setChecked repaints only on a change and never signals, so the options are not written back.
    box->setChecked(both);
}

void MainWindow::connectSync()
{
    // Set before the connections exist, so the start values are not sent back to the options.
    ui->SB_SameKeyboard->setValue(settingDialog->same_key.get());
    ui->SB_SameMouse->setValue(settingDialog->same_mouse.get());
    updateSyncBox();
    // Each side writes only on a change, so the round trip ends after one turn.
    connect(&settingDialog->same_key, &BoolOption::valueChanged, this, [this](bool on) {
        ui->SB_SameKeyboard->setValue(on);
        updateSyncBox();
    });
    connect(&settingDialog->same_mouse, &BoolOption::valueChanged, this, [this](bool on) {
        ui->SB_SameMouse->setValue(on);
        updateSyncBox();
    });
    connect(ui->SB_SameKeyboard, &SwitchButton::statusChanged, this,
            [this](bool on) { settingDialog->same_key.set(on); });
    connect(ui->SB_SameMouse, &SwitchButton::statusChanged, this,
            [this](bool on) { settingDialog->same_mouse.set(on); });
    // From both off, a tick sets same_key first, and updateSyncBox clears the box for a moment
    // until same_mouse follows. This works only because setChecked is silent; a signal there would
    // switch both options off again.
    connect(controlDialog, &ControlWindowDialog::CheckStateChanged, this, [this](bool on) {
        settingDialog->same_key.set(on);
        settingDialog->same_mouse.set(on);
    });
}

void MainWindow::connectGridOptions()
{
    PhonePanel* panel = ui->graphicsView_table;
    panel->setKeepSelected(cb_main_selected.get());
    panel->setTrans2(cb_trans2.get());
    panel->setDisplayInput(cb_displayInput.get());
    panel->setDiectOP(cb_directOp.get());
    panel->setControlMouse(readBoolOption(SettingKeys::same_mouse));
    panel->setControlKey(readBoolOption(SettingKeys::same_key));
    connect(&cb_main_selected, &BoolOption::valueChanged, panel, &PhonePanel::setKeepSelected);
    connect(&cb_trans2, &BoolOption::valueChanged, panel, &PhonePanel::setTrans2);
    connect(&cb_displayInput, &BoolOption::valueChanged, panel, &PhonePanel::setDisplayInput);
    connect(&cb_directOp, &BoolOption::valueChanged, panel, &PhonePanel::setDiectOP);
    connect(&settingDialog->same_mouse, &BoolOption::valueChanged, panel, &PhonePanel::setControlMouse);
    connect(&settingDialog->same_key, &BoolOption::valueChanged, panel, &PhonePanel::setControlKey);
}

void MainWindow::connectControlWindow()
{
    connect(controlDialog, &ControlWindowDialog::PasteSig, this, &MainWindow::PasteSlot);
    connect(controlDialog, &ControlWindowDialog::ControlIDChanged, this, &MainWindow::ControlIDChangedSlot);
    // Only a change of the option runs the slot; the current mode is not applied here.
    connect(&rb_main_float, &BoolOption::valueChanged, this, &MainWindow::mainFloatChanged);
    connect(controlDialog, &ControlWindowDialog::SizeChanged, this,
            &MainWindow::ControlWindowDialogSizeChanged);
    connect(controlDialog, &ControlWindowDialog::hasControlPhoneSig, this,
            &MainWindow::ControlWindowDialogHasPhone);
    connect(ui->frame_Control, &ClickableFrame::clicked, ui->graphicsView_table,
            &PhonePanel::clearSelectedSig);
}

// Switches the control window between a top-level window and a child of frame_Control. The order
// matters: the parent and flags come first, then the position, and the window is shown last.
void MainWindow::mainFloatChanged(bool floating)
{
    ui->frame_Control->setVisible(!floating);
    if (floating) {
        controlDialog->setParent(nullptr);
        Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint;
        if (cb_ControlTop.get())
            flags |= Qt::WindowStaysOnTopHint;
        // Replaces the whole set of flags, so they are put together first.
        controlDialog->setWindowFlags(flags);
        controlDialog->moveToCenter();
        controlDialog->disableMove(false);
        ui->CTitleBar->keepMaximized = false;
        ui->CTitleBar->update();
    } else {
        showMaximized();
        ui->CTitleBar->keepMaximized = true;
        ui->CTitleBar->update();
        controlDialog->setParent(ui->frame_Control);
        // As a child the window is placed from the frame's corner, no longer from the desktop's.
        controlDialog->move(0, 0);
        controlDialog->disableMove(true);
        ui->frame_Control->setFixedWidth(controlDialog->width() + 5);
    }
    // Qt leaves a widget hidden after setParent or setWindowFlags, so it has to be shown again.
    // Without a phone it stays hidden, and an empty docked frame goes too.
    if (controlDialog->hasControlPhone())
        controlDialog->show();
    else
        ui->frame_Control->hide();
}

void MainWindow::ControlWindowDialogSizeChanged(QSize)
{
    // Reads the window itself, not the signal's size: a width of 400 gives a frame of 405.
    ui->frame_Control->setFixedWidth(controlDialog->width() + 5);
}

void MainWindow::ControlWindowDialogHasPhone(bool has)
{
    // While floating, the frame stays hidden as mainFloatChanged left it, whatever the phone does.
    if (!rb_main_float.get())
        ui->frame_Control->setVisible(has);
}

// Moves a control window to another device. A window with isMulit is rebound in place; for the
// others the new tile's handOver does the work. The window is found with sender(), so this has to
// run from a ControlWindowDialog's signal.
void MainWindow::ControlIDChangedSlot(QString oldID, QString newID)
{
    auto* window = qobject_cast<ControlWindowDialog*>(sender());
    if (oldID == newID || !window)
        return;
    Device::DeviceManager* registry = Device::DeviceManager::instance();
    QSharedPointer<Device::DevicePhone> device;
    if (!registry || !registry->getDeviceById(newID, device) || !device)
        return;
    const std::shared_ptr<Phone> tile = device->getPhone();
    // All refusals come before the first change, so a rejected move leaves the map and the old
    // tile as they were.
    if (!tile || !tile->getOnOff() || tile->isInControl())
        return;
    if (window->isMulit()) {
        // The window moves also when its old phone has left the registry: it is never kept under two ids.
        if (controlWindows.value(oldID) == window || !controlWindows.value(oldID))
            controlWindows.remove(oldID);
        // Replaces an entry the new id may have had. The old id's entry went only if it was this
        // window's or empty; another window listed there keeps its place.
        controlWindows[newID] = window;
        QSharedPointer<Device::DevicePhone> oldDevice;
        if (registry->getDeviceById(oldID, oldDevice) && oldDevice)
            if (const std::shared_ptr<Phone> oldTile = oldDevice->getPhone()) {
                // The old tile gives up control and its render target first, so that
                // updateScreenCast sees it as a plain tile.
                oldTile->setInControl(false);
                oldTile->setControlRender(nullptr);
                oldTile->updateScreenCast();
            }
        window->setOrder(device->getOrder());
        tile->setControlRender(window->getControlRender());
        // Its stream may be paused while its tile is out of sight.
        tile->updateScreenCast();
        return;
    }
    controlWindows.remove(oldID);
    // As a double click on the tile: it goes to the main control window.
    tile->handOver();
}

void MainWindow::PasteSlot(QString id)
{
    Q_UNUSED(id)
    auto* window = qobject_cast<ControlWindowDialog*>(sender());
    if (!window)
        return;
    // "粘贴" again on the window it serves closes it.
    if (clips->isVisible() && clips->property("sidePanelOwner").value<QObject*>() == window) {
        clips->hide();
        return;
    }
    // Shown again for another window, so that the window manager learns its new owner.
    if (clips->isVisible())
        clips->hide();
    clips->PosMoveC(window);
    clips->setCOntrolID(window->controlPhoneId());
    clips->raise();
    clips->show();
    clips->activateWindow();
    clips->UpdateSelectPhoneList();
    disconnect(pastePosConnection);
    disconnect(pasteRaiseConnection);
    disconnect(pasteHideConnection);
    pastePosConnection = connect(window, &ControlWindowDialog::PosMove, clips, &Clips::PosMove);
    pasteRaiseConnection = connect(window, &ControlWindowDialog::FocuinSig, clips, [this] {
        if (clips->isVisible())
            clips->raise();
    });
    pasteHideConnection = connect(window, &ControlWindowDialog::closeSig, clips, &QWidget::hide);
}

void MainWindow::connectToolBar()
{
    PhonePanel* panel = ui->graphicsView_table;
    connect(cover2, &CoverWidget2::clicked, this, &MainWindow::claimOrBuy);
    connect(floatingWindow, &FloatingWindow::buttonClicked, panel, &PhonePanel::buttonClicked);
    connect(floatingWindow, &FloatingWindow::wheelEventSig, panel, &PhonePanel::wheelEventSlot);
    connect(panel, &PhonePanel::selectedChanged, this, &MainWindow::placeToolBar);
    connect(&cBox_min_f_cloud, &IntOption::valueChanged, this, [this](int index) {
        if (index != 3)
            return;
        SHowMassage(
            QStringLiteral(
                "  您当前选择的FPS过高，可能会造成屏幕卡顿或不流畅，\r\n  如遇以上情况时可以切换回低FPS解决；"
                "                \r\n\r\n  选择一个适合您电脑的清晰度和FPS会给您带来\r\n  更流畅的体验！"),
            QStringLiteral("提示"), 999999);
    });
    connect(floatingWindow, &FloatingWindow::closeSig, this, [this] { settingDialog->setDirectOp(false); });
}

// p counts from the grid's corner; an x of -1 is the sign to hide the bar.
void MainWindow::placeToolBar(QPoint p)
{
    if (p.x() == -1) {
        floatingWindow->hide();
        return;
    }
    // The tool bar is the window's child; its place is worked out on the desktop, as the window sits there.
    QPoint target = pos() + ui->graphicsView_table->pos() + p;
    const QRect desktop = QApplication::desktop()->geometry();
    // On a desktop 1920 wide, a bar of 60 aimed at 1900 would end at 1960, so it is set to 1860.
    if (target.x() + floatingWindow->width() > desktop.width())
        target.setX(desktop.width() - floatingWindow->width());
    if (target.y() + floatingWindow->height() > desktop.height())
        target.setY(desktop.height() - floatingWindow->height());
    // The lower limit comes last, so a bar larger than the desktop still starts at 0.
    target.setX(qMax(0, target.x()));
    target.setY(qMax(0, target.y()));
    floatingWindow->move(target);
    floatingWindow->show();
}
