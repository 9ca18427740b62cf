#pragma once
// The network side of one data source: its own thread connects, logs in,
// reads the phone's messages and writes the queued input, and reconnects
// when allowed. send/abort/requestKeyframe may be called from any thread
// (outMutex_ guards the out queue and the abort reason); the listener and the
// sink are called on the session thread only, never after stop() returned,
// and nothing of the caller is touched after a callback that called stop().
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "swplay/Protocol.h"
#include "swplay/SendQueue.h"
#include "swplay/VideoSink.h"

class SWDataSourceListener;

namespace swplay {

struct SessionConfig {
    std::string address;
    uint16_t port = 0;
    bool reconnectable = false;
    int maxReconnect = 5; // 0: no limit
    int connectTimeoutMs = 5000;
    int idleTimeoutMs = 5000;
    std::string logName; // for the log: the instance code
};

class Session : public StreamControl {
public:
    // login builds the login message at every attempt (it reads the data source's current wishes).
    Session(SessionConfig config, SWDataSourceListener* listener, VideoSink* sink,
            std::function<proto::LoginMsg()> login, std::shared_ptr<std::atomic<int>> rotation);
    ~Session() override;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void start();
    // Ends the thread; called from the session thread itself it only asks it to end.
    void stop();
    bool isOwnThread() const;

    // Queues a whole message; SW_ERR_NOT_CONNECTED before login, SW_ERR_BUSY when the queue is full.
    int send(std::vector<uint8_t> message);
    bool loggedIn() const { return loggedIn_; }

    // The receive path without a socket, for the fuzz harness: takes the
    // bytes as the read loop would (in pieces of the read buffer's room) and
    // returns 0 or the disconnect code that ends the connection. Only on a
    // session that was never started.
    int feedForFuzzing(const uint8_t* data, size_t size, bool& loggedIn, std::string& message);

    void requestKeyframe() override;
    void abort(int code, const char* message) override;

private:
    struct Result {
        int code = 0;
        std::string message;
        bool loggedIn = false;
        bool gotVideo = false;    // a video frame arrived after the login
        long long loggedInMs = 0; // how long the login lasted
    };

    // One connection's times, as its read loop keeps them.
    struct Link {
        bool loggedIn = false;
        // The idle time counts from the last whole message: bytes that never
        // make one (a phone trickling a byte now and then) do not keep the link alive.
        std::chrono::steady_clock::time_point lastMessage;
        std::chrono::steady_clock::time_point loginTime;
        long long picturesAtLogin = -1;
    };

    void run();
    // One connection from the socket to its end.
    Result runConnection();
    void beginConnection();
    void queueLogin();
    // The read loop of a connected socket; returns the code that ended it (0 when stopped).
    int serveLink(Link& link, std::string& message);
    // True, with the code and message, when abort() was called.
    bool takeAbort(int& code, std::string& message);
    bool haveOutput();
    // One read and the whole messages it completes; 0 or a disconnect code.
    int readOnce(Link& link, std::string& message);
    void endConnection();
    int connectSocket(std::string& message);
    // Returns 0 or a disconnect code; consumes whole messages from rx_.
    int handleMessages(bool& loggedInNow, std::string& message);
    int handle(proto::MsgType type, const uint8_t* payload, size_t size, bool& loggedInNow,
               std::string& message);
    bool flushOut(int fd);
    void wake();
    void drainWake();
    bool sleepInterruptible(int ms);
    void closeSocket();

    const SessionConfig config_;
    SWDataSourceListener* const listener_;
    VideoSink* const sink_;
    const std::function<proto::LoginMsg()> login_;
    const std::shared_ptr<std::atomic<int>> rotation_;

    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> loggedIn_{false};
    std::atomic<bool> sinkDetached_{false};
    int wakeFd_ = -1;
    int fd_ = -1; // session thread only

    std::mutex outMutex_;
    SendQueue out_;            // guarded by outMutex_
    bool accepting_ = false;   // guarded by outMutex_: input is queued only after login
    int abortCode_ = 0;        // guarded by outMutex_
    std::string abortMessage_; // guarded by outMutex_

    std::vector<uint8_t> rx_; // session thread only
    size_t rxLen_ = 0;
    uint64_t completed_ = 0; // whole messages handled, all connections
    bool gotVideo_ = false;  // this connection
    uint16_t videoWidth_ = 0;
    uint16_t videoHeight_ = 0;
};

} // namespace swplay
