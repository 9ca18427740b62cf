// The tool buttons, the layout switch, the size computation and presets, the
// side panels' placement and the previous/next phone move.
#include "control/window/ControlWindowDialog.h"

#include "control/panels/AppList.h"
#include "control/panels/GPSFrom.h"
#include "control/panels/MoreButtons.h"
#include "control/panels/ShortMsg.h"
#include "control/view/ControlWindowQOpenGL.h"
#include "control/window/MyButton.h"
#include "control/window/Ui_ControlWindow.h"
#include "device/DevicePhone.h"
#include "device/registry/DeviceManager.h"
#include "foundation/Options.h"
#include "foundation/widgets/MyMessageBox.h"
#include "foundation/widgets/TitleBar.h"
#include "foundation/widgets/WindowPlacement.h"
#include "phoneview/tile/Phone.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDesktopWidget>
#include <QFrame>
#include <QGuiApplication>
#include <QLayout>
#include <QMenu>
#include <QScreen>
#include <QThread>
#include <QThreadPool>
#include <QWindow>

#include <algorithm>

namespace {
void setButton(MyButton* button, const QString& title, const QString& icon, const QString& title2 = QString())
{
    button->setTitle(title, title2);
    button->setIcon(QPixmap(QStringLiteral(":/resource/btn/") + icon));
}
} // namespace

void ControlWindowDialog::initUI()
{
    gpsFrom = new GPSFrom(this);
    gpsFrom->hide();
    moreButtons = new MoreButtons(this);
    moreButtons->hide();
    // Its bottom stays level with btn_tTop when its layout changes its height.
    moreButtons->installEventFilter(this);
    // The tool column re-lays itself out later than the window's own events (btn_wifi shown or hidden).
    ui->btn_tTop->installEventFilter(this);
    connect(moreButtons, &MoreButtons::sigLast, this, [this] { switchPhone(false); });
    connect(moreButtons, &MoreButtons::sigNext, this, [this] { switchPhone(true); });

    setButton(ui->btn_form, QStringLiteral("窗口"), QStringLiteral("btn_fix.png"));
    connect(ui->btn_form, &MyButton::clicked, this, &ControlWindowDialog::showSizeMenu);
    setButton(ui->btn_vol2, QStringLiteral("音-"), QStringLiteral("btn_vol2.png"));
    ui->btn_vol2->hide();
    connect(ui->btn_vol2, &MyButton::clicked, this, [this] { volume(114); });
    connect(moreButtons, &MoreButtons::sigVolDown, this, [this] { volume(114); });
    setButton(ui->btn_vol1, QStringLiteral("音+"), QStringLiteral("btn_vol1.png"));
    ui->btn_vol1->hide();
    connect(ui->btn_vol1, &MyButton::clicked, this, [this] { volume(115); });
    connect(moreButtons, &MoreButtons::sigVolUp, this, [this] { volume(115); });
    setButton(ui->btn_key, QStringLiteral("输入"), QStringLiteral("btn_key.png"));
    connect(ui->btn_key, &MyButton::clicked, this, &ControlWindowDialog::toggleInput);
    setButton(ui->btn_apk, QStringLiteral("APK"), QStringLiteral("btn_apk.png"));
    setButton(ui->btn_gps, QStringLiteral("GPS"), QStringLiteral("btn_gps.png"));
    connect(ui->btn_gps, &MyButton::clicked, this, &ControlWindowDialog::gps);
    setButton(ui->btn_file, QStringLiteral("恢复"), QStringLiteral("btn_file.png"), QStringLiteral("出厂"));
    connect(ui->btn_file, &MyButton::clicked, this, &ControlWindowDialog::file);
    setButton(ui->btn_app, QStringLiteral("应用"), QStringLiteral("btn_app.png"));
    connect(ui->btn_app, &MyButton::clicked, this, &ControlWindowDialog::toggleAppList);
    setButton(ui->btn_tTop, QStringLiteral("更多"), QStringLiteral("btn_more.png"));
    connect(ui->btn_tTop, &MyButton::clicked, this, [this] {
        // Checked follows the panel: a checked button whose panel is not shown shows it.
        ui->btn_tTop->setChecked(!(ui->btn_tTop->isChecked() && moreButtons->isVisible()));
        ui->btn_tTop->update();
    });
    connect(ui->btn_tTop, &MyButton::CheckedChanged, this, [this](bool) { placeMoreButtons(); });
    setButton(ui->btn_upload, QStringLiteral("上传"), QStringLiteral("btn_upload.png"));
    connect(ui->btn_upload, &MyButton::clicked, this, &ControlWindowDialog::upload);
    setButton(ui->btn_clockwise, QStringLiteral("旋转"), QStringLiteral("btn_clockwise.png"));
    ui->btn_clockwise->setTooltip1(QStringLiteral("左键正转，右键反转"));
    connect(ui->btn_clockwise, &MyButton::LeftClicked, this, [this] { rotate(90); });
    connect(ui->btn_clockwise, &MyButton::RightClicked, this, [this] { rotate(270); });
    setButton(ui->btn_trans, QStringLiteral("新机"), QStringLiteral("btn_newphone.png"));
    ui->btn_trans->show();
    connect(ui->btn_trans, &MyButton::clicked, this, &ControlWindowDialog::trans);
    setButton(ui->btn_jpg, QStringLiteral("截图"), QStringLiteral("btn_jpg.png"));
    connect(ui->btn_jpg, &MyButton::clicked, this, &ControlWindowDialog::jpg);
    setButton(ui->btn_reboot, QStringLiteral("重启"), QStringLiteral("btn_reboot.png"));
    connect(ui->btn_reboot, &MyButton::clicked, this, &ControlWindowDialog::reboot);
    setButton(ui->btn_paste, QStringLiteral("粘贴"), QStringLiteral("btn_paste.png"));
    connect(ui->btn_paste, &MyButton::clicked, this, &ControlWindowDialog::paste);
    setButton(ui->btn_send, QStringLiteral("发送"), QStringLiteral("btn_send.png"));
    ui->btn_send->setIconVisible(true);
    connect(ui->btn_send, &MyButton::clicked, this, &ControlWindowDialog::sendInputText);
    setButton(ui->btn_shortMsg, QStringLiteral("话术"), QStringLiteral("btn_shortmsg.png"));
    ui->btn_shortMsg->setIconVisible(false);
    connect(ui->btn_shortMsg, &MyButton::clicked, this, [this] {
        if (shortMsg->isVisible()) {
            shortMsg->hide();
            return;
        }
        followStayOnTop(shortMsg);
        placeSidePanels(shortMsg);
        shortMsg->show();
    });
    connect(moreButtons, &MoreButtons::sigShake, this, &ControlWindowDialog::shake);
}

