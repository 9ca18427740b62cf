// File transfer of the stand-in service.
//   POST /api/upload/v2/GetUploadToken  fileName -> "data" token, "size_limit"
//   POST /storage/upload                multipart token, key, file -> {"key","hash"}
//   POST /api/upload/v2/UploadToMobile  fileName, devicesID[] -> "data" [task id]
//   POST /api/upload/GetTaskInfo        taskID[] -> "data" [{"taskStatus": s}]
// A task runs through a script of steps, one per query, the last repeating:
// a number is that status, "missing" a record without "taskStatus", "text"
// the status as a string, "fail" a refused query, "garbage" a reply that is
// not JSON. The default script is 5, 6, 7. A phone receives the object when
// its task answers 7.
// Test controls:
//   POST /sim/transfer/config   {"sizeLimit": n | null}  (null: no "size_limit")
//   POST /sim/transfer/script   {"device": id, "steps": [...]} for the next task of that device
//   GET  /sim/transfer/objects  [{"key","size","sha256"}]
//   GET  /sim/transfer/tasks    [{"id","device","key","queries"}]
//   GET  /sim/transfer/received?device=ID  [{"name","size","sha256"}]
//   POST /sim/transfer/reset
#include "simcloud/SimService.h"
#include "simcloud/TransferArea.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <deque>
#include <map>
#include <memory>

