#pragma once
// simcloud's HTTP side: the stand-in web API, login page and token service,
// plus the /sim/ test controls. State is kept in memory, seeded from a fixture;
// handlers run on the HTTP server's worker threads and take stateMutex().
#include "simcloud/CannedReplies.h"
#include "simcloud/RequestLog.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace simcloud {

class SimService {
public:
    explicit SimService(nlohmann::json fixture);

    httplib::Server& server() { return server_; }

    // Adds a route of the stand-in service (not under /sim/): exact path, the
    // query left to the handler. Requests to it are logged, counted and may be
    // delayed or answered by a canned reply first.
    void on(const std::string& method, const std::string& path, httplib::Server::Handler handler);
    RequestLog& requestLog() { return log_; }

    // The live state (a copy of the fixture that handlers change). Hold the
    // mutex while reading or writing it.
    std::mutex& stateMutex() { return stateMutex_; }
    nlohmann::json& state() { return state_; }

    // The account a token belongs to (its fixture record); caller holds no lock.
    std::optional<nlohmann::json> accountForToken(const std::string& token);
    // A fresh token for the account of that user name; caller holds no lock.
    std::string issueToken(const std::string& username);

    // Binds on host (loopback) and returns the port, or -1.
    int bind(const std::string& host, int port);
    void run();
    void stop();

    static void replyJson(httplib::Response& res, const nlohmann::json& body, int status = 200);

private:
    void installControls();
    void dispatch(const httplib::Request& req, httplib::Response& res);

    httplib::Server server_;
    RequestLog log_;
    CannedReplies canned_;
    std::mutex routesMutex_;                                 // guards routes_
    std::map<std::string, httplib::Server::Handler> routes_; // "METHOD path"
    std::mutex stateMutex_;                                  // guards state_ and tokenCounter_
    nlohmann::json state_;
    long tokenCounter_ = 0;
};

// Each area of the stand-in web API adds its routes here.
void registerAccountApi(SimService& service);

} // namespace simcloud
