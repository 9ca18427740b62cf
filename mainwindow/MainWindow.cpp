/*
 * Builds the main window and joins it to the process-wide device machinery. The constructor makes
 * the widgets, runs the login, opens a local HTTP server and makes the remaining dialogs;
 * initFunctions() then connects everything and starts the poll last. A rejected login skips
 * initFunctions() and ends the process near the end of the constructor. Device news travels by
 * signals from ScanThread and MakeDevPhone to DeviceManager, whose counts come back to the window.
 * The event handlers carry the floating window along, cover the grid on the first show and tell
 * the tiles about minimising.
 */
#include "mainwindow/MainWindow.h"

#include "cloud/HttpServer.h"
#include "cloud/Login.h"
#include "cloud/WSNotice.h"
#include "cloud/WebViewSetup.h"
#include "cloud/transfer/UploadDevs.h"
#include "control/clipboard/ClipMonitor.h"
#include "control/clipboard/Clips.h"
#include "control/window/ControlWindowDialog.h"
#include "device/poll/MakeDevPhone.h"
#include "device/poll/ScanThread.h"
#include "device/registry/DeviceManager.h"
#include "foundation/Options.h"
#include "foundation/ProcessEnd.h"
#include "foundation/SessionGlobals.h"
#include "foundation/SharedConstants.h"
#include "foundation/settings/Setting.h"
#include "foundation/widgets/PComboBox.h"
#include "mainwindow/MainWindowForm.h"
#include "mainwindow/dialogs/FixDpi.h"
#include "mainwindow/dialogs/FixSn.h"
#include "mainwindow/dialogs/OnlinContact.h"
#include "mainwindow/widgets/CoverWidget.h"
#include "mainwindow/widgets/CoverWidget2.h"
#include "mainwindow/widgets/FloatNumWidget.h"
#include "mainwindow/widgets/FloatingWindow.h"
#include "mainwindow/widgets/StatNums.h"
#include "phoneview/grid/FpsDeal.h"
#include "phoneview/grid/PhonePanel.h"
#include "phoneview/list/PListView.h"
#include "phoneview/tile/Phone.h"

#include <QApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMoveEvent>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>
#include <QWebEngineView>

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    uploadDialog = new UploadDevs(nullptr);
    fixSnDialog = new FixSn;
    fixDpiDialog = new FixDpi;
    statNums = new StatNums;
    groupSelectBox = new PComboBox(this);
    initUI();
    // setParent() leaves a widget hidden, so the show() below is needed even if it was visible
    // before.
    statNums->setParent(this);
    statNums->move(190, 12);
    statNums->show();

    clips = new Clips;
    clips->hide();

    // Bound to the loopback address, the socket hears only programs on this machine.
    commandSocket = new QUdpSocket(this);
    // One receiver only: a second socket on the port would take datagrams meant for this one.
    commandSocket->bind(QHostAddress::LocalHost, appCommandPort, QAbstractSocket::DontShareAddress);
    connect(commandSocket, &QUdpSocket::readyRead, this, &MainWindow::readPendingDatagrams);
    connect(ui->pushButton_local, &QPushButton::clicked, this, &MainWindow::showOther);

    const QIcon logo(QStringLiteral(":/resource/ico/logo.png"));
    setWindowIcon(logo);
    QApplication::setWindowIcon(logo);

    login = new Login(this);
    login->refreshSoftwareInfo();
    checkUpdate();

    // A rejection is only noted here. The rest of the window is still built, and the flag is
    // looked at twice below: to skip initFunctions() and to end the process.
    bool loginRejected = false;
    // With a valid token no dialog appears and the window is kept hidden; otherwise exec() holds
    // the constructor here until the dialog is closed.
    if (login->isTokenValid()) {
        login->LoginFromToken();
        setVisible(false);
    } else {
        endSiblingBeforeLogin();
        if (login->exec() != QDialog::Accepted)
            loginRejected = true;
        else if (!oppositeExeName.get().isEmpty())
            QTimer::singleShot(100, this, &MainWindow::startOther);
    }

    localServer = std::make_shared<HttpServer>(this);
    // A port that cannot be opened is only logged; the window carries on without the server.
    if (!localServer->listen(9623))
        qDebug().noquote().nospace() << "Failed to start server" << '\n';

    setWindowTitle(windowTitleText());

    cover = new CoverWidget(this);
    cover->hide();
    contactDialog = new OnlinContact(this);
    contactDialog->hide();
    pageDialog = new OnlinContact(this);
    pageDialog->hide();
    cover2 = new CoverWidget2(this);
    cover2->hide();

    webView = new QWebEngineView(this);
    webView->hide();
    setUpWebView(webView);
    connect(webView, &QWebEngineView::urlChanged, this, &MainWindow::onUrlChanged);
    ui->label_cover->hide();

    settingDialog = new Setting(this);
    // settingDialog is the connection's context object, so the connection goes with it when the
    // destructor deletes the dialog ahead of the button.
    connect(ui->pushButton_globalSet, &QPushButton::clicked, settingDialog, [this] {
        // In front of a control window that stays on top.
        if (!settingDialog->isVisible())
            settingDialog->setWindowFlag(Qt::WindowStaysOnTopHint, cb_ControlTop.get());
        // Must follow the flag change, because setWindowFlag() hides the widget. A dialog that is
        // already visible keeps its flags and stays up.
        settingDialog->show();
    });

    // Shown once off screen so that its form is laid out before the first phone.
    controlDialog = new ControlWindowDialog(this, false);
    controlDialog->move(-1000, -1000);
    controlDialog->show();
    controlDialog->setMinimumSize(352, 698);
    controlDialog->resize(352, 698);
    controlDialog->hide();
    controlDialog->moveToCenter();

    numBadge = new FloatNumWidget(this);
    numBadge->fitSize();
    numBadge->show();
    numBadge->move(500, 300);
    floatingWindow = new FloatingWindow(this);
    floatingWindow->move(200, 200);

    qInfo().noquote().nospace() << "界面初始化完成！" << '\n';
    // A rejected login starts nothing: no registry, thread or listener, so no
    // request goes out with an empty token before the process ends.
    if (!loginRejected)
        initFunctions();
    qInfo().noquote().nospace() << "功能初始化完成！" << '\n';
    // The grid is handed the control window's render, so controlDialog has to exist by this point.
    ui->graphicsView_table->mainRender = controlDialog->getControlRender();
    updateDevNums(0, 0, 0);
    refreshContact();
    refreshCloudPhoneNum(true, 0, 0, 0);

    if (showMax.get())
        showMaximized();
    // The window is hidden first because msleep() blocks the GUI thread, and a visible window
    // would stand frozen for those two seconds.
    if (loginRejected) {
        hide();
        QThread::msleep(2000);
        endProcess(0);
    }
    mainFloatChanged(rb_main_float.get());
}

