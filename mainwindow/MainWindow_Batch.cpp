// Actions over the selected phones: reboot, factory reset, new device,
// exchange, renumbering, number and name, thumbnail size, upload and
// install, check-all, select-all and its cancel. Confirmations and service
// replies are handled on the GUI thread; the long requests and the check-all
// batch run on Qt's global pool and report back through queued calls.
#include "mainwindow/MainWindow.h"

#include "cloud/DeviceActions.h"
#include "cloud/HttpServer.h"
#include "cloud/WSNotice.h"
#include "cloud/transfer/UploadDevs.h"
#include "control/window/ControlWindowDialog.h"
#include "control/window/NewPhoneDlg.h"
#include "device/DevicePhone.h"
#include "device/poll/ScanThread.h"
#include "device/registry/DeviceManager.h"
#include "foundation/CloudApi.h"
#include "foundation/IntOption.h"
#include "foundation/Options.h"
#include "foundation/SettingsFileNames.h"
#include "foundation/widgets/MyMessageBox.h"
#include "mainwindow/MainWindowForm.h"
#include "mainwindow/dialogs/FixSn.h"
#include "mainwindow/dialogs/OrderEdit.h"
#include "phoneview/grid/PhonePanel.h"
#include "phoneview/list/PListItem.h"
#include "phoneview/list/PListView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QWebEngineView>

#include <functional>

