// The device counts of the main window, the scan's end, the refresh of the
// devices and the main window's notices.
#include "mainwindow/MainWindow.h"

#include "cloud/HttpServer.h"
#include "cloud/Login.h"
#include "cloud/WSNotice.h"
#include "control/clipboard/Clips.h"
#include "device/DevicePhone.h"
#include "device/poll/ScanThread.h"
#include "device/registry/DeviceManager.h"
#include "foundation/AfterHandler.h"
#include "foundation/SessionGlobals.h"
#include "foundation/widgets/MyMessageBox.h"
#include "mainwindow/MainWindowForm.h"
#include "mainwindow/widgets/FloatNumWidget.h"
#include "mainwindow/widgets/StatNums.h"
#include "phoneview/grid/PhonePanel.h"
#include "phoneview/list/PGraphicsView.h"
#include "phoneview/list/PListItem.h"
#include "phoneview/list/PListView.h"
#include "phoneview/tile/Phone.h"

#include <QColor>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QWebEngineView>

namespace {

// The last counts shown; -1 so that the first report always passes.
int lastOnline = -1;
int lastMaintenance = -1;
int lastExpiring = -1;

// The colour arrives as a CSS value such as "#a0a0a4", and x is printed as it is, so 5 gives a
// bold grey 5.
QString numberSpan(int x, const QString& gray)
{
    return "<span style='font-size:" + QStringLiteral("14") + "px; font-weight:bold; color:" + gray + ";'>" +
           QString::number(x) + "</span>";
}

} // namespace

void MainWindow::connectCounts()
{
    using Device::DeviceManager;
    DeviceManager* registry = DeviceManager::instance();
    ScanThread* poll = ScanThread::instance();
    connect(poll, &ScanThread::showMsg, this, &MainWindow::SHowMassage);
    // The poll's finish comes from a timer of the poll object on this thread.
    connect(poll, &ScanThread::finshedScan, this, &MainWindow::onScanFinished, Qt::DirectConnection);
    connect(registry, &DeviceManager::itemUpdateReq, this, &MainWindow::itemUpdateReq);
    connect(localServer.get(), &HttpServer::updateReq, this, &MainWindow::refreshDevices,
            Qt::QueuedConnection);
    connect(WSNotice::instance(), &WSNotice::updateSig, this, &MainWindow::refreshDevices,
            Qt::QueuedConnection);
    connect(ui->btn_wifi, &QPushButton::clicked, this, &MainWindow::refreshDevices);
    connect(ui->graphicsView_table, &PhonePanel::MouseMoveSig, this, &MainWindow::MouseMoveSlot,
            Qt::QueuedConnection);
    connect(ui->graphicsView_list, &PListView::displayCorver, this, &MainWindow::displayCover);
    connect(ui->graphicsView_table, &PhonePanel::displayCorver, this, [this](bool empty) {
        gridEmpty = empty;
        updateBadge();
    });
    connect(ui->graphicsView_list, &PGraphicsView::clearSelectedSig, this, &MainWindow::NotSelectAll);
    connect(ui->graphicsView_table, &PhonePanel::clearSelectedSig, this, &MainWindow::NotSelectAll);
}

void MainWindow::onScanFinished()
{
    // A scan can also finish without a refresh having asked for it; then the groups stay as loaded
    // and are just counted again.
    if (scanPending)
        loadGroups();
    // Must be lowered before the count, because refreshGroupCounts returns at once while it is
    // set.
    scanPending = false;
    refreshGroupCounts();
    // -10 means that nothing is remembered. -1 would not do, as it is a real combo box index for
    // no choice. The restore has to follow loadGroups, which empties the box and so loses the
    // choice.
    if (savedGroupIndex != -10) {
        ui->comboBox->setCurrentIndex(savedGroupIndex);
        savedGroupIndex = -10;
    }
    ui->graphicsView_list->setLayoutEnabled(true);
}

QString MainWindow::devNumsText(int total, int online, int selected)
{
    const QString gray = QColor(Qt::gray).name();
    const auto entry = [&gray](const QColor& mark, const QString& label, int count) {
        return "<span style='color:" + mark.name() + ";'>&#9679;</span><span style='color:" + gray + label +
               numberSpan(count, gray);
    };
    const QString gap = QStringLiteral("&nbsp;&nbsp;&nbsp;");
    return QStringLiteral(
               "<div style='text-align:center;'><span style='font-family:微软雅黑; font-size:13px;'>") +
           entry(QColor(Qt::darkYellow), QStringLiteral(";'>选中：</span>"), selected) + gap +
           entry(QColor(Qt::green), QStringLiteral(";'>已投屏：</span>"), online) + gap +
           entry(QColor(Qt::blue), QStringLiteral(";'>总设备：</span>"), total) +
           QStringLiteral("</span></div>");
}

