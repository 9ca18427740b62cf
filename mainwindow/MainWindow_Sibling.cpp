// The hand-over of the screen with the sibling screen-casting program: the
// datagrams on the loopback address, its process check and its start.
#include "mainwindow/MainWindow.h"

#include "cloud/transfer/UploadDevs.h"
#include "control/window/ControlWindowDialog.h"
#include "foundation/SessionGlobals.h"
#include "foundation/settings/Setting.h"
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
        const QStringList fields = QString::fromUtf8(datagram.data()).split(QLatin1Char(','));
        const QString& command = fields.first();
        const bool sibling = !oppositeExeName.get().isEmpty();

        if (command == QLatin1String("SHOW")) {
            if (fields.size() != 6)
                continue;
            if (fields.at(5).toInt() != 0) {
                showMaximized();
            } else {
                showNormal();
                move(fields.at(1).toInt(), fields.at(2).toInt());
                resize(fields.at(3).toInt(), fields.at(4).toInt());
            }
            finishHandOver();
        } else if (command == QLatin1String("CLOSE")) {
            if (sibling)
                close();
        } else if (command == QLatin1String("HIDE")) {
            if (sibling)
                showOther();
        } else if (command == QLatin1String("RAISE")) {
            if (sibling && isProcessRunning(oppositeExeName.get())) {
                qDebug().noquote().nospace() << "投屏程序已经启动" << '\n';
                sendToOther(QStringLiteral("HIDE"));
                hide();
                continue;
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

void MainWindow::sendToOther(const QString& datagram)
{
    commandSocket->writeDatagram(datagram.toUtf8(), QHostAddress(QHostAddress::LocalHost),
                                 oppositeCommandPort);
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
    const QPoint at = pos();
    sendToOther(QStringList{QStringLiteral("SHOW"), QString::number(at.x()), QString::number(at.y()),
                            QString::number(width()), QString::number(height()),
                            isMaximized() ? QStringLiteral("1") : QStringLiteral("0")}
                    .join(QLatin1Char(',')));
}

void MainWindow::hideOther()
{
    if (oppositeExeName.get().isEmpty())
        return;
    sendToOther(QStringLiteral("HIDE"));
    hide();
}

void MainWindow::closeOther()
{
    if (oppositeExeName.get().isEmpty())
        return;
    sendToOther(QStringLiteral("CLOSE"));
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
