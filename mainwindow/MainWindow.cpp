#include "mainwindow/MainWindow.h"

#include "cloud/HttpServer.h"
#include "cloud/Login.h"
#include "cloud/WSNotice.h"
#include "cloud/WebViewSetup.h"
#include "foundation/Options.h"
#include "foundation/ProcessEnd.h"
#include "foundation/SessionGlobals.h"
#include "mainwindow/MainWindowForm.h"

#include <QApplication>
#include <QDebug>
#include <QIcon>
#include <QThread>
#include <QUdpSocket>
#include <QWebEngineView>

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    initUI();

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

    qInfo().noquote().nospace() << "界面初始化完成！" << '\n';
    initFunctions();
    qInfo().noquote().nospace() << "功能初始化完成！" << '\n';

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

void MainWindow::initFunctions()
{
    WSNotice::instance()->start();
}

void MainWindow::initUI()
{
    ui = new MainWindowForm;
    ui->setupUi(this);
}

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
