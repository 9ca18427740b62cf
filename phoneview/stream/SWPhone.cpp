#include "phoneview/stream/SWPhone.h"

#include <QDebug>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <iterator>

namespace {

// encode type, width, height, quality, gop, bit rate, fps, resolution level,
// level index, max and min bit rate percent. Only level 2's size is read.
// clang-format off
const VideoLevel streamLevels[5] = {
    {2, 1080, 1920, 5, 1, 8192, 20, 1, 1, 100, 50},
    {2,  720, 1280, 5, 1, 4096, 20, 2, 2, 100, 50},
    {2,  576, 1024, 5, 1, 2048, 20, 3, 3, 100, 50},
    {2,  288,  512, 5, 1,  128, 20, 4, 4, 100, 50},
    {2,   96,  112, 3, 1,  512, 20, 5, 5, 100, 50},
};
// clang-format on

} // namespace

SWPhone::SWPhone(QObject* parent) : QObject(parent), m_view(std::make_shared<SWPView>())
{
    std::copy(std::begin(streamLevels), std::end(streamLevels), std::begin(m_levels));

    shakeTimer = new QTimer(this);
    shakeTimer->setInterval(m_shakeInterval);
    // Single shot, because sendGyroInput starts the timer again for each further step.
    shakeTimer->setSingleShot(true);
    connect(shakeTimer, &QTimer::timeout, this, &SWPhone::sendGyroInput);

    // The x axis swings between 30 and -30 with a rest between, while y and z stay 0.
    const float xs[10] = {30, 0, -30, 0, 30, 0, -30, 0, 30, 0};
    for (int i = 0; i < 10; ++i)
        m_gyroSamples[i] = QVector3D(xs[i], 0, 0);
}

SWPhone::~SWPhone()
{
    // No callback may reach this object once it is gone.
    stopPlay();
}

void SWPhone::setToken(const QString& token)
{
    m_token = token;
}

std::shared_ptr<SWPView> SWPhone::view() const
{
    return m_view;
}

// Returns a counted copy made under the lock, so the caller can use the source after the lock is
// released.
std::shared_ptr<SWPlayer> SWPhone::player() const
{
    QMutexLocker lock(&m_streamMutex);
    return m_player;
}

std::shared_ptr<SWDataSource> SWPhone::dataSource() const
{
    QMutexLocker lock(&m_streamMutex);
    return m_dataSource;
}

// Expects exactly four comma-separated parts: instance code, address, port and session id. Empty
// parts count, so "a,b,5000," passes with an empty session id. Any other count leaves the current
// stream untouched.
void SWPhone::startPlay()
{
    const QStringList parts = m_token.split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (parts.size() != 4) {
        // The text carries the session id: only its shape goes to the log.
        qDebug() << "token error:" << parts.size() << "\n";
        return;
    }
    const QByteArray address = parts[1].toUtf8();
    // Text that is not a number gives port 0, and larger numbers wrap to 16 bits: 70000 becomes
    // 4464.
    const quint16 port = quint16(parts[2].toInt());
    // Named locals keep the bytes alive while setLoginParams reads the raw pointers.
    const QByteArray sessionId = parts[3].toUtf8();
    const QByteArray instanceCode = parts[0].toUtf8();

    auto player = std::make_shared<SWPlayer>();
    auto source = std::make_shared<SWDataSource>(player->getId(), this);
    source->setLoginParams(address.constData(), port, 0, sessionId.constData(), instanceCode.constData(), 0);
    source->setReconnectable(true);
    source->setPlayParams("", -1, 0, 0, 5, 0, 0, 0, 5, 5, 1, 1, 0);
    m_view->setDstSize(m_levels[1].width, m_levels[1].height);
    source->setBusinessType(1);
    {
        // The lock covers only the exchange of pointers; the library calls that follow run without
        // it.
        QMutexLocker lock(&m_streamMutex);
        m_player = player;
        m_dataSource = source;
    }
    player->setDataSource(source);
    player->setDisplay(m_view.get());
    player->start();
}

// Detaches the source before stopping the player. Both pointers stay set, so dataSource() still
// returns the old source, and a later call, such as the destructor's, detaches and stops again.
void SWPhone::stopPlay()
{
    std::shared_ptr<SWPlayer> player = this->player();
    if (!player)
        return;
    player->detachDataSource();
    player->stop();
}

