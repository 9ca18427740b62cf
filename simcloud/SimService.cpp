/*
 * Runs the HTTP service around one shared JSON state and a table of routes. A request outside
 * /sim/ goes through dispatch(), which logs it, lets a canned reply delay or answer it, and
 * otherwise looks up the handler that on() stored for its method and path. The /sim/ controls are
 * bound straight to the server, so they are neither logged nor canned. Routes and state have a
 * mutex each, and handlers run without the routes lock. bind() must succeed before run(), which
 * blocks until stop().
 */
#include "simcloud/SimService.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

namespace simcloud {

SimService::SimService(nlohmann::json fixture) : state_(std::move(fixture))
{
    if (!state_.contains("tokens"))
        state_["tokens"] = nlohmann::json::object();
    // Account tokens are added to any the fixture lists itself, and win when both hold the same
    // token.
    for (const auto& account : state_.value("accounts", nlohmann::json::array()))
        if (account.contains("token"))
            state_["tokens"][account["token"].get<std::string>()] = account.value("username", "");

    // Everything outside /sim/ goes through one dispatcher, which sees the
    // whole request (body included) before any canned reply or delay.
    const char* const serviceRoutes = "^/(?!sim/).*";
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { dispatch(req, res); };
    server_.Get(serviceRoutes, handler);
    server_.Post(serviceRoutes, handler);
    server_.Put(serviceRoutes, handler);
    server_.Delete(serviceRoutes, handler);
    installControls();
}

void SimService::on(const std::string& method, const std::string& path, httplib::Server::Handler handler)
{
    std::lock_guard<std::mutex> lock(routesMutex_);
    routes_[method + " " + path] = std::move(handler);
}

void SimService::dispatch(const httplib::Request& req, httplib::Response& res)
{
    log_.add(req);
    log_.enter();
    // The lookup takes the path alone, so the method plays no part. A reply with a delay but no
    // body only holds the request up; it then goes on to its real route.
    auto canned = canned_.take(req.path);
    if (canned && canned->delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(canned->delayMs));
    if (canned && canned->hasBody && (canned->chunked || canned->trickleMs > 0)) {
        res.status = canned->status;
        // The provider runs after dispatch() has returned, so it shares ownership of the body
        // instead of pointing into canned.
        auto body = std::make_shared<std::string>(std::move(canned->body));
        const int trickleMs = canned->trickleMs;
        res.set_chunked_content_provider(
            canned->contentType, [body, trickleMs](size_t offset, httplib::DataSink& sink) {
                if (offset >= body->size()) {
                    sink.done();
                    return true;
                }
                if (trickleMs > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(trickleMs));
                // A 150,000 byte body goes out as 65,536, 65,536 and 18,928 bytes; with trickleMs
                // 20, a 10 byte body takes 10 calls and at least 200 ms.
                const size_t n = trickleMs > 0 ? 1 : std::min<size_t>(64 * 1024, body->size() - offset);
                return sink.write(body->data() + offset, n);
            });
    } else if (canned && canned->hasBody) {
        res.status = canned->status;
        res.set_content(canned->body, canned->contentType.c_str());
    } else {
        // The handler is copied out so that it runs without the lock; a slow one holds up no other
        // lookup.
        httplib::Server::Handler route;
        {
            std::lock_guard<std::mutex> lock(routesMutex_);
            auto it = routes_.find(req.method + " " + req.path);
            if (it != routes_.end())
                route = it->second;
        }
        if (route)
            route(req, res);
        else
            replyJson(res, {{"message", "no such endpoint: " + req.path}}, 404);
    }
    log_.leave();
}

void SimService::replyJson(httplib::Response& res, const nlohmann::json& body, int status)
{
    res.status = status;
    res.set_content(body.dump(), "application/json; charset=utf-8");
}

// Goes from token to user name to account record, and returns a copy. A known token whose user
// name matches no account gives nullopt too.
std::optional<nlohmann::json> SimService::accountForToken(const std::string& token)
{
    std::lock_guard<std::mutex> lock(stateMutex_);
    const auto& tokens = state_["tokens"];
    auto it = tokens.find(token);
    if (token.empty() || it == tokens.end())
        return std::nullopt;
    for (const auto& account : state_.value("accounts", nlohmann::json::array()))
        if (account.value("username", "") == it->get<std::string>())
            return account;
    return std::nullopt;
}

std::string SimService::issueToken(const std::string& username)
{
    std::lock_guard<std::mutex> lock(stateMutex_);
    // The counter keeps the tokens of one run apart, and the clock part, below 100000, makes a
    // repeat in a later run unlikely. Older tokens of the user stay valid.
    const std::string token =
        "tok-" + username + "-" + std::to_string(++tokenCounter_) + "-" +
        std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 100000);
    state_["tokens"][token] = username;
    return token;
}

void SimService::installControls()
{
    server_.Get("/sim/requests", [this](const httplib::Request& req, httplib::Response& res) {
        replyJson(res, log_.entries(req.get_param_value("path")));
    });
    server_.Delete("/sim/requests", [this](const httplib::Request&, httplib::Response& res) {
        log_.clear();
        replyJson(res, {{"ok", true}});
    });
    server_.Get("/sim/stats",
                [this](const httplib::Request&, httplib::Response& res) { replyJson(res, log_.stats()); });
    server_.Post("/sim/canned", [this](const httplib::Request& req, httplib::Response& res) {
        const auto spec = nlohmann::json::parse(req.body, nullptr, false);
        std::string error;
        if (!canned_.set(spec, &error))
            return replyJson(res, {{"error", error}}, 400);
        replyJson(res, {{"ok", true}});
    });
    server_.Delete("/sim/canned", [this](const httplib::Request&, httplib::Response& res) {
        canned_.clear();
        replyJson(res, {{"ok", true}});
    });
    server_.Post("/sim/quit", [this](const httplib::Request&, httplib::Response& res) {
        replyJson(res, {{"ok", true}});
        // stop() runs on a thread of its own so that this worker can finish its reply; run() then
        // returns.
        std::thread([this] { server_.stop(); }).detach();
    });
}

int SimService::bind(const std::string& host, int port)
{
    // Port 0 lets the system choose a free port.
    if (port == 0)
        return server_.bind_to_any_port(host);
    return server_.bind_to_port(host, port) ? port : -1;
}

void SimService::run()
{
    server_.listen_after_bind();
}

void SimService::stop()
{
    server_.stop();
}

} // namespace simcloud