namespace {

using DeviceList = QList<QSharedPointer<Device::DevicePhone>>;

// Takes a snapshot of the phones that pass FilterSelectedVisible. Without a registry the list is
// simply empty, so callers need no null check of their own before looping over it.
DeviceList selectedPhones()
{
    Device::DeviceManager* registry = Device::DeviceManager::instance();
    return registry ? registry->getDeviceList(FilterSelectedVisible) : DeviceList();
}

// Keeps the order of the list. The result holds plain strings, so a pool task can carry it without
// keeping any phone object alive.
QStringList idsOf(const DeviceList& devices)
{
    QStringList ids;
    for (const QSharedPointer<Device::DevicePhone>& d : devices)
        ids.append(d->getId());
    return ids;
}

bool confirm(QWidget* parent, const QString& title, const QString& text)
{
    // Only result 0 counts as consent; whatever else the box returns is a refusal, so the caller
    // stops.
    return MyMessageBox::showMessage(parent, title, text, 0, 1, true, 9999999) == 0;
}

// Waits on the GUI thread while its timers and queued calls go on.
void waitOnGuiThread(int ms)
{
    // The nested loop also delivers user input, so other slots of the window can run before this
    // returns. Callers must not assume that the window's state is the same afterwards.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs fn on the GUI thread later, unless the window has gone by then.
void onGuiThread(const QPointer<MainWindow>& window, std::function<void(MainWindow*)> fn)
{
    // The call is posted to qApp, which lives on the GUI thread, so a pool thread never has to
    // dereference the window. The QPointer is tested inside the posted call, on the thread that
    // deletes widgets, so the window cannot vanish between the test and fn.
    QMetaObject::invokeMethod(
        qApp,
        [window, fn] {
            if (window)
                fn(window.data());
        },
        Qt::QueuedConnection);
}

// Lets a pool task change a row without touching it: only the posted call uses the pointer, and a
// row deleted in the meantime is skipped. Calls arrive in the order they were posted.
void setRowChecked(const QPointer<PListItem>& row, bool checked)
{
    QMetaObject::invokeMethod(
        qApp,
        [row, checked] {
            if (row)
                row->pSetChecked(checked);
        },
        Qt::QueuedConnection);
}

const QString newPhoneText = QStringLiteral(
    "<div style=\"line-height:1.5;\">您正在对%1台手机进行一键新机<br/>是否确定随机更换云手机品牌型号？<br/>"
    "更换期间云手机需要重启并无法操作，时间2-3分钟</div>");

} // namespace

// Needs the form's widgets to exist, so it belongs after setupUi. Call it once: a second call
// would connect each signal again and run its slot twice per click.
void MainWindow::connectBatchForm()
{
    connect(ui->pushButton_upload, &QPushButton::clicked, this, &MainWindow::uploadFilesSlot);
    connect(ui->pushButton_size, &QPushButton::clicked, this, &MainWindow::fixSize);
    connect(ui->graphicsView_list, &PGraphicsView::pRightClicked, this, &MainWindow::pRightClicked);
    connect(ui->graphicsView_table, &PhonePanel::pRightClicked, this, &MainWindow::pRightClicked);
    connect(ui->graphicsView_table, &PhonePanel::installAPK, this, &MainWindow::installAPK);
    // The clicked signal is used for both boxes because setChecked from code does not raise it;
    // toggled would start these actions on programmatic changes too.
    connect(ui->checkBox_all, &QCheckBox::clicked, this, &MainWindow::selectVisibleRows);
    connect(ui->checkBox, &QCheckBox::clicked, this, &MainWindow::checkVisibleRows);
}

void MainWindow::connectBatchSignals()
{
    // "sp" takes the place of a phone id here; uploadFiles tests for it and then uploads without
    // opening the transfer window.
    connect(WSNotice::instance(), &WSNotice::uploadSig, this,
            [this] { uploadFiles(QStringLiteral("sp"), this); });
    connect(controlDialog, &ControlWindowDialog::installAPK, this, &MainWindow::installAPK);
    connect(controlDialog, &ControlWindowDialog::fileManage, this, &MainWindow::feilManage);
    connect(controlDialog, &ControlWindowDialog::uploadFile, this, &MainWindow::uploadFiles);
}

void MainWindow::rebootPhone()
{
    // The ids are collected before the question, so the count shown and the phones restarted are
    // the same set even if the selection changes while the box is open.
    const QStringList ids = idsOf(selectedPhones());
    if (!confirm(this, QStringLiteral("重启手机"),
                 QStringLiteral("您正在对%1台手机进行重启，是否重启手机").arg(ids.size())))
        return;
    QString message;
    // This request runs on the GUI thread, unlike the factory reset, so the window waits for it.
    // The message is shown only when the call returns false.
    if (!cloudDeviceRestart(cloudApiMutex(), ids, message))
        SHowMassage(message, QStringLiteral("提示"), 3000);
}

void MainWindow::resetPhone()
{
    const QStringList ids = idsOf(selectedPhones());
    const QString text = QStringLiteral("您正在对%1台手机进行恢复出厂设置，是否恢复出厂？").arg(ids.size()) +
                         QStringLiteral("\n此操作会导致手机内容清空，恢复时间2-3分钟");
    if (!confirm(this, QStringLiteral("恢复出厂设置"), text))
        return;
    // The task only carries this pointer back to onGuiThread and never reads through it, so
    // closing the window during the request just drops the report.
    const QPointer<MainWindow> self(this);
    QThreadPool::globalInstance()->start([self, ids] {
        QString message;
        if (!cloudDeviceRest(cloudApiMutex(), ids, message))
            onGuiThread(self,
                        [message](MainWindow* w) { w->SHowMassage(message, QStringLiteral("提示"), 3000); });
    });
}

void MainWindow::newPhone()
{
    const QStringList ids = idsOf(selectedPhones());
    // Answer 2 sends the request for all the ids from the pool, answer 3 hands them to
    // NewSpecPhone, and any other answer changes nothing.
    const int choice = NewPhoneDlg::ask(this, QStringLiteral("一键新机"), newPhoneText.arg(ids.size()));
    if (choice == 2) {
        const QPointer<MainWindow> self(this);
        QThreadPool::globalInstance()->start([self, ids] {
            QString message;
            if (!cloudDeviceNew(cloudApiMutex(), ids, message))
                onGuiThread(self, [message](MainWindow* w) {
                    w->SHowMassage(message, QStringLiteral("提示"), 3000);
                });
        });
    } else if (choice == 3) {
        // The ids go over as one comma-separated string: "a" and "b" become "a,b".
        NewSpecPhone(ids.join(QLatin1Char(',')));
    }
}

// An empty id means all the selected phones, handled one by one with a summary at the end; a given
// id means that phone alone. Either way the selection must not be empty.
void MainWindow::exchangePhone(QString id)
{
    const QStringList ids = idsOf(selectedPhones());
    if (ids.isEmpty())
        return;
    const QPointer<MainWindow> self(this);
    // The device refresh after an exchange; it restores the group entry afterwards.
    const auto refresh = [](MainWindow* w) {
        // The index is read before updateReq goes out, so it is still the user's current choice
        // whatever the update does to the combo box.
        w->savedGroupIndex = w->ui->comboBox->currentIndex();
        ScanThread::instance()->setEmitFinish();
        emit w->localServer->updateReq();
    };
    if (id.isEmpty()) {
        const QString text =
            QStringLiteral(
                "您正在对<span style=\"color:red;\">%1</span>台手机进行更换，我们将为您随机更换<br>"
                "rir，云手机内数据将自动清空，是否确定更换？<br>"
                "注意：更换操作不可逆，确定后数据将被清空无法找回")
                .arg(ids.size());
        if (!confirm(this, QStringLiteral("更换设备"), text))
            return;
        QThreadPool::globalInstance()->start([self, ids, refresh] {
            // Each phone raises exactly one of the two counters, and a failure does not end the
            // loop, so the sum equals ids.size(). With five phones and two failures the summary
            // reads 3 and 2.
            int exchanged = 0;
            int failed = 0;
            for (const QString& one : ids) {
                QString message;
                // The service's "转移成功" is not this action's success text.
                if (!cloudTransferCloudPhone(cloudApiMutex(), one, message) &&
                    message == QStringLiteral("更换成功"))
                    ++exchanged;
                else
                    ++failed;
            }
            onGuiThread(self, [exchanged, failed, refresh](MainWindow* w) {
                // One refresh covers the whole run, and it is skipped when no phone was exchanged.
                // The summary appears in both cases.
                if (exchanged > 0)
                    refresh(w);
                w->SHowMassage(QStringLiteral("更换成功%1台，失败%2台").arg(exchanged).arg(failed),
                               QStringLiteral("提示"), 3000);
            });
        });
        return;
    }
    const QString text = QStringLiteral("您正在对一台手机进行更换，我们将为您随机更换一\r\n"
                                        "台云手机，云手机内数据将自动清空，是否确定更换？\r\n"
                                        "注意：更换操作不可逆，确定后数据将被清空无法找回");
    if (!confirm(this, QStringLiteral("更换设备"), text))
        return;
    QThreadPool::globalInstance()->start([self, id, refresh] {
        QString message;
        if (cloudTransferCloudPhone(cloudApiMutex(), id, message))
            return;
        onGuiThread(self, [message, refresh](MainWindow* w) {
            // The success text alone decides on the refresh; any other message is shown without
            // one.
            if (message == QStringLiteral("更换成功"))
                refresh(w);
            w->SHowMassage(message, QStringLiteral("提示"), 3000);
        });
    });
}

// Gives the selected phones consecutive numbers from the chosen start, in the order the registry
// listed them and not by their old numbers. Starting at 7, three phones become 7, 8 and 9.
void MainWindow::fixSn()
{
    const DeviceList phones = selectedPhones();
    // Start value for the minimum search: orders 12, 7 and 30 bring it down to 7, which the dialog
    // then proposes. With nothing selected it stays 99999.
    int smallest = 99999;
    for (const QSharedPointer<Device::DevicePhone>& d : phones)
        smallest = qMin(smallest, d->getOrder());
    fixSnDialog->setSn(smallest, phones.size());
    if (fixSnDialog->exec() != QDialog::Accepted)
        return;
    // An empty start would number every phone from 0.
    if (fixSnDialog->lineEdit_start->text().trimmed().isEmpty())
        return;
    int n = fixSnDialog->getSn();
    Device::DeviceManager* registry = Device::DeviceManager::instance();
    for (const QSharedPointer<Device::DevicePhone>& d : phones) {
        d->setOrder(n);
        // The request carries name and number together, so the current name is sent along
        // unchanged with the new number.
        QString message;
        // Not waited on: the number applies whatever the service says, but a refusal is worth a line.
        if (!cloudChangeDevicesName(d->getId(), d->getName(), n, message))
            qWarning().noquote().nospace() << "修改编号失败：" << d->getId() << " " << n << " " << message;
        registry->modifyOrder(d->getId(), n);
        // Raised after a refused request as well, so the local numbers stay consecutive.
        ++n;
    }
    ui->graphicsView_list->layoutItems();
    // The list is laid out at once, the grid only after half a second in which queued calls and
    // timers have run.
    waitOnGuiThread(500);
    ui->graphicsView_table->requestLayout();
}

// Here the service comes first, the reverse of fixSn: the registry is changed only after the
// request succeeds, so a refusal leaves both number and name as they were.
void MainWindow::editOrderAndName(QString id)
{
    Device::DeviceManager* registry = Device::DeviceManager::instance();
    QSharedPointer<Device::DevicePhone> device;
    if (!registry || !registry->getDeviceById(id, device) || !device)
        return;
    OrderEdit edit(this);
    edit.setOrder(QString::number(device->getOrder()));
    edit.setName(device->getName());
    if (edit.exec() != QDialog::Accepted)
        return;
    // The field takes digits only; an empty one would renumber the phone to 0.
    if (edit.order().isEmpty())
        return;
    const int number = edit.order().toInt();
    const QString name = edit.name();
    QString message;
    if (!cloudChangeDevicesName(id, name, number, message)) {
        SHowMassage(message, QStringLiteral("提示"), 3000);
        return;
    }
    registry->modifyOrder(id, number);
    registry->modifyName(id, name);
    ui->graphicsView_list->layoutItems();
    waitOnGuiThread(500);
    ui->graphicsView_table->requestLayout();
}

// Makes no service request itself; the new name goes only to the registry's modifyName.
void MainWindow::editDeviceName(QString id)
{
    Device::DeviceManager* registry = Device::DeviceManager::instance();
    QSharedPointer<Device::DevicePhone> device;
    if (!registry || !registry->getDeviceById(id, device) || !device)
        return;
    QInputDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("修改设备名称"));
    dialog.setLabelText(QStringLiteral("请输入新名称："));
    dialog.setTextValue(device->getName());
    dialog.setOkButtonText(QStringLiteral(" 确认 "));
    dialog.setCancelButtonText(QStringLiteral(" 取消 "));
    if (dialog.exec() == QDialog::Accepted)
        registry->modifyName(id, dialog.textValue());
}

