#pragma once
// The simulated phones of simcloud: one per fixture device, reached over the
// streaming protocol at one control port. Owned by simcloud's main; thread-safe.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace httplib {
class Server;
}

namespace simcloud {

struct PhoneSpec {
    std::string deviceId;
    std::string name;
    std::string instanceCode;
    std::string sessionId;
};

class PhoneFarm {
public:
    explicit PhoneFarm(std::vector<PhoneSpec> phones);
    ~PhoneFarm();
    PhoneFarm(const PhoneFarm&) = delete;
    PhoneFarm& operator=(const PhoneFarm&) = delete;

    // Binds the control port on host (0 picks a free one); false when it cannot.
    bool start(const std::string& host, int port);
    int port() const;
    void stop();

    // Records an event of the web API on a phone's event list; false when
    // no phone has that id. Any thread.
    bool recordServiceEvent(const std::string& deviceId, nlohmann::json event);

    // Adds the /sim/phones/... test controls to the HTTP service.
    void registerRoutes(httplib::Server& server);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace simcloud