namespace simcloud {

namespace {

using json = nlohmann::json;

// Goes out as "message" with status 200 and no "data", as the other refusals of the /api/ routes
// here do.
const char* const signedOut = "登录已失效，请重新登录";

struct StoredObject {
    std::shared_ptr<const std::string> bytes;
    std::string sha256;
};

// One push of one object to one device. Only the key is kept, so the object is looked up when the
// task delivers it, and a newer upload under that name is what arrives.
struct Task {
    std::string device;
    std::string key;
    json steps;
    // Queries answered so far, refused ones included; also the index of the next step.
    size_t queries = 0;
};

// Shared by the route handlers, which hold a shared_ptr to it, so it lives as long as they do. No
// handler takes the service's state mutex while holding this one: account tokens are checked
// first.
struct TransferState {
    std::mutex mutex; // guards everything below
    // Empty means that upload token replies carry no "size_limit". The limit is only announced;
    // the upload route does not compare sizes with it.
    std::optional<long long> sizeLimit;
    std::map<std::string, std::string> tokens; // upload token -> the key it was issued for
    std::map<std::string, StoredObject> objects;
    std::map<std::string, Task> tasks;
    // Ids in creation order; the map sorts them as text, with task-10 before task-2.
    std::vector<std::string> taskOrder;
    // Used first in, first out: two scripts posted for a device serve its next two tasks.
    std::map<std::string, std::deque<json>> scripts; // device -> scripts of its next tasks
    std::map<std::string, json> received;            // device -> files
    // Numbers both upload tokens and tasks: a token that takes 1 is followed by task-2.
    long counter = 0;
};

std::string sha256Hex(const std::string& bytes)
{
    return QCryptographicHash::hash(QByteArray::fromRawData(bytes.data(), static_cast<int>(bytes.size())),
                                    QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

// Accepts a list field with or without "[]"; the bracketed name wins. Just the first value is
// read, and a missing field gives an empty string, which the callers turn into a refusal.
std::string firstListParam(const httplib::Request& req, const std::string& name)
{
    return req.has_param(name + "[]") ? req.get_param_value(name + "[]") : req.get_param_value(name);
}

// The order a client follows: get a token for a name, upload the bytes with it, push the name to a
// device, then query the task until its status says it is done.
void registerServiceRoutes(SimService& service, const std::shared_ptr<TransferState>& st)
{
    service.on("POST", "/api/upload/v2/GetUploadToken",
               [&service, st](const httplib::Request& req, httplib::Response& res) {
                   if (!service.accountForToken(req.get_param_value("token")))
                       return SimService::replyJson(res, {{"message", signedOut}});
                   const std::string key = req.get_param_value("fileName");
                   if (key.empty())
                       return SimService::replyJson(res, {{"message", "文件名不能为空"}});
                   std::lock_guard<std::mutex> lock(st->mutex);
                   const std::string token = "up-" + std::to_string(++st->counter) + "-" +
                                             sha256Hex(key + std::to_string(st->counter)).substr(0, 16);
                   st->tokens[token] = key;
                   json reply = {{"message", ""}, {"data", token}};
                   if (st->sizeLimit)
                       reply["size_limit"] = *st->sizeLimit;
                   SimService::replyJson(res, reply);
               });

    service.on("POST", "/storage/upload", [st](const httplib::Request& req, httplib::Response& res) {
        if (!req.has_file("token") || !req.has_file("key") || !req.has_file("file"))
            return SimService::replyJson(res, {{"error", "token, key and file are required"}}, 400);
        const std::string token = req.get_file_value("token").content;
        const std::string key = req.get_file_value("key").content;
        // Copied and hashed before the lock is taken, so a large upload does not hold up the other
        // routes.
        auto bytes = std::make_shared<const std::string>(req.get_file_value("file").content);
        const std::string hash = sha256Hex(*bytes);
        std::lock_guard<std::mutex> lock(st->mutex);
        // The token is looked up but not used up, so a repeated upload with it replaces the stored
        // object.
        auto it = st->tokens.find(token);
        if (it == st->tokens.end())
            return SimService::replyJson(res, {{"error", "bad token"}}, 401);
        // A token issued for a.apk but sent with key b.apk ends here; one that was never issued
        // got 401 above.
        if (it->second != key)
            return SimService::replyJson(res, {{"error", "key doesn't match with scope"}}, 403);
        // Objects live in memory under their name; the name never becomes a path.
        st->objects[key] = StoredObject{std::move(bytes), hash};
        SimService::replyJson(res, {{"key", key}, {"hash", hash}});
    });

    service.on("POST", "/api/upload/v2/UploadToMobile",
               [&service, st](const httplib::Request& req, httplib::Response& res) {
                   if (!service.accountForToken(req.get_param_value("token")))
                       return SimService::replyJson(res, {{"message", signedOut}});
                   const std::string key = req.get_param_value("fileName");
                   const std::string device = firstListParam(req, "devicesID");
                   std::lock_guard<std::mutex> lock(st->mutex);
                   if (!st->objects.count(key))
                       return SimService::replyJson(res, {{"message", "文件不存在：" + key}});
                   if (device.empty())
                       return SimService::replyJson(res, {{"message", "请选择设备"}});
                   Task task{device, key, json::array({5, 6, 7})};
                   auto script = st->scripts.find(device);
                   // A deque emptied by earlier tasks stays in the map, hence the second test;
                   // front() on an empty deque is undefined.
                   if (script != st->scripts.end() && !script->second.empty()) {
                       task.steps = script->second.front();
                       script->second.pop_front();
                   }
                   const std::string id = "task-" + std::to_string(++st->counter);
                   st->tasks[id] = task;
                   // Goes with the insert above, as the task list walks this vector and not the
                   // map.
                   st->taskOrder.push_back(id);
                   SimService::replyJson(res, {{"message", ""}, {"data", json::array({id})}});
               });

    service.on("POST", "/api/upload/GetTaskInfo",
               [&service, st](const httplib::Request& req, httplib::Response& res) {
                   if (!service.accountForToken(req.get_param_value("token")))
                       return SimService::replyJson(res, {{"message", signedOut}});
                   const std::string id = firstListParam(req, "taskID");
                   std::lock_guard<std::mutex> lock(st->mutex);
                   auto it = st->tasks.find(id);
                   if (it == st->tasks.end())
                       return SimService::replyJson(res, {{"message", "任务不存在"}});
                   Task& task = it->second;
                   const json& steps = task.steps;
                   // The last step repeats: with 5, 6, 7 the queries numbered 0, 1, 2, 3 read
                   // index 0, 1, 2, 2 and answer 5, 6, 7, 7. An empty script is handled first,
                   // because size() - 1 would wrap around; it answers 7 at once.
                   const json step =
                       steps.empty() ? json(7) : steps[std::min(task.queries, steps.size() - 1)];
                   // Counted before the outcomes below, so a refused or garbage answer also moves
                   // the script on.
                   ++task.queries;
                   if (step == "fail")
                       return SimService::replyJson(res, {{"message", "查询失败"}});
                   if (step == "garbage") {
                       res.set_content("<html>busy</html>", "text/html");
                       return;
                   }
                   // A "missing" step, or any other unknown word, fits no branch and leaves the
                   // record empty.
                   json record = json::object();
                   if (step == "text")
                       record["taskStatus"] = "7";
                   else if (step.is_number_integer())
                       record["taskStatus"] = step;
                   // Only the number 7 delivers. "text" sends "7" as a string, yet adds nothing to
                   // the received list.
                   if (step == 7) {
                       // Objects and tasks are cleared only together, so the key of a live task is
                       // still in the map.
                       const StoredObject& object = st->objects[task.key];
                       json& files = st->received[task.device];
                       if (!files.is_array())
                           files = json::array();
                       files.push_back({{"name", task.key},
                                        {"size", object.bytes ? object.bytes->size() : 0},
                                        {"sha256", object.sha256}});
                   }
                   SimService::replyJson(res, {{"message", ""}, {"data", json::array({record})}});
               });
}

// Binds to the server directly, so these requests skip the dispatcher and its log. They work on
// the same state as the service routes, under the same mutex.
void registerControls(SimService& service, const std::shared_ptr<TransferState>& st)
{
    httplib::Server& server = service.server();
    server.Post("/sim/transfer/config", [st](const httplib::Request& req, httplib::Response& res) {
        const json body = json::parse(req.body, nullptr, false);
        // The field must be there even to remove the limit: {} is refused, while null or any other
        // non-integer clears it.
        if (!body.is_object() || !body.contains("sizeLimit"))
            return SimService::replyJson(res, {{"error", "body must hold sizeLimit"}}, 400);
        std::lock_guard<std::mutex> lock(st->mutex);
        if (body["sizeLimit"].is_number_integer())
            st->sizeLimit = body["sizeLimit"].get<long long>();
        else
            st->sizeLimit.reset();
        SimService::replyJson(res, {{"ok", true}});
    });
    server.Post("/sim/transfer/script", [st](const httplib::Request& req, httplib::Response& res) {
        const json body = json::parse(req.body, nullptr, false);
        // A missing field reads as null and fails the same type tests. The steps themselves are
        // not checked here; GetTaskInfo interprets them.
        if (!body.is_object() || !body.value("device", json()).is_string() ||
            !body.value("steps", json()).is_array())
            return SimService::replyJson(res, {{"error", "body must hold device and steps"}}, 400);
        std::lock_guard<std::mutex> lock(st->mutex);
        st->scripts[body["device"].get<std::string>()].push_back(body["steps"]);
        SimService::replyJson(res, {{"ok", true}});
    });
    server.Get("/sim/transfer/objects", [st](const httplib::Request&, httplib::Response& res) {
        json list = json::array();
        std::lock_guard<std::mutex> lock(st->mutex);
        for (const auto& [key, object] : st->objects)
            list.push_back({{"key", key}, {"size", object.bytes->size()}, {"sha256", object.sha256}});
        SimService::replyJson(res, list);
    });
    server.Get("/sim/transfer/tasks", [st](const httplib::Request&, httplib::Response& res) {
        json list = json::array();
        std::lock_guard<std::mutex> lock(st->mutex);
        for (const auto& id : st->taskOrder) {
            const Task& t = st->tasks[id];
            list.push_back({{"id", id}, {"device", t.device}, {"key", t.key}, {"queries", t.queries}});
        }
        SimService::replyJson(res, list);
    });
    server.Get("/sim/transfer/received", [st](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard<std::mutex> lock(st->mutex);
        auto it = st->received.find(req.get_param_value("device"));
        SimService::replyJson(res, it == st->received.end() ? json::array() : it->second);
    });
    server.Post("/sim/transfer/reset", [st](const httplib::Request&, httplib::Response& res) {
        std::lock_guard<std::mutex> lock(st->mutex);
        // sizeLimit and counter are kept: a configured limit outlives a reset, and ids handed out
        // later do not repeat earlier ones.
        st->tokens.clear();
        st->objects.clear();
        st->tasks.clear();
        st->taskOrder.clear();
        st->scripts.clear();
        st->received.clear();
        SimService::replyJson(res, {{"ok", true}});
    });
}

} // namespace

// Makes the state that both sets of routes share. The fixture's limit is read once, here; later
// changes go through /sim/transfer/config.
void registerTransferApi(SimService& service)
{
    auto st = std::make_shared<TransferState>();
    {
        std::lock_guard<std::mutex> lock(service.stateMutex());
        // value() returns by value, and the const reference keeps that temporary alive to the end
        // of the block.
        const json& limit = service.state().value("uploadSizeLimit", json());
        if (limit.is_number_integer())
            st->sizeLimit = limit.get<long long>();
    }
    registerServiceRoutes(service, st);
    registerControls(service, st);
}

} // namespace simcloud
