#include "mainwindow/MainWindow.h"

#include "cloud/HttpServer.h"
#include "cloud/Login.h"
#include "cloud/WSNotice.h"
#include "cloud/WebViewSetup.h"
#include "control/clipboard/ClipMonitor.h"
#include "control/clipboard/Clips.h"
#include "control/window/ControlWindowDialog.h"
#include "device/poll/MakeDevPhone.h"
#include "device/poll/ScanThread.h"
#include "device/registry/DeviceManager.h"
#include "foundation/Options.h"
#include "foundation/ProcessEnd.h"
#include "foundation/SessionGlobals.h"
#include "mainwindow/MainWindowForm.h"
#include "phoneview/grid/FpsDeal.h"
#include "phoneview/grid/PhonePanel.h"

#include <QApplication>
#include <QDebug>
#include <QIcon>
#include <QThread>
#include <QUdpSocket>
#include <QWebEngineView>

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    initUI();

    clips = new Clips;
    clips->hide();

    commandSocket = new QUdpSocket(this);
    // One receiver only: a second socket on the port would take datagrams meant for this one.
    commandSocket->bind(QHostAddress::LocalHost, appCommandPort, QAbstractSocket::DontShareAddress);
    connect(commandSocket, &QUdpSocket::readyRead, this, &MainWindow::readPendingDatagrams);

    const QIcon logo(QStringLiteral(":/resource/ico/logo.png"));
    setWindowIcon(logo);
    QApplication::setWindowIcon(logo);

    login = new Login(this);
    login->refreshSoftwareInfo();

    bool loginRejected = false;
    if (login->isTokenValid()) {
        login->LoginFromToken();
        setVisible(false);
    } else if (login->exec() != QDialog::Accepted) {
        loginRejected = true;
    }

    localServer = std::make_shared<HttpServer>(this);
    if (!localServer->listen(9623))
        qDebug().noquote().nospace() << "Failed to start server" << '\n';

    setWindowTitle(windowTitleText());

    webView = new QWebEngineView(this);
    webView->hide();
    setUpWebView(webView);

    // Shown once off screen so that its form is laid out before the first phone.
    controlDialog = new ControlWindowDialog(this, false);
    controlDialog->move(-1000, -1000);
    controlDialog->show();
    controlDialog->setMinimumSize(352, 698);
    controlDialog->resize(352, 698);
    controlDialog->hide();
    controlDialog->moveToCenter();

    qInfo().noquote().nospace() << "界面初始化完成！" << '\n';
    if (!loginRejected)
        initFunctions();
    qInfo().noquote().nospace() << "功能初始化完成！" << '\n';
    ui->phonePanel->mainRender = controlDialog->getControlRender();

    if (showMax.get())
        showMaximized();
    if (loginRejected) {
        hide();
        QThread::msleep(2000);
        endProcess(0);
    }
}

MainWindow::~MainWindow()
{
    delete login;
    login = nullptr;
    delete ui;
    ui = nullptr;
    hide();
    QThread::sleep(1);
    endProcess(0);
}

void MainWindow::initUI()
{
    ui = new MainWindowForm;
    ui->setupUi(this);
}

void MainWindow::initFunctions()
{
    using Device::DeviceManager;
    // The registry, the device thread and the poll are process-wide: only the first window joins them.
    static bool joined = false;
    const bool first = !joined;
    joined = true;
    if (first)
        DeviceManager::createInstance(ui->listView, ui->phonePanel);
    WSNotice::instance()->start();
    if (!first)
        return;
    DeviceManager* registry = DeviceManager::instance();

    // Only paces the clipboard check; the history itself lives on this thread.
    ClipMonitor::instance()->start(QThread::InheritPriority);
    WSNotice::instance()->start();

    // The device thread: every device lives there; it runs for the life of the process.
    deviceThread = new QThread;
    deviceThread->setObjectName(QStringLiteral("device"));
    MakeDevPhone* maker = MakeDevPhone::instance();
    maker->moveToThread(deviceThread);
    deviceThread->start(QThread::InheritPriority);

    ScanThread* poll = ScanThread::instance();
    connect(maker, &MakeDevPhone::findANewDeviceShared, registry, &DeviceManager::findANewDeviceShared);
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
    connect(registry, &DeviceManager::updateDevNums, this, &MainWindow::updateDevNums);
    connect(registry, &DeviceManager::groupNumChanged, this, &MainWindow::refreshGroupCounts,
            Qt::QueuedConnection);

    PhonePanel* panel = ui->phonePanel;
    connect(&cb_directOp, &BoolOption::valueChanged, panel, &PhonePanel::setDiectOP);
    connect(&cb_trans2, &BoolOption::valueChanged, panel, &PhonePanel::setTrans2);
    connect(&cb_displayInput, &BoolOption::valueChanged, panel, &PhonePanel::setDisplayInput);
    connect(&onlySelected, &BoolOption::valueChanged, panel, &PhonePanel::setKeepSelected);
    connect(&hs_min_cloud, &IntOption::valueChanged, panel, &PhonePanel::setTileScale);
    panel->setTileScale(hs_min_cloud.get());
    FpsDeal::instance()->min_p_changed(cBox_min_p_cloud.get());
    connect(&cBox_min_p_cloud, &IntOption::valueChanged, FpsDeal::instance(), &FpsDeal::min_p_changed);
    connect(panel, &PhonePanel::ViewItemsCountChanged, FpsDeal::instance(), &FpsDeal::ViewItemsChanged);

    poll->startOnce();
}

void MainWindow::refreshCloudPhoneNum(bool init, int online, int expair, int dateout)
{
    Q_UNUSED(init)
    cloudOnline = online;
    cloudMaintenance = expair;
    cloudExpiring = dateout;
}

void MainWindow::updateDevNums(int total, int online, int selected)
{
    devTotal = total;
    devOnline = online;
    devSelected = selected;
}

// The group boxes that show these counts come with the main window's form.
void MainWindow::refreshGroupCounts() {}

QString MainWindow::windowTitleText() const
{
    const QString name = userInfo.get().PCCloudName;
    return name.isEmpty() ? QStringLiteral("Kiv云手机") : name;
}

void MainWindow::readPendingDatagrams()
{
    while (commandSocket->hasPendingDatagrams()) {
        QByteArray datagram(static_cast<int>(qMax<qint64>(0, commandSocket->pendingDatagramSize())), '\0');
        commandSocket->readDatagram(datagram.data(), datagram.size());
        const QStringList fields = QString::fromUtf8(datagram).split(QLatin1Char(','));
        if (fields.first() == QLatin1String("RAISE") && oppositeExeName.get().isEmpty()) {
            if (isMaximized())
                showMaximized();
            else
                showNormal();
            raise();
            activateWindow();
        }
    }
}