void MainWindow::fixSize()
{
    QMenu menu(this);
    const QList<QPair<QString, int>> sizes = {{QStringLiteral("小图"), 0},
                                              {QStringLiteral("中图"), 59},
                                              {QStringLiteral("大图"), 140},
                                              {QStringLiteral("超大图"), 349}};
    // The number travels as the action's data, so the choice is read back without comparing the
    // translated texts.
    for (const auto& s : sizes)
        menu.addAction(s.first)->setData(s.second);
    QPushButton* button = ui->pushButton_size;
    // The button's position is relative to its parent, hence the mapping through ui->frame. The
    // menu opens 5 pixels under the button: y 10 and height 30 give 45.
    const QPoint below(button->x(), button->y() + button->height() + 5);
    QAction* chosen = menu.exec(ui->frame->mapToGlobal(below));
    // A menu closed without a choice returns null, and the stored size stays as it is.
    if (!chosen)
        return;
    hs_min_cloud.set(chosen->data().toInt());
    QScrollBar* bar = ui->graphicsView_table->verticalScrollBar();
    if (bar->isVisible())
        bar->setValue(bar->minimum());
}

void MainWindow::uploadFilesSlot()
{
    // While the web view is showing, the click is used up by goToUrl and no file dialog opens.
    if (webView && webView->isVisible()) {
        goToUrl(QString());
        return;
    }
    uploadFiles(QString(), this);
}