MainWindow::~MainWindow()
{
    closeOther();
    // The explicit deletes fix the order: the dialogs go while the form still exists, and `ui`
    // goes after them.
    delete uploadDialog;
    uploadDialog = nullptr;
    delete settingDialog;
    settingDialog = nullptr;
    delete login;
    login = nullptr;
    delete ui;
    ui = nullptr;
    // Wherever it was lent, it goes with the main window.
    delete pageDialog.data();
    // Hidden before the sleep, which blocks this thread for a second.
    hide();
    QThread::sleep(1);
    endProcess(0);
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    updateLayout();
    QMainWindow::resizeEvent(event);
}

void MainWindow::moveEvent(QMoveEvent* event)
{
    // The floating window is carried along only while both windows are visible; it is made late in
    // the constructor, so the pointer is tested first.
    if (!floatingWindow || !isVisible() || !floatingWindow->isVisible()) {
        QMainWindow::moveEvent(event);
        return;
    }
    // The gap is measured from the old position, because pos() already gives the new one. If the
    // main window goes from (100, 100) to (150, 100) with the floating window at (300, 200), the
    // gap is (200, 100) and the target (350, 200).
    const QPoint offset = floatingWindow->pos() - event->oldPos();
    QMainWindow::moveEvent(event);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QPoint target = pos() + offset;
    // Keeps the whole floating window on the primary screen: on one 1920 wide starting at 0, a
    // window 60 wide gets an x from 0 to 1859.
    target.setX(
        qMin(qMax(target.x(), screen.left()), screen.left() + screen.width() - 1 - floatingWindow->width()));
    target.setY(
        qMin(qMax(target.y(), screen.top()), screen.top() + screen.height() - 1 - floatingWindow->height()));
    floatingWindow->move(target);
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Show events come again after each hide; the cover and the layout below belong to the first
    // one only.
    if (shownOnce)
        return;
    shownOnce = true;
    displayCover(true);
    // A window first shown after its rows came (a token start) must not hide them under the cover.
    ui->graphicsView_list->layoutItems();
}

void MainWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange) {
        const bool minimized = windowState().testFlag(Qt::WindowMinimized);
        // Maximising and restoring raise the same event, so the tiles are told only when the
        // minimised bit really changes.
        if (minimized != tilesMinimized) {
            tilesMinimized = minimized;
            for (const std::shared_ptr<Phone>& phone : ui->graphicsView_table->phones())
                phone->setWindowMinimized(minimized);
        }
    }
    QMainWindow::changeEvent(event);
}

