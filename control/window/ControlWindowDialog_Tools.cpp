// The tool actions: input to the key targets, and the device operations on
// the controlled phone alone.
#include "control/window/ControlWindowDialog.h"

#include "cloud/DeviceActions.h"
#include "control/panels/GPSFrom.h"
#include "control/view/ControlWindowQOpenGL.h"
#include "control/window/MyTextEdit.h"
#include "control/window/NewPhoneDlg.h"
#include "control/window/Ui_ControlWindow.h"
#include "device/DevicePhone.h"
#include "device/registry/DeviceManager.h"
#include "foundation/CloudApi.h"
#include "foundation/Options.h"
#include "foundation/widgets/MyMessageBox.h"
#include "phoneview/tile/Phone.h"

#include <QApplication>
#include <QTextDocument>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <functional>

namespace {
std::atomic<bool> screenshotNoticeShown{false};

// The tile of each target that is still registered, in target order.
std::vector<std::shared_ptr<Phone>> tilesOf(const QList<QSharedPointer<Device::DevicePhone>>& targets)
{
    std::vector<std::shared_ptr<Phone>> tiles;
    Device::DeviceManager* registry = Device::DeviceManager::instance();
    if (!registry)
        return tiles;
    for (const QSharedPointer<Device::DevicePhone>& target : targets) {
        QSharedPointer<Device::DevicePhone> device;
        if (!registry->getDeviceById(target->getId(), device))
            continue;
        if (std::shared_ptr<Phone> phone = device->getPhone())
            tiles.push_back(std::move(phone));
    }
    return tiles;
}

// A service's text as the label shows it: never as markup.
QString plainText(const QString& text)
{
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text) : text;
}

// Runs a pool job's report on the GUI thread, only while the window lives.
void toWindow(const QPointer<ControlWindowDialog>& window, std::function<void(ControlWindowDialog*)> report)
{
    QMetaObject::invokeMethod(qApp, [window, report] {
        if (window)
            report(window.data());
    });
}
} // namespace

bool ControlWindowDialog::screenshotNoticeWasShown()
{
    return screenshotNoticeShown;
}

QList<QSharedPointer<Device::DevicePhone>> ControlWindowDialog::targetDevices(int flag)
{
    Device::DeviceManager* registry = Device::DeviceManager::instance();
    if (!registry || (flag != 0 && flag != 1))
        return {};
    return registry->inputTargets(ui->widget->controlPhoneId(),
                                  flag == 0 ? Device::InputKind::Pointer : Device::InputKind::Keys);
}

void ControlWindowDialog::home()
{
    for (const std::shared_ptr<Phone>& phone : tilesOf(targetDevices(1)))
        phone->msg_Home();
}

void ControlWindowDialog::task()
{
    for (const std::shared_ptr<Phone>& phone : tilesOf(targetDevices(1)))
        phone->msg_Task();
}

void ControlWindowDialog::back()
{
    for (const std::shared_ptr<Phone>& phone : tilesOf(targetDevices(1)))
        phone->msg_Return();
}

void ControlWindowDialog::volume(int keyCode)
{
    const QList<QSharedPointer<Device::DevicePhone>> targets = targetDevices(1);
    for (const std::shared_ptr<Phone>& phone : tilesOf(targets))
        phone->msg_key(768, keyCode, 0, 0, 0);
    QThread::msleep(100);
    for (const std::shared_ptr<Phone>& phone : tilesOf(targets))
        phone->msg_key(769, keyCode, 0, 0, 0);
}

void ControlWindowDialog::shake()
{
    for (const std::shared_ptr<Phone>& phone : tilesOf(targetDevices(1)))
        phone->msg_Shake();
}

void ControlWindowDialog::gps()
{
    // Beside the window with its open panels, and above it when it stays on top.
    followStayOnTop(gpsFrom);
    placeGuestPanel(gpsFrom);
    if (gpsFrom->openGPS(ui->widget->controlPhoneId()) != 1)
        return;
    const float lng = float(gpsFrom->getLng());
    const float lat = float(gpsFrom->getLat());
    for (const std::shared_ptr<Phone>& phone : tilesOf(targetDevices(1)))
        phone->control_pos(lng, lat);
}

void ControlWindowDialog::paste1(QString text)
{
    if (!isVisible() || text.isEmpty())
        return;
    for (const std::shared_ptr<Phone>& phone : tilesOf(targetDevices(1)))
        phone->msg_paste(text);
}

void ControlWindowDialog::sendInputText()
{
    const QString text = ui->textEdit->toPlainText();
    QTextCursor cursor = ui->textEdit->textCursor();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    if (cb_directOp.get() || !isVisible() || text.isEmpty())
        return;
    for (const std::shared_ptr<Phone>& phone : tilesOf(targetDevices(1)))
        phone->msg_paste(text);
}

void ControlWindowDialog::upload()
{
    emit uploadFile(ui->widget->controlPhoneId(), this);
}

void ControlWindowDialog::showFailure(QString message)
{
    MyMessageBox::showMessage(this, QStringLiteral("提示"), plainText(message), 0, 0, true, 999999);
}

