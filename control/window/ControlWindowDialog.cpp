// Construction, the phone header and the window's own events.
#include "control/window/ControlWindowDialog.h"

#include "cloud/WSNotice.h"
#include "control/panels/AppList.h"
#include "control/panels/GPSFrom.h"
#include "control/panels/MoreButtons.h"
#include "control/panels/ShortMsg.h"
#include "control/view/ControlWindowQOpenGL.h"
#include "control/window/MyButton.h"
#include "control/window/MyCheckBox.h"
#include "control/window/MyTextEdit.h"
#include "control/window/Ui_ControlWindow.h"
#include "device/DevicePhone.h"
#include "device/registry/DeviceManager.h"
#include "foundation/Options.h"
#include "foundation/SharedConstants.h"
#include "foundation/widgets/MyMessageBox.h"
#include "foundation/widgets/TitleBar.h"
#include "foundation/widgets/WindowPlacement.h"
#include "phoneview/tile/Phone.h"

#include <QApplication>
#include <QDateTime>
#include <QDebug>
#include <QDesktopWidget>
#include <QFrame>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMoveEvent>

// shortMsg and appList are created first because moveEvent() and resizeEvent() use them without a
// null check. moreButtons and gpsFrom follow in initUI(), and placeMoreButtons() tolerates the
// gap. The view's signals are connected only after every panel exists.
ControlWindowDialog::ControlWindowDialog(QWidget* parent, bool multiWindow)
    : QDialog(parent), ui(new Ui_ControlWindow), multi(multiWindow)
{
    ui->setupUi(this);
    ui->widget->setMulti(multi);

    shortMsg = new ShortMsg(this);
    shortMsg->hide();
    appList = new AppList(this);
    appList->hide();

    ui->CTitleBar->window = this;
    ui->CTitleBar->initControlBtn(titleIconMin, titleIconMax, titleIconRestore, titleIconClose,
                                  [this] { titleCloseAction(); });

    Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint;
    // The option is read while the window is still hidden. setWindowFlags() hides a visible
    // window, so changing the flags later would need another show().
    if (cb_ControlTop.get())
        flags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);

    // refreshDefaultSize() reads inputVisible, not the strip's own visibility, so the flag has to
    // be settled before the size is computed.
    inputVisible = false;
    ui->frame_input->hide();
    refreshDefaultSize();

    setWindowTitle(QStringLiteral("主控"));
    ui->CTitleBar->mode = 1;
    ui->CTitleBar->titleFont.setPixelSize(12);
    ui->CTitleBar->titleFont.setWeight(75);
    ui->CTitleBar->title = QStringLiteral("控制窗口");

    if (!multi) {
        ui->check_same->setTitle(QStringLiteral("同步"));
        connect(ui->check_same, &MyCheckBox::CheckStateChanged, this,
                &ControlWindowDialog::CheckStateChanged);
    } else {
        ui->check_same->hide();
    }

    ui->btn_home->setTitle(QStringLiteral("主页"), QString());
    ui->btn_home->setIcon(QPixmap(QStringLiteral(":/resource/btn/btn_home.png")));
    connect(ui->btn_home, &MyButton::clicked, this, &ControlWindowDialog::home);
    ui->btn_task->setTitle(QStringLiteral("任务"), QString());
    ui->btn_task->setIcon(QPixmap(QStringLiteral(":/resource/btn/btn_task.png")));
    connect(ui->btn_task, &MyButton::clicked, this, &ControlWindowDialog::task);
    ui->btn_return->setTitle(QStringLiteral("返回"), QString());
    ui->btn_return->setIcon(QPixmap(QStringLiteral(":/resource/btn/btn_return.png")));
    connect(ui->btn_return, &MyButton::clicked, this, &ControlWindowDialog::back);
    ui->btn_wifi->setTitle(QStringLiteral("0"), QString());
    ui->btn_wifi->setIcon(QPixmap(QStringLiteral(":/resource/btn/btn_wifi.png")));
    // The button only displays the delay that playInfo() writes into its title, so it takes no
    // clicks.
    ui->btn_wifi->setEnabled(false);
    initUI();

    // initSize() derives the swapped size from this one, so it is recorded before the next call
    // can resize the window again.
    constructSize = size();
    refreshDefaultSize();

    connect(&hs_main_cloud, &IntOption::valueChanged, this, &ControlWindowDialog::resizeSlot);
    connect(this, &ControlWindowDialog::resize1Sig, this, &ControlWindowDialog::resize1Slot);
    ControlWindowQOpenGL* view = ui->widget;
    connect(view, &ControlWindowQOpenGL::sizeHorizenChanged, this, &ControlWindowDialog::setHorizenCloud);
    connect(view, &ControlWindowQOpenGL::returnSig, this, &ControlWindowDialog::back);
    connect(view, &ControlWindowQOpenGL::onPlayInfo, this, &ControlWindowDialog::playInfo);
    connect(view, &ControlWindowQOpenGL::hasControlPhoneSig, this, &ControlWindowDialog::hasControlPhoneSig);
    connect(view, &ControlWindowQOpenGL::inputTxt, this, &ControlWindowDialog::paste1);
    connect(
        view, &ControlWindowQOpenGL::closeControlSig, view, [this] { close(); }, Qt::DirectConnection);
    // A direct connection runs the lambda inside the emit, so controlId and the header are already
    // up to date when control returns to the view. The lambda touches widgets, which Qt permits
    // only on the GUI thread.
    connect(
        view, &ControlWindowQOpenGL::controlPhoneChanged, view, [this] { refreshPhoneInfo(); },
        Qt::DirectConnection);
    connect(
        view, &ControlWindowQOpenGL::fpsUpdate, view,
        [this](int fps) {
            ui->CTitleBar->fps = QString::number(fps);
            ui->CTitleBar->update();
        },
        Qt::DirectConnection);
    connect(shortMsg, &ShortMsg::ShortMsgChanged, this, &ControlWindowDialog::ShortMsgChanged);
    connect(appList, &AppList::AppOpsSig, this, &ControlWindowDialog::AppOpsSlot);
    connect(ui->textEdit, &MyTextEdit::inputFinish, this, &ControlWindowDialog::sendInputText);
    // Queued, so a pool job may emit showMsgReq and the box still opens on the GUI thread.
    // showMsg() therefore tests visibility when the call arrives, not when it was emitted.
    connect(this, &ControlWindowDialog::showMsgReq, this, &ControlWindowDialog::showMsg,
            Qt::QueuedConnection);
    // gpsFrom is created in initUI(), so this connection cannot move above that call. Without a
    // WSNotice instance the panel is simply not connected.
    if (WSNotice* notice = WSNotice::instance())
        connect(notice, &WSNotice::gpsChangedSig, gpsFrom, &GPSFrom::gpsChanged);
}

