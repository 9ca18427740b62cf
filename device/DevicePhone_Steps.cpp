// The device's answers to its shell and stop steps, and the local start
// (the cloud stream start is in DevicePhone_CloudStart.cpp).
// Every step result goes back through DevicePhoneSate::reportStep, which
// takes it only while that step is still current.
#include "device/DevicePhone.h"

#include "phoneview/tile/Phone.h"

#include <QClipboard>
#include <QDebug>
#include <QGuiApplication>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QThread>
#include <QThreadPool>
#include <QUdpSocket>

namespace Device {

namespace {

void tileOffline(void* context)
{
    if (auto* tile = static_cast<Phone*>(context))
        QMetaObject::invokeMethod(tile, "setIsOffline", Qt::QueuedConnection, Q_ARG(bool, true));
}

// The phone's clipboard reaches the system clipboard only while its tile is in control.
void copyRemoteClipboard(void* context, const QString& text)
{
    auto* tile = static_cast<Phone*>(context);
    if (!tile)
        return;
    QMetaObject::invokeMethod(
        tile,
        [tile, text] {
            if (tile->isInControl() && QGuiApplication::clipboard())
                QGuiApplication::clipboard()->setText(text);
        },
        Qt::QueuedConnection);
}

// The tile's connect calls belong to its thread; from elsewhere they wait for it.
bool connectOnTileThread(const std::shared_ptr<Phone>& tile, int port)
{
    auto attempt = [tile, port] {
        tile->setConnectParams(QStringLiteral("127.0.0.1"), port, &tileOffline, tile.get(),
                               &copyRemoteClipboard, tile.get());
        bool ok = false;
        for (int n = 1; n <= 3 && !ok; ++n) {
            ok = tile->tryConnect();
            if (!ok)
                qDebug() << QStringLiteral("第%1次连接 Scrcpy失败").arg(n) << "\n";
        }
        return ok;
    };
    if (tile->thread() == QThread::currentThread())
        return attempt();
    bool ok = false;
    QMetaObject::invokeMethod(
        tile.get(), [&ok, &attempt] { ok = attempt(); }, Qt::BlockingQueuedConnection);
    return ok;
}

} // namespace

void DevicePhone::startAdbShellSlotFace()
{
    // A cloud device has no shell to start: the step is done once the pool gets to it.
    const std::shared_ptr<DevicePhoneSate> machine = sateOwner;
    QThreadPool::globalInstance()->start(
        [machine] { machine->reportStep(DevicePhoneSate::Step::Shell, DevicePhoneSate::Done); });
}

void DevicePhone::stopAdbShellSlot()
{
    QMutexLocker lock(&mutex);
    const bool wasRunning = running;
    const std::shared_ptr<Phone> tile = phone;
    lock.unlock();
    if (wasRunning) {
        if (tile)
            QMetaObject::invokeMethod(tile.get(), "stopCloudPhone", Qt::QueuedConnection);
        lock.relock();
        running = false;
        lock.unlock();
    }
    sate->reportStep(DevicePhoneSate::Step::Stop, DevicePhoneSate::Done);
}

void DevicePhone::stopScrcpy()
{
    scrcpyStopSemaphore.acquire();
    stopAdbShellSlot();
    scrcpyStopSemaphore.release();
}

bool DevicePhone::startScrcpy()
{
    scrcpyStartSemaphore.acquire();
    QMutexLocker lock(&mutex);
    const bool wasRunning = running;
    const QString deviceName = name;
    const std::shared_ptr<Phone> tile = phone;
    lock.unlock();
    bool started = false;
    if (!wasRunning && tile) {
        qDebug() << "startScrcpy:" << deviceName << scrcpyPort << "\n";
        started = connectOnTileThread(tile, scrcpyPort);
        if (started) {
            qDebug() << "启动！"
                     << "\n";
            QMetaObject::invokeMethod(tile.get(), "startScrcpy", Qt::QueuedConnection);
        }
    }
    scrcpyStartSemaphore.release();
    return started;
}

int DevicePhone::pickLocalPort()
{
    static QMutex portMutex;
    static int next = 0;
    QMutexLocker lock(&portMutex);
    if (next == 0)
        next = 9000 + QRandomGenerator::global()->bounded(31001);
    else
        ++next;
    if (next > 60000)
        next = 5000;
    return next;
}

int DevicePhone::pickLocalPort(QUdpSocket& socket)
{
    for (;;) {
        const int port = pickLocalPort();
        if (socket.bind(QHostAddress::LocalHost, quint16(port)))
            return port;
    }
}

bool DevicePhone::isValidIpPort(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 2)
        return false;
    const QStringList octets = parts[0].split(QLatin1Char('.'));
    if (octets.size() != 4)
        return false;
    auto decimalIn = [](const QString& s, int max) {
        if (s.isEmpty())
            return false;
        for (const QChar c : s)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        bool ok = false;
        const int v = s.toInt(&ok, 10);
        return ok && v <= max;
    };
    for (const QString& octet : octets)
        if (!decimalIn(octet, 255))
            return false;
    return decimalIn(parts[1], 65535);
}

} // namespace Device
