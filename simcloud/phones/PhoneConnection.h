#pragma once
// One client connection to the phone farm: its own thread reads the login,
// asks the farm which phone it is for, then reads input for that phone and
// writes what the phone queues. queue()/drop() may be called from any thread
// (outMutex_ guards the out queue).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "swplay/Protocol.h"
#include "swplay/SendQueue.h"

namespace simcloud {

class SimPhone;

class PhoneConnection : public std::enable_shared_from_this<PhoneConnection> {
public:
    // Returns the phone for a login, or null with a refusal code and text.
    using Resolver =
        std::function<SimPhone*(const swplay::proto::LoginMsg&, int32_t& code, std::string& why)>;

    PhoneConnection(int fd, Resolver resolver);
    ~PhoneConnection();
    PhoneConnection(const PhoneConnection&) = delete;
    PhoneConnection& operator=(const PhoneConnection&) = delete;

    void start();
    // Ends the thread and closes the socket; not from the connection's own thread.
    void stop();
    bool finished() const { return finished_; }

    // Queues a whole message. A droppable one (video) is refused while more
    // than the video budget waits to be sent: the client is behind.
    bool queue(std::vector<uint8_t> message, bool droppable = false);
    // Closes the connection at once, as a lost network would.
    void drop();

    // Guarded by the phone's mutex: a key frame must come before more video,
    // and the video configuration this client was last told.
    bool needKeyframe = true;
    bool configSent = false;
    swplay::proto::VideoConfigMsg sentConfig;

private:
    void run();
    bool readLogin(SimPhone*& phone);
    bool readSome();
    bool takeMessage(swplay::proto::Header& header, std::vector<uint8_t>& payload, bool& broken);
    bool flush();
    void wake();

    int fd_;
    int wakeFd_;
    Resolver resolver_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> finished_{false};

    std::mutex outMutex_;
    swplay::SendQueue out_;    // guarded by outMutex_
    int64_t lastQueuedMs_ = 0; // guarded by outMutex_

    std::vector<uint8_t> rx_; // connection thread only
    size_t rxLen_ = 0;
};

} // namespace simcloud