ControlWindowDialog::~ControlWindowDialog()
{
    // Only the form object is deleted by hand; the panels were built with this window as parent
    // and go with it.
    delete ui;
}

ControlRender* ControlWindowDialog::getControlRender()
{
    return ui->widget;
}

QString ControlWindowDialog::controlPhoneId()
{
    return ui->widget->controlPhoneId();
}

void ControlWindowDialog::moveToCenter()
{
    QRect placed(QPoint(0, 0), size());
    placed.moveCenter(QApplication::desktop()->geometry().center());
    move(placed.topLeft());
    // Over two screens the desktop's centre is on their border: the window goes whole onto one.
    WindowPlacement::keepOnScreen(this);
}

// The main window is hidden and kept for the next phone, so it only stops control. A per-phone
// window first drops its device to level 0, then closes, and closeEvent() stops control there.
void ControlWindowDialog::titleCloseAction()
{
    if (!multi) {
        hide();
        ui->widget->stopControl();
        return;
    }
    QSharedPointer<Device::DevicePhone> device;
    Device::DeviceManager* registry = Device::DeviceManager::instance();
    if (registry && registry->getDeviceById(controlId, device))
        device->setFpsLevel(0);
    close();
}

// The expiry is in seconds but the clock in milliseconds, hence the division. With 100000 seconds
// left, days = 1, hours = 13600 / 3600 = 3 and minutes = 2800 / 60 = 46; leftover seconds are
// dropped.
QString ControlWindowDialog::remainingTimeText(qint64 expireTime, qint64 nowMs)
{
    const qint64 l = expireTime - nowMs / 1000;
    const qint64 days = l / 86400;
    const qint64 hours = (l - days * 86400) / 3600;
    const qint64 minutes = (l - (l / 3600) * 3600) / 60;
    return QStringLiteral("%1天%2时%3分").arg(days).arg(hours).arg(minutes);
}

QString ControlWindowDialog::qualityText(int index)
{
    static const QStringList names{QStringLiteral("低"), QStringLiteral("中"), QStringLiteral("高"),
                                   QStringLiteral("超高")};
    // The settings offer 0..2; anything outside the table shows nothing.
    return index >= 0 && index < names.size() ? names.at(index) : QString();
}

