#pragma once
// One simulated cloud phone: its screen state, the input it received, and a
// thread that draws, encodes and sends its screen to every attached
// connection. Connection threads call attach/detach/onMessage, HTTP threads
// the test controls; mutex_ guards all state and the connections' keyframe
// and config fields. A phone with no connection, paused, or whose picture did
// not change sends nothing but one frame a second for its clock (unless
// animated, when it sends at the asked rate).
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <QPointF>
#include <nlohmann/json.hpp>

#include "simcloud/phones/PhoneFarm.h"
#include "swplay/Protocol.h"

namespace simcloud {

class PhoneConnection;

class SimPhone {
public:
    explicit SimPhone(PhoneSpec spec);
    ~SimPhone();
    SimPhone(const SimPhone&) = delete;
    SimPhone& operator=(const SimPhone&) = delete;

    const PhoneSpec& spec() const { return spec_; }
    void start();
    void stop();

    // A login naming this phone: checks the session id, records it, takes its wishes.
    bool acceptLogin(const swplay::proto::LoginMsg& login, int32_t& code, std::string& why);
    void attach(const std::shared_ptr<PhoneConnection>& connection);
    void detach(PhoneConnection* connection);
    void onMessage(PhoneConnection& from, swplay::proto::MsgType type, const std::vector<uint8_t>& payload);

    // Test controls.
    nlohmann::json describe() const;
    nlohmann::json events(const std::string& type) const;
    void clearEvents();
    // An action the web API carried out on this phone (reboot, reset, ...).
    void recordServiceEvent(nlohmann::json event);
    void dropConnections();
    void sendClipboard(const std::string& text);
    void sendPlayInfo(const std::string& text);
    bool setRotation(int rotation);
    bool setSourceSize(int width, int height);
    void setAnimate(bool on);
    void refuseLogins(int count);

private:
    struct Level {
        int width = 720;
        int height = 1280;
        int fps = 20;
        int kbps = 2048;
    };

    void run();
    void record(nlohmann::json event);
    void applyLevel(const swplay::proto::VideoLevelMsg& level);
    void videoSize(int& width, int& height) const;
    swplay::proto::VideoConfigMsg configLocked() const;
    void sendToAll(const std::vector<uint8_t>& message);

    const PhoneSpec spec_;
    const unsigned hue_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::vector<std::shared_ptr<PhoneConnection>> connections_;
    int logins_ = 0;
    int failedLogins_ = 0;
    int refuseLogins_ = 0;
    int screenWidth_ = 720;
    int screenHeight_ = 1280;
    int rotation_ = 0;
    Level level_;
    bool paused_ = false;
    bool animate_ = false;
    bool dirty_ = true;
    bool forceKeyframe_ = true;
    uint64_t frames_ = 0;
    int64_t lastForcedKeyMs_ = 0;
    std::deque<std::vector<QPointF>> trails_;
    std::deque<int> keys_;
    std::string text_;
    bool hasGps_ = false;
    double longitude_ = 0, latitude_ = 0;
    std::deque<nlohmann::json> events_;

    std::thread thread_;
};

} // namespace simcloud