void MainWindow::initFunctions()
{
    using Device::DeviceManager;
    // The registry, the device thread and the poll are process-wide: only the first window joins them.
    static bool joined = false;
    // A later window still loads its groups and calls start() on WSNotice, but returns before the
    // threads and connections, so no signal is connected twice to the shared objects.
    const bool first = !joined;
    joined = true;
    scanPending = true;
    loadGroups();
    // The registry has to be created before instance() is used below, and it is tied to the first
    // window's list and grid.
    if (first)
        DeviceManager::createInstance(ui->graphicsView_list, ui->graphicsView_table);
    WSNotice::instance()->start();
    if (!first)
        return;
    DeviceManager* registry = DeviceManager::instance();

    // Only paces the clipboard check; the history itself lives on this thread.
    ClipMonitor::instance()->start(QThread::InheritPriority);

    // The device thread: every device lives there; it runs for the life of the process.
    deviceThread = new QThread;
    deviceThread->setObjectName(QStringLiteral("device"));
    MakeDevPhone* maker = MakeDevPhone::instance();
    // Moved before the thread starts. From then on, slots of the maker that are reached through
    // queued or automatic connections run on the device thread.
    maker->moveToThread(deviceThread);
    deviceThread->start(QThread::InheritPriority);

    ScanThread* poll = ScanThread::instance();
    // No row is laid out before the first scan has finished.
    ui->graphicsView_list->setLayoutEnabled(false);
    connectCounts();
    // The default connection type is decided at each emit: a signal sent from the device thread is
    // queued to the thread the registry lives in.
    connect(maker, &MakeDevPhone::findANewDeviceShared, registry, &DeviceManager::findANewDeviceShared);
    // The poll's connections are queued explicitly, so the slots run in the receiver's own event
    // loop whichever thread emits. News queued to the same thread is handled in the order it was
    // sent.
    connect(poll, &ScanThread::updateDeviceInfo, registry, &DeviceManager::updateDeviceInfo,
            Qt::QueuedConnection);
    connect(poll, &ScanThread::updateDeviceStatus, registry, &DeviceManager::updateDeviceStatus,
            Qt::QueuedConnection);
    connect(poll, &ScanThread::updateDeviceExpirationTime, registry,
            &DeviceManager::updateDeviceExpirationTime, Qt::QueuedConnection);
    connect(poll, &ScanThread::findNewDevice, registry, &DeviceManager::findNewDevice, Qt::QueuedConnection);
    connect(poll, &ScanThread::findOldDevice, registry, &DeviceManager::findOldDevice, Qt::QueuedConnection);
    connect(poll, &ScanThread::findANewDevice, registry, &DeviceManager::findANewDevice,
            Qt::QueuedConnection);
    connect(poll, &ScanThread::refreshCloudPhoneNumSig, this, &MainWindow::refreshCloudPhoneNum,
            Qt::QueuedConnection);
    // Queued behind the list's new devices: the registry holds them by now.
    connect(
        poll, &ScanThread::deviceListAnswered, this,
        [this](int count) {
            // A negative listedDevices means that no list has been answered yet. Only the first
            // answer refreshes the group counts here; later changes arrive through
            // groupNumChanged. An answer of 0 brings the cover back each time.
            const bool first = listedDevices < 0;
            listedDevices = count;
            if (first)
                refreshGroupCounts();
            if (count == 0)
                displayCover(true);
        },
        Qt::QueuedConnection);
    connect(registry, &DeviceManager::updateDevNums, this, &MainWindow::updateDevNums);
    connect(registry, &DeviceManager::groupNumChanged, this, &MainWindow::refreshGroupCounts,
            Qt::QueuedConnection);

    PhonePanel* panel = ui->graphicsView_table;
    connectSync();
    connectViews();
    initGroupMode();
    connectGridOptions();
    connectControlWindow();
    connectBatchSignals();
    connectPerPhoneWindows();
    connectToolBar();
    connect(&hs_min_cloud, &IntOption::valueChanged, panel, &PhonePanel::setTileScale);
    // valueChanged reports only later changes, so the present value is applied by hand, here and
    // for the FpsDeal option below.
    panel->setTileScale(hs_min_cloud.get());
    FpsDeal::instance()->min_p_changed(cBox_min_p_cloud.get());
    connect(&cBox_min_p_cloud, &IntOption::valueChanged, FpsDeal::instance(), &FpsDeal::min_p_changed);
    connect(panel, &PhonePanel::ViewItemsCountChanged, FpsDeal::instance(), &FpsDeal::ViewItemsChanged);

    // Comes last so that the first scan's signals find all the receivers above connected.
    poll->startOnce();
}

// The account's own name wins, and an empty one gives the built-in title. The constructor calls
// this after the login step, not before it.
QString MainWindow::windowTitleText() const
{
    const QString name = userInfo.get().PCCloudName;
    return name.isEmpty() ? QStringLiteral("Kiv云手机") : name;
}
