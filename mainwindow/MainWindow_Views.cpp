// The main window's links between the registry, the control window, the
// settings dialog and the two device views that no other area owns.
#include "mainwindow/MainWindow.h"

#include "control/window/ControlWindowDialog.h"
#include "device/registry/DeviceManager.h"
#include "foundation/BoolOption.h"
#include "foundation/Options.h"
#include "foundation/settings/Setting.h"
#include "mainwindow/MainWindowForm.h"
#include "phoneview/grid/PhonePanel.h"
#include "phoneview/list/PListView.h"

#include <QCheckBox>
#include <QIcon>
#include <QPushButton>

void MainWindow::filterByStatus(int state)
{
    // Only online, maintenance and expiring filter; the views know no other state.
    if (state < 0 || state > 2)
        return;
    ui->graphicsView_list->setStatus(state);
    ui->graphicsView_table->setStatus(state);
}

void MainWindow::connectViews()
{
    using Device::DeviceManager;
    DeviceManager* registry = DeviceManager::instance();
    PhonePanel* panel = ui->graphicsView_table;
    // setChecked does not emit clicked, so the select-all action does not run again.
    connect(
        registry, &DeviceManager::selectedAll, this, [this](bool on) { ui->checkBox_all->setChecked(on); },
        Qt::DirectConnection);
    connect(
        registry, &DeviceManager::hideControlDialog, this, [this] { controlDialog->hide(); },
        Qt::DirectConnection);

    connect(controlDialog, &ControlWindowDialog::newPhoneSig, this, &MainWindow::NewSpecPhone);
    // The shell console of the control window has no counterpart here.
    connect(
        controlDialog, &ControlWindowDialog::adbshell, this, [](QString) {}, Qt::DirectConnection);
    connect(controlDialog, &ControlWindowDialog::horizonChangedSig, panel, &PhonePanel::setHorizon);
    connect(
        ui->pushButton_trans, &QPushButton::clicked, this, [panel] { panel->setHorizon(!panel->horizon()); },
        Qt::DirectConnection);
    connect(
        panel, &PhonePanel::horizonChanged, this,
        [this](bool horizon) {
            ui->pushButton_trans->setIcon(QIcon(horizon
                                                    ? QStringLiteral(":/resource/btn/btn_trans_tov.png")
                                                    : QStringLiteral(":/resource/btn/btn_trans_toh.png")));
            showHorizon.set(horizon);
        },
        Qt::DirectConnection);
    panel->setHorizon(showHorizon.get());

    connect(settingDialog, &Setting::pasteSig, controlDialog, &ControlWindowDialog::paste);
    connect(settingDialog, &Setting::pasteSig, panel, &PhonePanel::paste);
}