// Applies the orientation at once to the flag and the buttons, but fits the window later through
// resize1Sig. Callers that turn the picture set rotation first, because resize1Slot() passes it to
// the view.
void ControlWindowDialog::setHorizen(bool h)
{
    // The input strip is not kept open in the horizontal layout, so it is closed here and btn_key
    // gets its opening caption back.
    if (inputVisible && h) {
        inputVisible = false;
        ui->frame_input->hide();
        refreshDefaultSize();
        ui->btn_key->setTitle(QStringLiteral("输入"), QString());
    }
    // Compared before horizontal is overwritten; after the assignment the two would be equal and
    // the signal would never go out.
    if (h != horizontal && cb_trans.get())
        emit horizonChangedSig(h);
    horizontal = h;
    // When horizontal, task, home and return keep only their icon, while the other btn_ buttons
    // keep only their title. btn_send and btn_shortMsg are skipped and keep the look initUI() gave
    // them. Renaming a button in the form can move it to another group.
    for (MyButton* button : findChildren<MyButton*>()) {
        const QString name = button->objectName();
        if (name.contains(QLatin1String("btn_shortMsg")) || name.contains(QLatin1String("btn_send")))
            continue;
        if (name.contains(QLatin1String("btn_task")) || name.contains(QLatin1String("btn_home")) ||
            name.contains(QLatin1String("btn_return")))
            button->setTitleVisible(!h);
        else if (name.contains(QLatin1String("btn_")))
            button->setIconVisible(!h);
    }
    // The frame has to settle at its new size before the window is fitted to it.
    QPointer<ControlWindowDialog> window(this);
    // Copied here so that the pool thread does not read a member of a window that may change or be
    // destroyed during the wait.
    const QString id = controlId;
    QThreadPool::globalInstance()->start([window, id] {
        QThread::msleep(200);
        // Posted to qApp rather than to the window, which may be gone by then. The QPointer is
        // tested on the GUI thread, where the window is destroyed, so it cannot vanish between the
        // test and the emit.
        QMetaObject::invokeMethod(qApp, [window] {
            if (window)
                emit window->resize1Sig();
        });
        // Runs on the pool thread, whether or not the window still exists, and does not wait for
        // the resize posted above.
        if (Device::DeviceManager* registry = Device::DeviceManager::instance())
            if (std::shared_ptr<Phone> phone = registry->getPhone(id))
                emit phone->refreshScreenReq();
    });
}

void ControlWindowDialog::setHorizenCloud(bool h)
{
    setHorizen(h);
}

