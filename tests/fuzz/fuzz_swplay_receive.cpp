// libFuzzer harness: the streaming library's receive path (framing, header
// checks, every phone-to-client message) and the SPS size check of the video
// packets it hands on. The input is what a phone sends after the connect.
#include "swplay/Session.h"
#include "swplay/SpsParser.h"

#include <atomic>
#include <memory>
#include <string>

namespace {

// Takes the video packets as the player's pipeline would, up to the decoder.
class CheckingSink : public swplay::VideoSink {
public:
    void attachControl(swplay::StreamControl*) override {}
    void onStreamStart() override {}
    void onVideoSize(int, int) override {}
    void onVideoPacket(const uint8_t* data, size_t size, uint64_t, bool) override
    {
        swplay::SpsSize s;
        if (swplay::largestSpsSize(data, size, s))
            (void)swplay::pictureTooLarge(s);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CheckingSink sink;
    swplay::SessionConfig config;
    config.address = "127.0.0.1";
    swplay::Session session(
        config, nullptr, &sink, [] { return swplay::proto::LoginMsg{}; },
        std::make_shared<std::atomic<int>>(0));
    bool loggedIn = false;
    std::string message;
    // Fed in two pieces, so messages split across reads are met as well.
    const size_t half = size / 2;
    if (session.feedForFuzzing(data, half, loggedIn, message) == 0)
        session.feedForFuzzing(data + half, size - half, loggedIn, message);
    return 0;
}