namespace {

// Qt's own dialog: its labels cannot be set on a platform dialog.
QStringList chooseFiles(QWidget* parent, const QString& startDir, QString* chosenDir)
{
    QFileDialog dialog(parent, QString(), QString(), QString());
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // A notice opens it while the main window may be hidden: cancelling it
    // then must not count as closing the client's last window.
    dialog.setAttribute(Qt::WA_QuitOnClose, false);
    dialog.setDirectory(startDir);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.setStyleSheet(QStringLiteral("QPushButton { min-height: 25px; }"));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("  打开  "));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("  取消  "));
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("  文件位置  "));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("  文件名  "));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("  文件类型  "));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    if (chosenDir)
        *chosenDir = dialog.directory().absolutePath();
    return dialog.selectedFiles();
}

// Calling show() on a window that is already visible does not bring it forward, so that case
// raises and activates it.
void showTransfer(UploadDevs* dialog)
{
    if (dialog->isVisible()) {
        dialog->raise();
        dialog->activateWindow();
    } else {
        dialog->show();
    }
}

} // namespace

void MainWindow::uploadFiles(QString id, QWidget* parent)
{
    QSettings settings(QString::fromLatin1(cloudSettingsFileName), QSettings::IniFormat);
    const QString lastPath = settings.value(QStringLiteral("lastPath")).toString();
    QString chosenDir;
    const QStringList files =
        chooseFiles(parent, lastPath.isEmpty() ? QDir::currentPath() : lastPath, &chosenDir);
    if (files.isEmpty())
        return;
    // Reached only when files were chosen, so cancelling keeps the remembered folder. sync()
    // writes it out now instead of at some later point.
    settings.setValue(QStringLiteral("lastPath"), chosenDir);
    settings.sync();
    // The marker is checked before setType, which would otherwise receive "sp" as the id.
    if (id == QLatin1String("sp")) {
        uploadDialog->onlyUpload(files);
        return;
    }
    uploadDialog->setType(0, files, id);
    showTransfer(uploadDialog);
}

