// swplay-probe: connects to one phone with a connect text and prints what the
// stream does. For trying a phone by hand; prints no session id.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "swplay/SWDataSource.h"
#include "swplay/SWDataSourceListener.h"
#include "swplay/SWPlayer.h"
#include "swplay/SWRuntime.h"
#include "swplay/VideoDisplayWinBase.h"

namespace {

// The signal handlers do nothing but set this, since printing or locking is not allowed there;
// main's loop polls it.
std::atomic<bool> quit{false};
std::mutex printMutex;

// Time zero is the first call, so the first line printed reads about 0.000.
double nowSeconds()
{
    using namespace std::chrono;
    static const auto t0 = steady_clock::now();
    return duration<double>(steady_clock::now() - t0).count();
}

// The lock keeps the time, text and line end of one message together when several threads print.
// Arguments go straight to printf, so a std::string must be passed as c_str().
template <typename... Args> void say(const char* format, Args... args)
{
    std::lock_guard<std::mutex> lock(printMutex);
    std::printf("%8.3f ", nowSeconds());
    std::printf(format, args...);
    std::printf("\n");
    std::fflush(stdout);
}

class ProbeListener : public SWDataSourceListener {
public:
    void onReconnecting(int n) override { say("reconnecting %d", n); }
    void onConnected() override { say("connected"); }
    void onDisconnected(int code, const char* message) override { say("disconnected %d %s", code, message); }
    void onPlayInfo(const char* info) override { say("play info: %s", info); }
    void onCopyFromRemote(const char* data, int length) override
    {
        say("remote clipboard (%d bytes): %s", length, data);
    }
    void onScreenRotation(int rotation) override { say("rotation %d", rotation); }
    void onVideoSizeChanged(int width, int height) override { say("video size %dx%d", width, height); }
};

class ProbeDisplay : public VideoDisplayWinBase {
public:
    std::atomic<int> frames{0};
    // Must be at least 1, as it is a divisor. It is a plain int, so it is set before the player
    // starts.
    int every = 1;
    // Counts every call but prints only multiples of every: with 30, frames 30, 60 and so on.
    void onFrameReady() override
    {
        int n = ++frames;
        if (n % every)
            return;
        // Size and capture time are read under one lock so that they belong together; it is
        // released before the slower printing.
        lockFrameBuffer();
        int w = getFrameWidth(), h = getFrameHeight();
        int64_t captured = getFrameCaptureTime();
        unlockFrameBuffer();
        using namespace std::chrono;
        // The wall clock is used because a steady clock has no epoch to compare with the capture
        // time. A difference of 45600 us prints as 45.6 ms; if the stamp comes from another
        // machine's clock, the offset between the clocks is in it too.
        int64_t now = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
        say("frame %d: %dx%d (source %dx%d), %.1f ms after capture", n, w, h, getSrcWidth(), getSrcHeight(),
            (now - captured) / 1000.0);
    }
};

void usage()
{
    std::fprintf(stderr,
                 "usage: swplay-probe [--size WxH] [--level WxH@FPS:KBPS] [--seconds N] [--frames N]\n"
                 "                    [--every N] [--no-reconnect] CONNECT_TEXT\n"
                 "CONNECT_TEXT is instanceCode,address,port,sessionId\n");
}

// Keeps empty fields, so "a,,b" gives three parts and an empty text gives one empty part. A run
// without a connect text is thus reported as 1 field.
std::vector<std::string> split(const std::string& text, char sep)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t i = text.find(sep, start);
        parts.push_back(text.substr(start, i == std::string::npos ? std::string::npos : i - start));
        if (i == std::string::npos)
            return parts;
        start = i + 1;
    }
}

} // namespace

int main(int argc, char** argv)
{
    int width = 720, height = 1280;
    int levelW = 0, levelH = 0, levelFps = 0, levelKbps = 0;
    double seconds = 0;
    int maxFrames = 0;
    int every = 1;
    bool reconnect = true;
    std::string connect;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves i past the value so that the loop does not take it for an argument. A missing
        // value reads as "": --size and --level then fail with the usage text, while --seconds and
        // --frames become 0, meaning no limit.
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--size") {
            if (std::sscanf(next(), "%dx%d", &width, &height) != 2)
                return usage(), 2;
        } else if (a == "--level") {
            // 720x1280@30:4000 gives 30 frames a second and 4000 kbps; setVideoLevel below takes
            // these two in the opposite order.
            if (std::sscanf(next(), "%dx%d@%d:%d", &levelW, &levelH, &levelFps, &levelKbps) != 4)
                return usage(), 2;
        } else if (a == "--seconds") {
            seconds = std::atof(next());
        } else if (a == "--frames") {
            maxFrames = std::atoi(next());
        } else if (a == "--every") {
            every = std::max(1, std::atoi(next()));
        } else if (a == "--no-reconnect") {
            reconnect = false;
        } else if (a == "-h" || a == "--help") {
            return usage(), 0;
        } else {
            connect = a;
        }
    }
    std::vector<std::string> parts = split(connect, ',');
    if (parts.size() != 4) {
        std::fprintf(stderr, "connect text has %zu fields, not 4\n", parts.size());
        usage();
        return 2;
    }
    std::signal(SIGINT, [](int) { quit = true; });
    std::signal(SIGTERM, [](int) { quit = true; });

    SWRuntime::getInstance()->init(2, "./swlog/");
    // The player and source get plain pointers to listener and display, so these are declared
    // first and destroyed last.
    ProbeListener listener;
    ProbeDisplay display;
    display.every = every;
    display.setDstFormat(-1, width, height, 0);
    auto player = std::make_shared<SWPlayer>();
    auto source = std::make_shared<SWDataSource>(player->getId(), &listener);
    int port = std::atoi(parts[2].c_str());
    // The login takes the fields in another order than the text: address, port, session id, then
    // instance code.
    source->setLoginParams(parts[1].c_str(), uint16_t(port), 0, parts[3].c_str(), parts[0].c_str(), 0);
    source->setReconnectable(reconnect);
    source->setPlayParams("", -1, 0, 0, 5, 0, 0, 0, 5, 5, 1, 1, 0);
    source->setBusinessType(1);
    if (levelW)
        source->setVideoLevel(0, levelW, levelH, 0, levelKbps, levelFps);
    player->setDataSource(source);
    player->setDisplay(&display);
    say("connecting to %s:%d as %s", parts[1].c_str(), port, parts[0].c_str());
    player->start();

    // The --seconds limit counts from here, not from the first picture.
    auto started = std::chrono::steady_clock::now();
    // Limits are checked about every 50 ms, so a run can go slightly past them: at 60 frames a
    // second, some 3 frames.
    while (!quit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (maxFrames && display.frames >= maxFrames)
            break;
        if (seconds > 0 &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() >= seconds)
            break;
    }
    player->detachDataSource();
    player->stop();
    // Read after stop() so that frames arriving during the shutdown are counted.
    say("%d frames", display.frames.load());
    // Status 0 means only that the run ended, even if no frame ever came.
    return 0;
}
