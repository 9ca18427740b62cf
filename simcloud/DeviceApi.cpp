// The device area of the stand-in service. Each device of the state is a
// fixture record: "id", "name", "group" (a group name of "groups", or empty),
// "order", "status" (0 online, 1 maintenance, 2 expiring soon), "expiry"
// (seconds since the epoch), "tier", "serverToken", "instanceCode",
// "sessionId". Tests may add "statusBits" (the service's raw "Status"),
// "groupId" (a raw "GroupID"), "expirationText" (a raw "ExpirationTime") and
// "screenCastAnswer" (the text the screen-cast report answers with).
#include "simcloud/DeviceApi.h"
#include "simcloud/SimService.h"

#include <ctime>

namespace simcloud {

namespace {

using json = nlohmann::json;

const char* const signedOut = "登录已失效，请重新登录";
// The screen-cast answer for a device whose record sets none.
const char* const reconnectAllowed = "可以重连";

int statusBits(const json& device)
{
    // A raw value wins over "status", so tests can send bit combinations that the switch below
    // does not produce.
    if (device.contains("statusBits"))
        return device.value("statusBits", 0);
    // Turns the fixture's small number into the service's bits: 1 becomes 0x10 and 2 becomes 0x01.
    // Online, a missing status and any other number all give 0.
    switch (device.value("status", 0)) {
    case 1:
        return 0x10;
    case 2:
        return 0x01;
    default:
        return 0;
    }
}

int groupIdOf(const json& device, const json& groups)
{
    // A raw id wins even if no group has it, which lets a test send a device of an unknown group.
    if (device.contains("groupId"))
        return device.value("groupId", 0);
    const std::string name = device.value("group", "");
    if (name.empty())
        return 0;
    // The fixture links devices to groups by name, the service by number. With a group named "A"
    // with id 3, a device of group "A" gives 3. The first group of that name counts, and a name
    // not found gives 0, the same as no group.
    for (const auto& g : groups)
        if (g.value("name", "") == name)
            return g.value("id", 0);
    return 0;
}

std::string isoUtc(long long seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    // gmtime_r fills the caller's own struct, so handlers on several threads do not share gmtime's
    // static one. It converts to UTC, which the fixed "Z" in the format promises: 0 gives
    // "1970-01-01T00:00:00Z".
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

json listEntry(const json& device, const json& groups)
{
    // The raw text is sent unchanged, even if it is no date at all. Without it the expiry seconds
    // are formatted, and a record with neither shows the start of 1970.
    const std::string expiration = device.contains("expirationText") ? device.value("expirationText", "")
                                                                     : isoUtc(device.value("expiry", 0LL));
    // Maps a fixture record to the field names of the device list. Every field has a default, so a
    // record holding only an id still gives a complete entry.
    return {{"DevicesID", device.value("id", "")},  {"Name", device.value("name", "")},
            {"GroupID", groupIdOf(device, groups)}, {"OrdinalNumber", device.value("order", 0)},
            {"Status", statusBits(device)},         {"ServerToken", device.value("serverToken", "")},
            {"ExpirationTime", expiration},         {"ProductType", device.value("tier", 0)}};
}

json& devicesOf(json& state)
{
    // A missing or malformed list is replaced by an empty array in the state itself, so callers
    // can loop and append without checks. Call it with the state lock held, and use the returned
    // reference only as long as the lock is.
    if (!state.contains("devices") || !state["devices"].is_array())
        state["devices"] = json::array();
    return state["devices"];
}

} // namespace

void registerDeviceApi(SimService& service, const std::string& phoneHost, int phonePort)
{
    service.on("POST", "/api/user/GetDevicesList",
               [&service](const httplib::Request& req, httplib::Response& res) {
                   if (!service.accountForToken(req.get_param_value("token")))
                       return SimService::replyJson(res, {{"message", signedOut}});
                   json list = json::array();
                   {
                       std::lock_guard<std::mutex> lock(service.stateMutex());
                       // A copy of the groups, taken under the same lock as the devices, so names
                       // and ids in one reply belong together.
                       const json groups = service.state().value("groups", json::array());
                       for (const auto& device : devicesOf(service.state()))
                           list.push_back(listEntry(device, groups));
                   }
                   SimService::replyJson(res, {{"message", "获取成功"}, {"data", list}});
               });

    // The stream's connect information; controlPort is the last member of its
    // object, as the real service sends it.
    service.on("GET", "/api/pulvane/getPhoneConnectInfo",
               [&service, phoneHost, phonePort](const httplib::Request& req, httplib::Response& res) {
                   // The device's server token is the only key here; no account token is read.
                   const std::string token = req.get_param_value("serverToken");
                   // An empty object stands for not found. A match cannot be empty, since it holds
                   // at least its serverToken. The record is copied so that the reply can be built
                   // after the lock is released.
                   json::object_t found;
                   {
                       std::lock_guard<std::mutex> lock(service.stateMutex());
                       // An empty token matches nothing, so a device whose server token was
                       // dropped cannot be reached by sending none. The loop does not stop at a
                       // match: of two devices with the same token the later one is used.
                       for (const auto& device : devicesOf(service.state()))
                           if (!token.empty() && device.value("serverToken", "") == token)
                               found = device.get<json::object_t>();
                   }
                   if (found.empty())
                       return SimService::replyJson(res, {{"message", "serverToken无效"}, {"data", nullptr}});
                   const json device(found);
                   // ordered_json keeps the order of insertion. Plain json sorts its keys, which
                   // would put controlPort before instanceCode and sessionId, so keep these types
                   // and keep controlPort as the last assignment.
                   nlohmann::ordered_json data;
                   data["sessionId"] = device.value("sessionId", "");
                   data["instanceCode"] = device.value("instanceCode", "");
                   // Every device gets the same host and port; sessionId and instanceCode are what
                   // differ between them.
                   data["controlIp"] = phoneHost;
                   data["controlPort"] = phonePort;
                   nlohmann::ordered_json body;
                   body["message"] = "成功";
                   body["data"] = data;
                   res.status = 200;
                   res.set_content(body.dump(), "application/json; charset=utf-8");
               });

    service.on("POST", "/api/user/DeviceScreenCast",
               [&service](const httplib::Request& req, httplib::Response& res) {
                   if (!service.accountForToken(req.get_param_value("token")))
                       return SimService::replyJson(res, {{"message", signedOut}});
                   const std::string id = req.get_param_value("device_id");
                   std::string answer;
                   // A separate flag, because a test may set the answer to an empty text, which
                   // must not read as an unknown device.
                   bool known = false;
                   {
                       std::lock_guard<std::mutex> lock(service.stateMutex());
                       for (const auto& device : devicesOf(service.state()))
                           if (device.value("id", "") == id) {
                               known = true;
                               answer = device.value("screenCastAnswer", reconnectAllowed);
                           }
                   }
                   if (!known)
                       return SimService::replyJson(res, {{"message", "设备不存在"}});
                   // The answer travels as the single element of an array, with an empty message.
                   SimService::replyJson(res, {{"message", ""}, {"data", json::array({answer})}});
               });

    httplib::Server& server = service.server();
    // GET /sim/devices (with each device's apps) is served by the device-action controls.
    // Replaces the whole list (tests restore the fixture's list with it).
    server.Put("/sim/devices", [&service](const httplib::Request& req, httplib::Response& res) {
        // With exceptions turned off, a body that is not JSON gives a discarded value. That is no
        // array either, so one test covers both cases.
        const json list = json::parse(req.body, nullptr, false);
        if (!list.is_array())
            return SimService::replyJson(res, {{"error", "body must be a JSON array"}}, 400);
        std::lock_guard<std::mutex> lock(service.stateMutex());
        // Only the outer array is checked; the records are stored as sent.
        service.state()["devices"] = list;
        SimService::replyJson(res, {{"ok", true}});
    });
    // Adds a device, or changes the given fields of the device with that id
    // ({"id": ..., "serverToken": ""} drops its server token).
    server.Post("/sim/devices", [&service](const httplib::Request& req, httplib::Response& res) {
        const json change = json::parse(req.body, nullptr, false);
        // The id must be present and a string before the loop below reads it, because operator[]
        // on a const object requires the key to exist.
        if (!change.is_object() || !change.contains("id") || !change["id"].is_string())
            return SimService::replyJson(res, {{"error", "body must be a JSON object with an id"}}, 400);
        std::lock_guard<std::mutex> lock(service.stateMutex());
        json& devices = devicesOf(service.state());
        for (auto& device : devices)
            if (device.value("id", "") == change["id"]) {
                // update() overwrites the given top-level fields and keeps the others. A null is
                // stored as null and does not remove the field.
                device.update(change);
                return SimService::replyJson(res, {{"ok", true}, {"added", false}});
            }
        // A new record is stored just as sent; fields it lacks take their defaults when the list
        // is read.
        devices.push_back(change);
        SimService::replyJson(res, {{"ok", true}, {"added", true}});
    });
    // The pattern takes exactly one path segment as the id, so an id containing "/" does not match
    // this route.
    server.Delete(R"(/sim/devices/([^/]+))", [&service](const httplib::Request& req, httplib::Response& res) {
        const std::string id = req.matches[1];
        std::lock_guard<std::mutex> lock(service.stateMutex());
        json& devices = devicesOf(service.state());
        for (auto it = devices.begin(); it != devices.end(); ++it)
            if (it->value("id", "") == id) {
                // erase() invalidates the iterator, so the handler returns at once. Only the first
                // device with this id goes; a duplicate would need a second request.
                devices.erase(it);
                return SimService::replyJson(res, {{"ok", true}});
            }
        SimService::replyJson(res, {{"error", "no such device"}}, 404);
    });
}

} // namespace simcloud
