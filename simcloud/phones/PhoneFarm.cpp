/*
 * Runs the phone farm's control port and its HTTP test routes. start() binds the port, starts the
 * phones and then a thread that accepts clients; each socket goes to a PhoneConnection, whose
 * login comes back through resolve() to find a phone by instance code. The phone list and both
 * maps are filled in the constructor and left alone afterwards, so threads read them without a
 * lock; the connection list does change and has its own mutex. stop() winds down in a fixed order:
 * accept thread, connections, phones, descriptors.
 */
#include "simcloud/phones/PhoneFarm.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include <httplib.h>

#include "simcloud/phones/PhoneConnection.h"
#include "simcloud/phones/SimPhone.h"

namespace simcloud {

namespace proto = swplay::proto;
using json = nlohmann::json;

// The two maps hold plain pointers to phones owned by the phones vector, so an entry must not
// outlive its phone. wakeFd exists to end the poll in acceptLoop() early when stop() is called.
struct PhoneFarm::Impl {
    std::vector<std::unique_ptr<SimPhone>> phones;
    std::map<std::string, SimPhone*> byId;
    std::map<std::string, SimPhone*> byInstance;
    std::string host;
    int port = 0;
    int listenFd = -1;
    int wakeFd = -1;
    std::atomic<bool> stopping{false};
    std::thread acceptThread;
    std::mutex connectionsMutex; // guards connections
    std::vector<std::shared_ptr<PhoneConnection>> connections;

    // Runs through the callback given to each connection. On null, code and why tell which check
    // failed; the session id is judged by the phone in acceptLogin(), which fills both in when it
    // refuses.
    SimPhone* resolve(const proto::LoginMsg& login, int32_t& code, std::string& why)
    {
        if (login.version != proto::kVersion) {
            code = proto::kLoginBadVersion;
            why = "protocol version " + std::to_string(login.version) + " not spoken here";
            return nullptr;
        }
        auto it = byInstance.find(login.instanceCode);
        if (it == byInstance.end()) {
            code = proto::kLoginUnknownInstance;
            why = "no phone with that instance code";
            return nullptr;
        }
        return it->second->acceptLogin(login, code, why) ? it->second : nullptr;
    }

    // Clears out connections that have ended. stop() comes before erase so that the connection's
    // thread is over before the list lets go of it. This runs on the accept thread, which keeps
    // the rule that a connection is not stopped from its own thread.
    void reap()
    {
        std::lock_guard<std::mutex> lock(connectionsMutex);
        for (auto it = connections.begin(); it != connections.end();) {
            if ((*it)->finished()) {
                (*it)->stop();
                it = connections.erase(it);
            } else {
                ++it;
            }
        }
    }

