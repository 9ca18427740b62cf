#pragma once
// The connection to one cloud phone: login parameters, the reconnect policy,
// the video level asked for, and the input calls. Setters are for the owner's
// thread before start; input calls may come from any thread (an internal
// mutex guards the session); they return 0 once the message is queued.
#include <cstdint>
#include <memory>

#include "swplay/DataSource.h"

class SWDataSourceListener;
class VideoDisplay;
class SWPlayer;

namespace swplay {
class VideoSink;
}

class SWDataSource : public DataSource {
public:
    // listener must outlive the session (until the player detached this source).
    SWDataSource(int playerId, SWDataSourceListener* listener);
    ~SWDataSource() override;
    SWDataSource(const SWDataSource&) = delete;
    SWDataSource& operator=(const SWDataSource&) = delete;

    int getPlayerId() const;

    // address: numeric IPv4 or IPv6 text. userId and flags travel in the login.
    int setLoginParams(const char* address, uint16_t port, int userId, const char* sessionId,
                       const char* instanceCode, int flags);
    int setReconnectable(bool reconnectable);
    // maxReconnect: attempts after a loss (0: no limit); the two timeouts in
    // seconds (0: the defaults, 5 s); video 0 skips decoding, input 0 refuses
    // input calls. The other values are kept for the caller and not used.
    int setPlayParams(const char* extra, int audioTrack, int enableAudio, int enableMic, int maxReconnect,
                      int reserved1, int reserved2, int reserved3, int connectTimeoutSec, int idleTimeoutSec,
                      int enableVideo, int enableInput, int reserved4);
    int setBusinessType(int type);

    // Asks the phone for a picture of at most width x height (its screen
    // scaled to the long side), bitrate in kbit/s. Remembered and sent again
    // at every login; 0 even while not connected.
    int setVideoLevel(int resolutionLevel, int width, int height, int videoQuality, int bitrate, int fps);

    // action 1 down, 2 up, 3 down and up; (2, 0) is the keep-alive.
    int sendKeyEvent(int action, int code);
    // Sends exactly length bytes (zero bytes included).
    int sendInputString(const char* bytes, int length);
    int sendInputLocation(double longitude, double latitude, double altitude, double speed, double bearing,
                          double accuracy, double spare1, double spare2, const char* provider);
    // 1 resumes, 0 pauses the video; remembered across reconnects.
    int screenCast(int on);
    // The phone's last reported rotation, 0..3.
    int getScreenRotation();
    int sendInputGyro(float x, float y, float z);
    int sendInputGameController(unsigned int type, unsigned int state, unsigned int button,
                                unsigned int leftX, unsigned int leftY, unsigned int rightX,
                                unsigned int rightY, unsigned int leftTrigger, unsigned int rightTrigger);
    // Touch points in pixels of a picture of refWidth x refHeight.
    int sendTouchEvent(int action, int count, const int* xs, const int* ys, const float* pressures,
                       int refWidth, int refHeight);

    bool isConnected() const;

private:
    friend class SWPlayer;
    // Player side: start the session delivering video into sink (may be null), and end it.
    int open(swplay::VideoSink* sink);
    void close();

    struct Impl;
    std::unique_ptr<Impl> d;
};