void ControlWindowDialog::refreshPhoneInfo()
{
    controlId = ui->widget->controlPhoneId();
    QSharedPointer<Device::DevicePhone> device;
    Device::DeviceManager* registry = Device::DeviceManager::instance();
    if (registry && registry->getDeviceById(controlId, device)) {
        TitleBar* bar = ui->CTitleBar;
        bar->indexText = QString::number(device->getOrder());
        bar->remainingTime = remainingTimeText(device->getExpireTime(), QDateTime::currentMSecsSinceEpoch());
        bar->resolution = qualityText(cBox_main_p_cloud.get());
        bar->fps = QStringLiteral("0");
        bar->update();
        bar->title = QStringLiteral("%2[%1]").arg(device->getName(), device->getGroup());
        bar->update();
        bar->copyText = device->getId();
        setWindowTitle(device->getName());
        bar->update();
        if (std::shared_ptr<Phone> phone = device->getPhone())
            rotation = phone->clockwise();
        show();
        raise();
        activateWindow();
        // Docked, activating gives the main window the focus, not the view:
        // typing must reach the phone without a click on its picture.
        ui->widget->setFocus(Qt::OtherFocusReason);
        emit FocuinSig();
    }
    if (appList->isVisible())
        appList->refresh(controlId, false);
}

// Text that is not a JSON object yields an empty object, so malformed input, a missing delayTime
// or a non-numeric one all show 0. Empty input leaves the last value standing.
void ControlWindowDialog::playInfo(QString info)
{
    if (info.isEmpty())
        return;
    const QJsonObject object = QJsonDocument::fromJson(info.toUtf8()).object();
    ui->btn_wifi->setTitle(QString::number(object.value(QStringLiteral("delayTime")).toInt(0)), QString());
}

void ControlWindowDialog::showMsg(QString msg)
{
    if (!isVisible())
        return;
    MyMessageBox::showMessage(this, QStringLiteral("提示"), msg, 1, 0, true, 3000);
}

bool ControlWindowDialog::hasControlPhone()
{
    return ui->widget->hasControlPhone();
}

void ControlWindowDialog::disableMove(bool disable)
{
    ui->CTitleBar->moveDisabled = disable;
}

void ControlWindowDialog::setLevel(int level)
{
    QSharedPointer<Device::DevicePhone> device;
    Device::DeviceManager* registry = Device::DeviceManager::instance();
    if (!registry || !registry->getDeviceById(controlId, device) || !device)
        return;
    // Queued on the device's thread behind the device's own control-quality
    // step for a phone just given to this window; called directly, the level
    // would reach the tile first and that step would overwrite it.
    QMetaObject::invokeMethod(
        device.data(), [device, level] { device->setFpsLevel(level); }, Qt::QueuedConnection);
}

int ControlWindowDialog::getOrder()
{
    return order;
}

void ControlWindowDialog::setOrder(int value)
{
    order = value;
}

bool ControlWindowDialog::isMulit()
{
    return multi;
}

void ControlWindowDialog::startApp(QString) {}

// The window only reports which phone is meant; the pasting is left to whoever receives the
// signal.
void ControlWindowDialog::paste()
{
    emit PasteSig(controlId);
}

void ControlWindowDialog::ShortMsgChanged(QString text)
{
    ui->textEdit->setText(text);
}

bool ControlWindowDialog::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate)
        emit FocuinSig();
    return QWidget::event(e);
}

// The panels sit at screen positions computed from this window's geometry, so each move has to
// place them again.
void ControlWindowDialog::moveEvent(QMoveEvent* e)
{
    QDialog::moveEvent(e);
    updateShortMsgPosition();
    placeMoreButtons();
    emit PosMove();
}

void ControlWindowDialog::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    ui->check_same->move(width() - 190, 4);
    updateShortMsgPosition();
    updateShortMsgHeight();
    placeMoreButtons();
}

// hideEvent() hides the moreButtons panel but leaves btn_tTop checked, so this call brings the
// panel back when the window returns. The other panels stay closed until they are opened again.
void ControlWindowDialog::showEvent(QShowEvent* e)
{
    placeMoreButtons();
    QDialog::showEvent(e);
}

void ControlWindowDialog::hideEvent(QHideEvent* e)
{
    for (QWidget* panel : {static_cast<QWidget*>(shortMsg), static_cast<QWidget*>(moreButtons),
                           static_cast<QWidget*>(appList)})
        if (panel->isVisible())
            panel->hide();
    QDialog::hideEvent(e);
    // Minimizing also hides the window but does not end the session, so closeSig is held back for
    // it.
    if (!isMinimized())
        emit closeSig(controlId);
}

// Closing a visible dialog also hides it, so hideEvent() runs inside QDialog::closeEvent() and
// emits closeSig as well. Receivers can get the signal twice for one close.
void ControlWindowDialog::closeEvent(QCloseEvent* e)
{
    for (QWidget* panel : {static_cast<QWidget*>(shortMsg), static_cast<QWidget*>(moreButtons),
                           static_cast<QWidget*>(appList)})
        if (panel->isVisible())
            panel->hide();
    qDebug() << "closeEvent";
    ui->widget->stopControl();
    QDialog::closeEvent(e);
    emit closeSig(controlId);
}
