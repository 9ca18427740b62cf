// The hand-over of the screen with the sibling screen-casting program: the
// datagrams on the loopback address, its process check and its start.
#include "mainwindow/MainWindow.h"

#include "cloud/transfer/UploadDevs.h"
#include "control/window/ControlWindowDialog.h"
#include "foundation/AfterHandler.h"
#include "foundation/SessionGlobals.h"
#include "foundation/settings/Setting.h"
#include "mainwindow/HandOverDatagram.h"
#include "mainwindow/MainWindowForm.h"
#include "phoneview/list/PListView.h"
#include "platform/CompanionProgram.h"
#include "platform/Platform.h"
#include "platform/ProcessList.h"

#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QNetworkDatagram>
#include <QThread>
#include <QUdpSocket>

namespace {

// The program's waits, as the sibling expects them.
const int runningChecks = 300;
const int runningCheckPauseMs = 100;
const qint64 siblingStartGraceMs = 3000;

// The companion layer adds the platform's suffix to a base name; the sibling
// is known by its whole file name.
QString siblingBaseName()
{
    QString name = oppositeExeName.get();
    const QString suffix = platform::executableSuffix();
    if (!suffix.isEmpty() && name.endsWith(suffix))
        name.chop(suffix.size());
    return name;
}

bool fromThisMachine(const QHostAddress& sender)
{
    return sender.isEqual(QHostAddress(QHostAddress::LocalHost), QHostAddress::TolerantConversion);
}

} // namespace

bool MainWindow::isProcessRunning(const QString& fileName)
{
    return platform::isProgramRunning(fileName);
}

void MainWindow::readPendingDatagrams()
{
    while (commandSocket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = commandSocket->receiveDatagram();
        // Only this machine's loopback peer may hide, show or close the window.
        if (!fromThisMachine(datagram.senderAddress()))
            continue;
        const HandOverDatagram command = HandOverDatagram::parse(datagram.data());
        if (command.kind == HandOverDatagram::Ignored)
            continue;
        // Showing, closing or starting the sibling may reach a window or a
        // wait; neither runs inside the socket's own signal.
        runAfterHandler(this, [this, command] { handleHandOver(command); });
    }
}

void MainWindow::handleHandOver(const HandOverDatagram& command)
{
    const bool sibling = !oppositeExeName.get().isEmpty();
    if (command.kind == HandOverDatagram::Show) {
        if (command.maximised) {
            showMaximized();
        } else {
            showNormal();
            move(command.geometry.topLeft());
            resize(command.geometry.size());
        }
        finishHandOver();
    } else if (command.kind == HandOverDatagram::Close) {
        if (sibling)
            close();
    } else if (command.kind == HandOverDatagram::Hide) {
        if (sibling)
            showOther();
    } else if (command.kind == HandOverDatagram::Raise) {
        if (sibling && isProcessRunning(oppositeExeName.get())) {
            qDebug().noquote().nospace() << "投屏程序已经启动" << '\n';
            sendToOther("HIDE");
            hide();
            return;
        }
        if (sibling) {
            qDebug().noquote().nospace() << "投屏程序未启动" << '\n';
            startSiblingProgram();
        }
        if (isMaximized())
            showMaximized();
        else
            showNormal();
        finishHandOver();
    }
}

void MainWindow::finishHandOver()
{
    // A datagram can come while the constructor still waits in the login page.
    if (settingDialog)
        settingDialog->reLoadSetting();
    if (ui)
        ui->graphicsView_list->layoutItems();
    raise();
    activateWindow();
}

void MainWindow::sendToOther(const QByteArray& datagram)
{
    commandSocket->writeDatagram(datagram, QHostAddress(QHostAddress::LocalHost), oppositeCommandPort);
}

void MainWindow::showOther()
{
    if (oppositeExeName.get().isEmpty())
        return;
    if (settingDialog)
        settingDialog->cancelHotKey();
    if (uploadDialog && uploadDialog->isVisible())
        uploadDialog->hide();
    if (settingDialog && settingDialog->isVisible())
        settingDialog->hide();
    if (controlDialog && controlDialog->isVisible())
        controlDialog->close();
    hide();
    // A sibling this client has just started gets its time to come up first.
    if (otherStartTime != 0) {
        while (QDateTime::currentMSecsSinceEpoch() - otherStartTime <= siblingStartGraceMs)
            QThread::msleep(10);
    }
    sendToOther(HandOverDatagram::showText(QRect(pos(), size()), isMaximized()));
}

void MainWindow::hideOther()
{
    if (oppositeExeName.get().isEmpty())
        return;
    sendToOther("HIDE");
    hide();
}

void MainWindow::closeOther()
{
    if (oppositeExeName.get().isEmpty())
        return;
    sendToOther("CLOSE");
    hide();
}

void MainWindow::startOther()
{
    for (int check = 0; check < runningChecks; ++check) {
        if (!isProcessRunning(oppositeExeName.get()))
            break;
        QThread::msleep(runningCheckPauseMs);
    }
    startSiblingProgram();
}

void MainWindow::startSiblingProgram()
{
    const QString name = oppositeExeName.get();
    if (!QFileInfo(platform::companionProgramPath(siblingBaseName())).isFile()) {
        qDebug().noquote().nospace() << QStringLiteral("%1不存在，请检查是否被杀毒软件误删").arg(name)
                                     << '\n';
        return;
    }
    // The token is the sibling's one argument; this command line is never logged.
    platform::startCompanionProgram(siblingBaseName(), QStringList{sessionToken.get()});
    otherStartTime = QDateTime::currentMSecsSinceEpoch();
}

void MainWindow::endSiblingBeforeLogin()
{
    if (oppositeExeName.get().isEmpty())
        return;
    qDebug().noquote().nospace() << "Token已失效" << '\n';
    platform::killProgram(oppositeExeName.get(), 30000);
}