// Turns only when the current rotation does not match the wanted layout. It pairs 0 with 90 and
// 180 with 270: 180 becomes 270, and 270 becomes (270 + 270) % 360 = 180, so switching there and
// back restores the first angle.
void ControlWindowDialog::trans2Horizon(bool h)
{
    if ((rotation % 180 != 0) == h)
        return;
    rotation = rotation % 180 == 0 ? (rotation + 90) % 360 : (rotation + 270) % 360;
    setHorizen(rotation % 180 != 0);
}

void ControlWindowDialog::rotate(int step)
{
    rotation = (rotation + step) % 360;
    setHorizen(rotation % 180 != 0);
}

void ControlWindowDialog::setInputVisible(bool visible)
{
    // Set before refreshDefaultSize(), which adds the strip's height only while this flag is true.
    inputVisible = visible;
    ui->frame_input->setVisible(visible);
    refreshDefaultSize();
}

void ControlWindowDialog::toggleInput()
{
    if (ui->frame_input->isVisible()) {
        inputVisible = false;
        ui->frame_input->hide();
        refreshDefaultSize();
        ui->btn_key->setTitle(QStringLiteral("输入"), QString());
    } else {
        inputVisible = true;
        ui->frame_input->show();
        refreshDefaultSize();
        ui->btn_key->setTitle(QStringLiteral("取消"), QString());
    }
}

void ControlWindowDialog::toggleAppList()
{
    if (appList->isVisible()) {
        appList->hide();
        return;
    }
    const int h = height();
    shortMsg->setH(h / 2);
    appList->setH(h / 2);
    appList->refresh(controlId, false);
    followStayOnTop(appList);
    placeSidePanels(appList);
    appList->show();
}

void ControlWindowDialog::updateShortMsgPosition()
{
    placeSidePanels();
}

void ControlWindowDialog::updateShortMsgHeight()
{
    shortMsg->setH(height() / 2);
    appList->setH(height() / 2);
}

void ControlWindowDialog::placeMoreButtons()
{
    if (!moreButtons)
        return;
    if (!ui->btn_tTop->isChecked()) {
        moreButtons->hide();
        return;
    }
    followStayOnTop(moreButtons);
    placeSidePanels(moreButtons);
    moreButtons->show();
}

void ControlWindowDialog::placeGuestPanel(QWidget* panel)
{
    if (!panel)
        return;
    // The paste window serves one control window at a time: the last that asked.
    panel->setProperty(guestOwnerProperty, QVariant::fromValue<QObject*>(this));
    guests.removeAll(nullptr);
    if (!guests.contains(panel))
        guests << panel;
    if (panel->isWindow() && !panel->parentWidget()) {
        panel->winId();
        if (QWindow* handle = panel->windowHandle())
            handle->setTransientParent(window()->windowHandle());
    }
    placeSidePanels(panel);
}

void ControlWindowDialog::followStayOnTop(QWidget* panel)
{
    // A panel of a stay-on-top window must stay on top too, or it sinks
    // below the window it belongs to. Flags change only while it is hidden.
    if (!panel->isVisible())
        WindowPlacement::standAbove(panel, this);
}

void ControlWindowDialog::placeSidePanels(QWidget* opening)
{
    if (!moreButtons)
        return;
    // Global coordinates, docked or floating: the panels are windows of their own.
    const QRect g = WindowPlacement::globalRect(this);
    QList<QWidget*> panels;
    QList<WindowPlacement::Panel> requests;
    const auto add = [&](QWidget* panel, int top) {
        if (panel != opening && !panel->isVisible())
            return;
        panels << panel;
        requests << WindowPlacement::Panel{panel->size(), top};
    };
    add(appList, g.top());
    add(shortMsg, g.top() + height() / 2);
    if (ui->btn_tTop->isChecked())
        add(moreButtons,
            ui->btn_tTop->mapToGlobal(QPoint(0, 0)).y() - moreButtons->height() + ui->btn_tTop->height());
    guests.removeAll(nullptr);
    for (const QPointer<QWidget>& guest : qAsConst(guests))
        if (guest->property(guestOwnerProperty).value<QObject*>() == this)
            add(guest, g.top() + height() / 2 - guest->height() / 2);
    if (panels.isEmpty())
        return;
    const QList<QRect> places = WindowPlacement::beside(g, requests, WindowPlacement::screenAreaFor(g));
    for (int k = 0; k < panels.size(); ++k)
        panels.at(k)->move(places.at(k).topLeft());
}

bool ControlWindowDialog::eventFilter(QObject* watched, QEvent* e)
{
    const bool panelResized = watched == moreButtons && e->type() == QEvent::Resize;
    const bool buttonMoved = watched == ui->btn_tTop && e->type() == QEvent::Move;
    // placeMoreButtons() ends in show(), so without the visibility test a layout change could pop
    // up a hidden panel. Placing the panel causes a move, not a resize, so the filter does not
    // trigger itself.
    if ((panelResized || buttonMoved) && moreButtons->isVisible())
        placeMoreButtons();
    return QDialog::eventFilter(watched, e);
}