void MainWindow::updateDevNums(int total, int online, int selected)
{
    devTotal = total;
    devOnline = online;
    devSelected = selected;
    const QString text = devNumsText(total, online, selected);
    ui->label_sta->setText(text);
    if (numBadge) {
        numBadge->setNumber(selected);
        updateBadge();
    }
    // The paste window's list is rebuilt from the registry; posted back to this thread.
    QPointer<Clips> paste = clips;
    QThreadPool::globalInstance()->start([paste] {
        if (paste)
            QMetaObject::invokeMethod(paste.data(), "UpdateSelectPhoneList", Qt::QueuedConnection);
    });
}

void MainWindow::updateBadge()
{
    if (!numBadge)
        return;
    // The badge counts tiles: not over a service page, nor over a grid that shows none.
    const bool gridShown = !(webView && !webView->isHidden()) && !gridEmpty;
    numBadge->setVisible(numBadge->number > 1 && gridShown);
}

// Moves the number badge beside the mouse, 15 to the right and 10 below, and keeps it inside the
// grid. With a grid 800 wide and a badge 60 wide, p.x() = 780 gives 795, whose right edge 855 is
// too far, so x becomes 740.
void MainWindow::MouseMoveSlot(QPoint p)
{
    if (!isVisible() || !numBadge)
        return;
    const PhonePanel* grid = ui->graphicsView_table;
    QPoint target(p.x() + 15, p.y() + 10);
    if (target.y() + numBadge->height() > grid->height())
        target.setY(grid->height() - numBadge->height());
    if (target.x() + numBadge->width() > grid->width())
        target.setX(grid->width() - numBadge->width());
    // The badge is the window's child; the grid sits somewhere inside it.
    const QPoint origin = grid->parentWidget() ? grid->mapTo(this, QPoint(0, 0)) : grid->pos();
    // The target is in the grid's coordinates while move() expects the window's, hence the added
    // origin.
    numBadge->move(target + origin);
}

// Stores the three counts, then compares them with the last ones shown, so an unchanged report
// costs neither a redraw of the numbers nor a new layout of the list.
void MainWindow::refreshCloudPhoneNum(bool init, int online, int expair, int dateout)
{
    Q_UNUSED(init)
    cloudOnline = online;
    cloudMaintenance = expair;
    cloudExpiring = dateout;
    if (online == lastOnline && expair == lastMaintenance && dateout == lastExpiring)
        return;
    lastOnline = online;
    lastMaintenance = expair;
    lastExpiring = dateout;
    if (statNums)
        statNums->setNums(online, expair, dateout);
    ui->graphicsView_list->layoutItems();
}

void MainWindow::itemUpdateReq(QString deviceId)
{
    Device::DeviceManager* registry = Device::DeviceManager::instance();
    if (!registry)
        return;
    // The shared pointer keeps the tile alive during the update; a phone without a tile gives null
    // and is skipped.
    const std::shared_ptr<Phone> tile = registry->getPhone(deviceId);
    if (tile)
        tile->update();
}

void MainWindow::refreshDevices()
{
    ui->graphicsView_list->setStatus(0);
    ui->graphicsView_table->setStatus(0);
    if (scanPending)
        return;
    scanPending = true;
    savedGroupIndex = ui->comboBox->currentIndex();
    // The requests run on the global pool so that a slow or hung service never
    // holds the window; their results are applied here, in order: the groups,
    // their keys, then the scan (again off this thread), whose finish reloads
    // the group box.
    QPointer<MainWindow> window(this);
    QThreadPool::globalInstance()->start([window] {
        const Login::GroupReplies replies = Login::fetchGroupReplies();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [window, replies] {
                if (!window)
                    return;
                if (window->login)
                    window->login->applyGroupReplies(replies);
                ScanThread::instance()->setEmitFinish();
                QThreadPool::globalInstance()->start([] { ScanThread::instance()->scanCloudDevice(); });
            },
            Qt::QueuedConnection);
    });
}

void MainWindow::NotSelectAll()
{
    Device::DeviceManager* registry = Device::DeviceManager::instance();
    if (!registry)
        return;
    for (const QSharedPointer<Device::DevicePhone>& device : registry->getDeviceList(FilterAll)) {
        const QSharedPointer<PListItem> row = device->getListItem();
        if (row && row->isVisible())
            row->pSetSelected(false);
    }
}

void MainWindow::SHowMassage(QString msg, QString title, int timeout)
{
    // A call from another thread posts itself to the window's thread and returns without waiting
    // for the box. The call goes by name, so this method must stay a slot or invokable with
    // exactly these argument types.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, "SHowMassage", Qt::QueuedConnection, Q_ARG(QString, msg),
                                  Q_ARG(QString, title), Q_ARG(int, timeout));
        return;
    }
    // Title and text change places here: this method takes the message first, showMessage the
    // title.
    MyMessageBox::showMessage(this, title, msg, 0, 0, true, timeout);
}

void MainWindow::notice()
{
    QTimer::singleShot(1000, this, [this] {
        if (!isVisible()) {
            notice();
            return;
        }
        // The modal box runs after the timer's delivery, not inside it.
        runAfterHandler(this, [this] {
            const UserInfo info = userInfo.get();
            MyMessageBox::showCenteredMessage(this, info.Title, info.Content, 0, 0, true);
        });
    });
}