int SWPhone::setVideoLevel(int encodeType, int resolutionLevel, int width, int height, int videoQuality,
                           int bitrate, int fps)
{
    return setVideoLevel(dataSource(), encodeType, resolutionLevel, width, height, videoQuality, bitrate,
                         fps);
}

// The library takes no encode type.
int SWPhone::setVideoLevel(const std::shared_ptr<SWDataSource>& source, int, int resolutionLevel, int width,
                           int height, int videoQuality, int bitrate, int fps)
{
    if (!source)
        return 0;
    return source->setVideoLevel(resolutionLevel, width, height, videoQuality, bitrate, fps);
}

// The library shows no input on the phone; the slot stays for the tile, which hands the flag on.
void SWPhone::setDiDisplayInput(bool) {}

// Rewinds to step 0 and restarts the timer, so a shake asked for during another starts over
// instead of running beside it. The first sample goes out after 50 ms.
void SWPhone::onShake()
{
    qDebug() << "开始执行摇一摇操作"
             << "\n";
    m_shakeStep = 0;
    shakeTimer->start();
}

// Sends one sample and rearms the timer until six steps are done. The x values sent are 600, 0,
// -600, 0, 600, 0, about 50 ms apart.
void SWPhone::sendGyroInput()
{
    if (m_shakeStep >= m_shakeStepCount) {
        qDebug() << "摇一摇操作完成"
                 << "\n";
        return;
    }
    const QVector3D sample = m_gyroSamples[m_shakeStep % 10];
    std::shared_ptr<SWDataSource> source = dataSource();
    if (source) {
        int result = source->sendInputGyro(sample.x() * 20, sample.y() * 20, sample.z() * 20);
        if (result != 0)
            qWarning() << "发送陀螺仪数据失败，错误代码：" << result << "\n";
        else
            qDebug() << "发送陀螺仪数据成功：" << sample << "\n";
    } else {
        qWarning() << "m_datasource 未初始化"
                   << "\n";
    }
    // The step advances even when the send failed or there was no source, so a shake always ends.
    ++m_shakeStep;
    if (m_shakeStep < m_shakeStepCount)
        shakeTimer->start();
}

// Sends the pushed position twice and then the centred one, with 50 ms between sends, so the
// calling thread is blocked for about 100 ms. Only the result of the last send is returned. Up,
// for example, sends x 0x8000 and y 0, then 0x8000 for both.
int SWPhone::sendJoystickDirection(JoystickDirection direction)
{
    std::shared_ptr<SWDataSource> source = dataSource();
    if (!source)
        return 0;
    // Left stick: centre 0x8000 on both axes, the chosen one pushed to its end.
    unsigned int x = 0x8000, y = 0x8000;
    switch (direction) {
    case JOYSTICK_UP:
        y = 0;
        break;
    case JOYSTICK_DOWN:
        y = 0xFFFF;
        break;
    case JOYSTICK_LEFT:
        x = 0;
        break;
    case JOYSTICK_RIGHT:
        x = 0xFFFF;
        break;
    }
    source->sendInputGameController(0, 1, 13, x, y, 0, 0, 0, 0);
    QThread::msleep(50);
    source->sendInputGameController(0, 1, 13, x, y, 0, 0, 0, 0);
    QThread::msleep(50);
    return source->sendInputGameController(0, 0, 13, 0x8000, 0x8000, 0, 0, 0, 0);
}

void SWPhone::onReconnecting(int n)
{
    // The first try of a run stands for the run: a phone that refuses would
    // otherwise log every try; the give-up is logged by onDisconnected.
    if (n == 1)
        qDebug() << "onReconnecting" << n << "\n";
    emit reconnecting(n);
}

void SWPhone::onConnected()
{
    // Opens the gate for the first picture of the new connection; a frame drawn before a reconnect
    // may have left it closed.
    if (m_view)
        m_view->setAllowRender(true);
    emit connected();
}

// The message goes to the log only; both overloads emit the same signal with the code.
void SWPhone::onDisconnected(int code, const char* message)
{
    qDebug() << "onDisconnected" << code << message << "\n";
    emit disconnected(code);
}

void SWPhone::onDisconnected(int code)
{
    emit disconnected(code);
}

void SWPhone::onPlayInfo(const char* text)
{
    emit playInfo(QString::fromUtf8(text));
}

void SWPhone::onCopyFromRemote(const char* data, int length)
{
    // The signal carries a QString of its own, so receivers do not depend on the library's buffer
    // after the callback returns.
    emit copyFromRemote(QString::fromUtf8(data, length));
}