    void acceptLoop()
    {
        while (!stopping) {
            pollfd p[2] = {{listenFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
            // The one-second timeout lets reap() run even when no client comes. After EINTR the
            // revents are still 0 from the initialiser, so the pass goes on to the next round
            // without accepting.
            if (poll(p, 2, 1000) < 0 && errno != EINTR)
                break;
            reap();
            if (stopping)
                break;
            if (!(p[0].revents & POLLIN))
                continue;
            int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            int one = 1;
            // Turns off Nagle's algorithm, so a small message is not held back until earlier data
            // is acknowledged.
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            auto connection = std::make_shared<PhoneConnection>(
                fd, [this](const proto::LoginMsg& login, int32_t& code, std::string& why) {
                    return resolve(login, code, why);
                });
            {
                std::lock_guard<std::mutex> lock(connectionsMutex);
                // Listed before its thread starts. stop() joins the accept thread first and takes
                // the list afterwards, so it finds this connection there.
                connections.push_back(connection);
            }
            connection->start();
        }
    }
};

PhoneFarm::PhoneFarm(std::vector<PhoneSpec> phones) : d(std::make_unique<Impl>())
{
    for (auto& spec : phones) {
        auto phone = std::make_unique<SimPhone>(spec);
        // The unique_ptr keeps the phone at one address while the vector grows, so the map
        // pointers stay valid. For a repeated device id the map keeps the later phone, though both
        // stay in phones.
        d->byId[spec.deviceId] = phone.get();
        // A phone without an instance code gets no entry for logins but can still be reached over
        // HTTP.
        if (!spec.instanceCode.empty())
            d->byInstance[spec.instanceCode] = phone.get();
        d->phones.push_back(std::move(phone));
    }
}

PhoneFarm::~PhoneFarm()
{
    stop();
}

bool PhoneFarm::start(const std::string& host, int port)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    // Takes a numeric IPv4 address; a host name such as localhost fails here.
    if (inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1)
        return false;
    d->listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (d->listenFd < 0)
        return false;
    int one = 1;
    // Has to be set before bind. It lets a restarted program take the port while old connections
    // linger in TIME_WAIT.
    setsockopt(d->listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    socklen_t len = sizeof addr;
    if (::bind(d->listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(d->listenFd, 128) != 0 ||
        getsockname(d->listenFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(d->listenFd);
        d->listenFd = -1;
        return false;
    }
    d->host = host;
    // getsockname has overwritten addr with the bound address, so a request for port 0 gives the
    // number the system picked.
    d->port = ntohs(addr.sin_port);
    // If this fails wakeFd is -1, an entry poll ignores; acceptLoop() then notices stopping at its
    // next timeout.
    d->wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Phones start before the accept thread, so a client that gets in finds its phone already
    // running.
    for (auto& phone : d->phones)
        phone->start();
    d->acceptThread = std::thread([this] { d->acceptLoop(); });
    return true;
}

int PhoneFarm::port() const
{
    return d->port;
}

void PhoneFarm::stop()
{
    // stopping is not reset, so a stop is final. The exchange turns a second call, such as the one
    // from the destructor, into a no-op.
    if (d->stopping.exchange(true))
        return;
    if (d->wakeFd >= 0) {
        uint64_t one = 1;
        ssize_t r = ::write(d->wakeFd, &one, sizeof one);
        (void)r;
    }
    if (d->acceptThread.joinable())
        d->acceptThread.join();
    std::vector<std::shared_ptr<PhoneConnection>> connections;
    {
        std::lock_guard<std::mutex> lock(d->connectionsMutex);
        connections.swap(d->connections);
    }
    // Drops the whole list before waiting on any of it, so the connections wind down side by side
    // and not one after another.
    for (auto& c : connections)
        c->drop();
    for (auto& c : connections)
        c->stop();
    // Phones go after the connections, whose threads may still be calling into them until stopped.
    for (auto& phone : d->phones)
        phone->stop();
    if (d->listenFd >= 0)
        ::close(d->listenFd);
    if (d->wakeFd >= 0)
        ::close(d->wakeFd);
    d->listenFd = d->wakeFd = -1;
}

namespace {

void reply(httplib::Response& res, const json& body, int status = 200)
{
    res.status = status;
    // dump() would throw on invalid UTF-8 by default. Recorded text events carry raw client bytes,
    // so bad sequences are replaced instead.
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

} // namespace

bool PhoneFarm::recordServiceEvent(const std::string& deviceId, json event)
{
    // byId is fixed after construction, so it is read without a lock.
    auto it = d->byId.find(deviceId);
    if (it == d->byId.end())
        return false;
    it->second->recordServiceEvent(std::move(event));
    return true;
}

void PhoneFarm::registerRoutes(httplib::Server& server)
{
    // The handlers keep this plain pointer, so the farm must outlive the server's use of these
    // routes.
    Impl* d = this->d.get();
    // Looks up the id captured from the path and answers 404 itself, so a handler that gets null
    // just returns.
    auto phoneOf = [d](const httplib::Request& req, httplib::Response& res) -> SimPhone* {
        auto it = d->byId.find(std::string(req.matches[1]));
        if (it == d->byId.end()) {
            reply(res, {{"error", "no such phone"}}, 404);
            return nullptr;
        }
        return it->second;
    };

    server.Get("/sim/phones", [d](const httplib::Request&, httplib::Response& res) {
        json list = json::array();
        for (auto& phone : d->phones)
            list.push_back(phone->describe());
        reply(res, list);
    });
    server.Get(R"(/sim/phones/([^/]+))", [phoneOf](const httplib::Request& req, httplib::Response& res) {
        if (SimPhone* phone = phoneOf(req, res))
            reply(res, phone->describe());
    });
    server.Get(R"(/sim/phones/([^/]+)/events)",
               [phoneOf](const httplib::Request& req, httplib::Response& res) {
                   if (SimPhone* phone = phoneOf(req, res))
                       reply(res, phone->events(req.get_param_value("type")));
               });
    server.Delete(R"(/sim/phones/([^/]+)/events)",
                  [phoneOf](const httplib::Request& req, httplib::Response& res) {
                      if (SimPhone* phone = phoneOf(req, res)) {
                          phone->clearEvents();
                          reply(res, {{"ok", true}});
                      }
                  });
    server.Get(R"(/sim/phones/([^/]+)/connect)",
               [phoneOf, d](const httplib::Request& req, httplib::Response& res) {
                   if (SimPhone* phone = phoneOf(req, res)) {
                       const PhoneSpec& s = phone->spec();
                       // Joins instance code, host, port and session id with commas. Until start()
                       // succeeds the host is empty and the port 0.
                       reply(res, {{"connect", s.instanceCode + "," + d->host + "," +
                                                   std::to_string(d->port) + "," + s.sessionId}});
                   }
               });
    server.Post(R"(/sim/phones/([^/]+)/control)",
                [phoneOf](const httplib::Request& req, httplib::Response& res) {
                    SimPhone* phone = phoneOf(req, res);
                    if (!phone)
                        return;
                    // With exceptions switched off, bad JSON gives a discarded value, which is not
                    // an object and so falls into the 400 below.
                    json body = json::parse(req.body, nullptr, false);
                    if (!body.is_object() || !body.contains("action") || !body["action"].is_string()) {
                        reply(res, {{"error", "body must be a JSON object with an action"}}, 400);
                        return;
                    }
                    const std::string action = body["action"];
                    bool ok = true;
                    // value() returns its default for a missing key but throws for one of the
                    // wrong type. A missing rotation becomes -1, which setRotation() refuses,
                    // while a rotation given as a string lands in the catch; both end as a 400.
                    try {
                        if (action == "drop") {
                            phone->dropConnections();
                        } else if (action == "clipboard") {
                            phone->sendClipboard(body.value("text", ""));
                        } else if (action == "playInfo") {
                            phone->sendPlayInfo(body.value("text", ""));
                        } else if (action == "rotation") {
                            ok = phone->setRotation(body.value("rotation", -1));
                        } else if (action == "sourceSize") {
                            ok = phone->setSourceSize(body.value("width", 0), body.value("height", 0));
                        } else if (action == "animate") {
                            phone->setAnimate(body.value("on", true));
                        } else if (action == "refuseLogins") {
                            phone->refuseLogins(body.value("count", 1));
                        } else {
                            reply(res, {{"error", "unknown action " + action}}, 400);
                            return;
                        }
                    } catch (const json::exception&) {
                        ok = false;
                    }
                    if (ok)
                        reply(res, {{"ok", true}});
                    else
                        reply(res, {{"error", "bad value for " + action}}, 400);
                });
}

} // namespace simcloud