// Hands over the files just as uploadFiles does, but starts in the current directory and neither
// reads nor changes lastPath.
void MainWindow::installAPK(QString id)
{
    const QStringList files = chooseFiles(this, QDir::currentPath(), nullptr);
    if (files.isEmpty())
        return;
    uploadDialog->setType(0, files, id);
    showTransfer(uploadDialog);
}

void MainWindow::feilManage() {}

void MainWindow::fixP() {}

// Undoes the two flags that checkVisibleRows sets; they are set and cleared as a pair. The 50 s
// timer of the newest check batch calls it.
void MainWindow::selectAllFinish()
{
    ScanThread::instance()->setIsAllStarting(false);
    if (Device::DeviceManager* registry = Device::DeviceManager::instance())
        registry->setIsAllStarting(false);
}

void MainWindow::checkVisibleRows()
{
    Device::DeviceManager* registry = Device::DeviceManager::instance();
    if (!registry)
        return;
    // Rows belong to this thread: the task gets what it needs of them now.
    const bool checked = ui->checkBox->isChecked();
    // The int is the phone's position in the full list, hidden rows counted, and it later decides
    // where the task pauses. QPointer is used so that the task does not own a row: the last shared
    // reference could otherwise be dropped on a pool thread and destroy the widget there.
    QList<QPair<int, QPointer<PListItem>>> rows;
    const DeviceList all = registry->getDeviceList(FilterAll);
    for (int i = 0; i < all.size(); ++i) {
        const QSharedPointer<PListItem> row = all[i]->getListItem();
        if (row && row->isVisible())
            rows.append({i, QPointer<PListItem>(row.data())});
    }
    int generation = 0;
    {
        // The pool tasks read and raise this counter too, so it is touched only under the mutex. A
        // new number makes a batch that is still running stop.
        QMutexLocker lock(&batch->batchMutex);
        generation = ++batch->batchGeneration;
    }
    // Kept apart from batchGeneration because uncheckSelectedRows raises that one without starting
    // a timer. If the timer compared against batchGeneration, a cancel would leave the flags set.
    newestCheckBatch = generation;
    // The flags go up before the task starts, so they are already set when the first row gets
    // checked.
    ScanThread::instance()->setIsAllStarting(true);
    registry->setIsAllStarting(true);

    // The task shares ownership of the counter, so its mutex stays valid even if the window is
    // destroyed while the batch runs.
    const std::shared_ptr<BatchCounter> counter = batch;
    const QPointer<MainWindow> self(this);
    QThreadPool::globalInstance()->start([counter, self, rows, checked, generation] {
        for (const auto& entry : rows) {
            setRowChecked(entry.second, checked);
            // Spreads the starts out: after the rows at positions 29, 58, 87 and so on the task
            // sleeps 3 s, so 100 visible rows take about 9 s. A hidden row is not in the list and
            // causes no pause. Unchecking runs straight through.
            if (checked && entry.first > 0 && entry.first % 29 == 0)
                QThread::msleep(3000);
            // Tested after the pause, so a batch replaced during the 3 s stops as soon as it
            // wakes. The lock is taken only now, which keeps the GUI thread from waiting on a
            // sleeping task.
            QMutexLocker lock(&counter->batchMutex);
            if (counter->batchGeneration != generation)
                break;
        }
        // Also reached after a break, so a stopped batch still starts its timer. It is posted
        // behind the row calls, so the 50 s begin once those have been delivered.
        onGuiThread(self, [generation](MainWindow* w) {
            // With the window as context, the timer is dropped if the window goes first. If batch
            // 5 follows batch 4, the timer of batch 4 finds 5 in newestCheckBatch and leaves the
            // flags alone.
            QTimer::singleShot(50000, w, [w, generation] {
                // A newer batch keeps the flags set for its own 50 s.
                if (w->newestCheckBatch == generation)
                    w->selectAllFinish();
            });
        });
    });
}

