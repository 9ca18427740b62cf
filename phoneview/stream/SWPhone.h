#pragma once
// The stream of one cloud phone over the streaming library: splits the
// connect text, makes the player and data source, attaches its frame sink,
// starts and stops the stream and turns the library's callbacks into signals.
// Lives on the GUI thread; the listener callbacks come on library threads
// and only emit. The control pool calls setVideoLevel and reads the three
// shared pointers, so m_streamMutex guards the player and data source.
#include <QMutex>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector3D>
#include <memory>

#include "phoneview/stream/SWPView.h"
#include "swplay/JoystickDirection.h"
#include "swplay/SWDataSource.h"
#include "swplay/SWDataSourceListener.h"
#include "swplay/SWPlayer.h"
#include "swplay/VideoLevel.h"

class SWPhone : public QObject, public SWDataSourceListener {
    Q_OBJECT
public:
    explicit SWPhone(QObject* parent = nullptr);
    ~SWPhone() override;

    void setToken(const QString& token);
    std::shared_ptr<SWPView> view() const;
    std::shared_ptr<SWPlayer> player() const;
    std::shared_ptr<SWDataSource> dataSource() const;

    void startPlay();
    void stopPlay();

    Q_INVOKABLE void sendGyroInput();

signals:
    void reconnecting(int NthTime);
    void connected();
    void disconnected(int errcode);
    void playInfo(QString info);
    void copyFromRemote(QString text);

public slots:
    void setDiDisplayInput(bool onOff);
    void onShake();
    int sendJoystickDirection(JoystickDirection direction);
    int setVideoLevel(int encodeType, int resolutionLevel, int width, int height, int videoQuality,
                      int bitrate, int fps);

public:
    // The same for a data source the caller holds: the control pool's tasks
    // keep the source, not this object, which the GUI thread may delete.
    static int setVideoLevel(const std::shared_ptr<SWDataSource>& source, int encodeType, int resolutionLevel,
                             int width, int height, int videoQuality, int bitrate, int fps);

protected:
    void onReconnecting(int n) override;
    void onConnected() override;
    void onDisconnected(int code, const char* message) override;
    void onDisconnected(int code) override;
    void onPlayInfo(const char* text) override;
    void onCopyFromRemote(const char* data, int length) override;

private:
    mutable QMutex m_streamMutex;
    std::shared_ptr<SWPView> m_view;
    std::shared_ptr<SWPlayer> m_player;         // guarded by m_streamMutex
    std::shared_ptr<SWDataSource> m_dataSource; // guarded by m_streamMutex
    VideoLevel m_levels[5];
    QString m_token;
    QTimer* shakeTimer;
    int m_shakeStep = 0;
    int m_shakeStepCount = 6;
    int m_shakeInterval = 50;
    QVector3D m_gyroSamples[10];
};

Q_DECLARE_METATYPE(JoystickDirection)