void ControlWindowDialog::startDeviceRequest(const QStringList& ids,
                                             bool (*request)(std::mutex*, const QStringList&, QString&))
{
    QPointer<ControlWindowDialog> window(this);
    QThreadPool::globalInstance()->start([window, ids, request] {
        QString message;
        if (request(cloudApiMutex(), ids, message))
            return;
        toWindow(window, [message](ControlWindowDialog* w) { w->showFailure(message); });
    });
}

void ControlWindowDialog::deviceOperation(const QString& title, const QString& text,
                                          bool (*request)(std::mutex*, const QStringList&, QString&))
{
    const QString id = ui->widget->controlPhoneId();
    // Without a phone under control there is nothing to act on.
    if (id.isEmpty())
        return;
    if (MyMessageBox::showMessage(this, title, text, 0, 1, true, 9999999) != 0)
        return;
    startDeviceRequest(QStringList{id}, request);
}

void ControlWindowDialog::reboot()
{
    deviceOperation(QStringLiteral("重启手机"), QStringLiteral("您正在进行重启，是否重启手机"),
                    &cloudDeviceRestart);
}

void ControlWindowDialog::file()
{
    deviceOperation(
        QStringLiteral("恢复出厂设置"),
        QStringLiteral("您正在进行恢复出厂设置，是否恢复出厂？\r\n此操作会导致手机内容清空，恢复时间2-3分钟"),
        &cloudDeviceRest);
}

void ControlWindowDialog::trans()
{
    const QString id = ui->widget->controlPhoneId();
    if (id.isEmpty())
        return;
    const int result =
        NewPhoneDlg::ask(this, QStringLiteral("一键新机"),
                         QStringLiteral("您正在进行一键新机\r\n是否确定随机更换云手机品牌型号？\r\n"
                                        "更换期间云手机需要重启并无法操作，时间2-3分钟"));
    if (result == 2)
        startDeviceRequest(QStringList{id}, &cloudDeviceNew);
    else if (result == 3)
        emit newPhoneSig(id);
}

void ControlWindowDialog::jpg()
{
    if (!screenshotNoticeShown.exchange(true))
        MyMessageBox::showMessage(
            this, QStringLiteral("提示"),
            QStringLiteral("截图文件会同时存放到手机和电脑。\r\n手机存放位置在SD卡下\r\n"
                           "电脑存放位置在全局设置的文件夹下"),
            0, 0, true, 3000);
    if (!ui->widget->screenshot()) {
        showMsg(QStringLiteral("截图失败"));
        return;
    }
    const QStringList ids{ui->widget->controlPhoneId()};
    QPointer<ControlWindowDialog> window(this);
    QThreadPool::globalInstance()->start([window, ids] { pollScreenshotTask(window, ids); });
}

void ControlWindowDialog::pollScreenshotTask(QPointer<ControlWindowDialog> window, QStringList ids)
{
    const auto report = [&window](const QString& text) {
        toWindow(window, [text](ControlWindowDialog* w) { w->showMsg(plainText(text)); });
    };
    QString taskId;
    if (!cloudDeviceScreenshot(cloudApiMutex(), ids, taskId)) {
        report(taskId);
        return;
    }
    for (int k = 0; k < 15; ++k) {
        QString message;
        const int status = cloudScreenshotTaskQuery(cloudApiMutex(), QStringList{taskId}, message);
        if (status == 7) {
            report(QStringLiteral("截图成功"));
            return;
        }
        // A query that failed is no success with a code.
        if (status == -1) {
            report(QStringLiteral("截图失败"));
            return;
        }
        if (status != 6) {
            report(QStringLiteral("截图成功[%1]").arg(status));
            return;
        }
        QThread::msleep(200);
    }
    report(QStringLiteral("截图超时 "));
}

void ControlWindowDialog::AppOpsSlot(int index, QString pkg)
{
    if (!isVisible())
        return;
    QStringList ids;
    Device::DeviceManager* registry = Device::DeviceManager::instance();
    for (const QSharedPointer<Device::DevicePhone>& target : targetDevices(1)) {
        QSharedPointer<Device::DevicePhone> device;
        if (registry && registry->getDeviceById(target->getId(), device))
            ids.append(device->getId());
    }
    if (index == 3 &&
        MyMessageBox::showMessage(
            this, QStringLiteral("提示"),
            QStringLiteral("您正在对%1台设备进行卸载应用操作，此操作不可逆转，请谨慎操作").arg(ids.size()), 2,
            1, true, -1) != 0)
        return;
    QString message;
    if (!cloudAppOps(cloudApiMutex(), ids, QString::number(index), pkg, message))
        MyMessageBox::showMessage(this, QStringLiteral("操作失败!"), plainText(message), 1, 0, true, -1);
}

QString ControlWindowDialog::powerKeyCommand() const
{
    return QStringLiteral("input keyevent 26");
}

QString ControlWindowDialog::wakeUpCommand() const
{
    return QStringLiteral("input keyevent 224");
}