// Changes the selection, not the check state, and does it directly on the GUI thread without a
// batch or pauses. Hidden rows keep their selection.
void MainWindow::selectVisibleRows()
{
    Device::DeviceManager* registry = Device::DeviceManager::instance();
    if (!registry)
        return;
    const bool selected = ui->checkBox_all->isChecked();
    const bool castOnly = cBox_AllType.get() == 1;
    for (const QSharedPointer<Device::DevicePhone>& d : registry->getDeviceList(FilterAll)) {
        const QSharedPointer<PListItem> row = d->getListItem();
        if (!row || !row->isVisible())
            continue;
        // In this mode rows of unchecked phones are left as they are, both when selecting and when
        // clearing.
        if (castOnly && !d->isChecked())
            continue;
        row->pSetSelected(selected);
    }
}

void MainWindow::uncheckSelectedRows()
{
    Device::DeviceManager* registry = Device::DeviceManager::instance();
    if (!registry)
        return;
    // The rows are gathered here because widgets may only be read on the GUI thread; the task
    // receives guarded pointers.
    QList<QPointer<PListItem>> rows;
    for (const QSharedPointer<Device::DevicePhone>& d : registry->getDeviceList(FilterAll)) {
        const QSharedPointer<PListItem> row = d->getListItem();
        if (row && row->isVisible() && row->isPSelected())
            rows.append(QPointer<PListItem>(row.data()));
    }
    const std::shared_ptr<BatchCounter> counter = batch;
    QThreadPool::globalInstance()->start([counter, rows] {
        {
            // Raised before the unchecks are posted, so a running check batch ends instead of
            // working through its remaining rows. The all-starting flags are not touched; the
            // batch's own timer clears them.
            QMutexLocker lock(&counter->batchMutex);
            ++counter->batchGeneration;
        }
        for (const QPointer<PListItem>& row : rows)
            setRowChecked(row, false);
    });
}

// Acts on the selected phones at once, without the pauses of checkVisibleRows and without stopping
// a batch that is running.
void MainWindow::startScr(bool isStart)
{
    for (const QSharedPointer<Device::DevicePhone>& d : selectedPhones())
        if (const QSharedPointer<PListItem> row = d->getListItem())
            row->pSetChecked(isStart);
}

void MainWindow::startScrByName()
{
    // exec() runs an event loop in which the box can be deleted, for instance along with its
    // parent window. The guarded pointer turns null then, and the test after exec() catches it.
    QPointer<MyMessageBox> box = new MyMessageBox(this);
    box->setTitle(QStringLiteral("启动指定手机"), 10);
    box->setContent(QStringLiteral("手机名称："));
    box->setIconType(3);
    box->setButtonType(1);
    const int result = box->exec();
    if (!box)
        return;
    // The text is copied out before the box is released. Only the typed name is trimmed; it must
    // then equal the phone's name exactly, case included.
    const QString name = box->inputText.trimmed();
    box->deleteLater();
    if (result != 0 || name.isEmpty())
        return;
    Device::DeviceManager* registry = Device::DeviceManager::instance();
    if (!registry)
        return;
    // Searches all phones, hidden and unselected ones included, and ends at the first match, so of
    // several phones with the same name only the first in the list is started.
    for (const QSharedPointer<Device::DevicePhone>& d : registry->getDeviceList(FilterAll)) {
        if (d->getName() != name)
            continue;
        if (const QSharedPointer<PListItem> row = d->getListItem())
            row->pSetChecked(true);
        SHowMassage(QStringLiteral("启动手机成功!"), QStringLiteral("提示"), 3000);
        return;
    }
    SHowMassage(QStringLiteral("没有找到手机!"), QStringLiteral("提示"), 3000);
}