void ControlWindowDialog::resizeSlot(int)
{
    refreshDefaultSize();
}

// The view is turned only after the window has its new size. setHorizen() reaches this slot
// through its delayed resize1Sig.
void ControlWindowDialog::resize1Slot()
{
    refreshDefaultSize();
    ui->widget->setClockwise(rotation);
}

void ControlWindowDialog::updateSizeSlot()
{
    QThread::msleep(200);
    emit resize1Sig();
}

// Exchanges the view's sides while keeping the space around it. With 60 pixels of extra width and
// 40 of height, a 420 x 780 window has a 360 x 740 view, and the result is 800 x 400.
void ControlWindowDialog::initSize()
{
    const int cw = width() - ui->widget->width();
    const int ch = height() - ui->widget->height();
    swappedSize = QSize(constructSize.height() - ch + cw, constructSize.width() + ch - cw);
}

void ControlWindowDialog::refreshDefaultSize()
{
    const QRect s = QGuiApplication::primaryScreen()->geometry();
    const int t = ui->CTitleBar->height();
    const int i = inputVisible ? ui->frame_input->height() : 0;
    const int c = ui->frame->width();
    const int p = hs_main_cloud.get();
    int base = horizontal ? baseLength : int(baseLength * 0.85);
    base = std::max(base, 650);
    const QSize frameSize = ui->widget->getFrameSize();
    const int w = frameSize.width();
    const int h = frameSize.height();
    if (w * h == 0)
        return;
    const int shortSide = h <= w ? h : w;
    const int longSide = h <= w ? w : h;
    const int wb = base * shortSide / longSide;
    const int avail = s.height() - t - border - i;
    int vw;
    int vh;
    if (horizontal) {
        const double a = double(s.width() - c - border) / base;
        const double b = double(avail) / wb;
        const double f = std::max(0.0, std::min(a, b) - 1);
        vw = int((p * f / 150 + 1) * base);
        vh = vw * shortSide / longSide;
    } else {
        const double f = std::max(0.0, double(avail) / base - 1);
        vh = int((p * f / 100 + 1) * base);
        vw = vh * shortSide / longSide;
    }
    const int windowWidth = vw + border + c;
    const int windowHeight = vh + border + t + i;
    setMinimumSize(windowWidth, windowHeight);
    // The input strip lies below the tool column and gives it no room: the
    // column's own height decides whether the extra button fits.
    ui->btn_wifi->setVisible(horizontal || windowHeight - i > 743);
    resize(windowWidth, windowHeight);
    // Whole inside the screen it is on; docked, the main window holds it.
    if (isWindow())
        WindowPlacement::keepOnScreen(this);
    // A rotation or a new size moves the panels' anchor even when the window stays put.
    placeSidePanels();
    emit SizeChanged(size());
}

// exec() returns null when the menu is dismissed, which matches no entry and leaves the option
// unchanged. A new value reaches resizeSlot() through the option's valueChanged signal, in every
// window connected to it.
void ControlWindowDialog::showSizeMenu()
{
    QMenu menu(this);
    QAction* big = menu.addAction(QStringLiteral("大屏"));
    QAction* middle = menu.addAction(QStringLiteral("中屏"));
    QAction* small = menu.addAction(QStringLiteral("小屏"));
    QAction* chosen = menu.exec(QCursor::pos());
    if (chosen == big)
        hs_main_cloud.set(60);
    else if (chosen == middle)
        hs_main_cloud.set(30);
    else if (chosen == small)
        hs_main_cloud.set(0);
}

void ControlWindowDialog::switchPhone(bool next)
{
    Device::DeviceManager* registry = Device::DeviceManager::instance();
    if (!registry)
        return;
    const QList<QSharedPointer<Device::DevicePhone>> list = registry->switchOrder();
    const QString current = ui->widget->controlPhoneId();
    int found = -1;
    for (int k = 0; k < list.size(); ++k)
        if (list.at(k)->getId() == current) {
            found = k;
            break;
        }
    if (found < 0)
        return;
    const int target = next ? found + 1 : found - 1;
    if (target < 0 || target >= list.size()) {
        if (isVisible())
            MyMessageBox::showMessage(this, QStringLiteral("提示"),
                                      next ? QStringLiteral("已经是最后一台！")
                                           : QStringLiteral("已经是第一台！"),
                                      1, 0, true, 3000);
        return;
    }
    const QString newId = list.at(target)->getId();
    if (!multi)
        ui->widget->releaseControlPhone();
    if (std::shared_ptr<Phone> phone = list.at(target)->getPhone())
        if (phone->isInControl())
            phone->closeControl();
    emit ControlIDChanged(current, newId);
}
