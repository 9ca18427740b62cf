// The stand-in service's actions on rented phones. Each action the service
// would carry out on a phone is recorded on that phone's event list
// ({"type": "service", "action": path's last part, ...}), where tests read
// it under /sim/phones/<id>/events.
#include "simcloud/ActionAreas.h"
#include "simcloud/ScriptedReplies.h"
#include "simcloud/SimService.h"
#include "simcloud/phones/PhoneFarm.h"

#include <algorithm>

namespace simcloud {

namespace {

using json = nlohmann::json;

// Answered whenever the request's token leads to no account.
const char* const signedOut = "登录已失效，请重新登录";

// The values of a repeated "name[]" field, in arrival order.
std::vector<std::string> listParam(const httplib::Request& req, const std::string& name)
{
    std::vector<std::string> values;
    // Forms send a list by repeating the field, so devicesID[]=a and devicesID[]=b give {a, b}.
    // Duplicates are kept, and a field that is absent gives an empty list.
    const std::string key = name + "[]";
    for (size_t i = 0, n = req.get_param_value_count(key); i < n; ++i)
        values.push_back(req.get_param_value(key, i));
    return values;
}

bool hasDevice(SimService& service, const std::string& id)
{
    // Takes the state lock itself, and std::mutex is not recursive: call this, and unknownDevice,
    // only while not holding it.
    std::lock_guard<std::mutex> lock(service.stateMutex());
    for (const auto& d : service.state()["devices"])
        if (d.value("id", "") == id)
            return true;
    return false;
}

// The first id of the list that the account does not hold; "" when all are known.
std::string unknownDevice(SimService& service, const std::vector<std::string>& ids)
{
    // An empty id is reported as "(empty)", because an empty result already means that all ids are
    // known.
    for (const auto& id : ids)
        if (!hasDevice(service, id))
            return id.empty() ? std::string("(empty)") : id;
    return std::string();
}

// DeviceNew, DeviceRest and DeviceRestart answer in "data" -> "msg".
void registerPhoneAction(SimService& service, PhoneFarm& phones, const std::string& action)
{
    // The handler runs long after this function has returned, so it keeps its own copy of action.
    // The service and the phones are held by reference and must outlive the routes.
    service.on(
        "POST", "/api/pulvane/" + action,
        [&service, &phones, action](const httplib::Request& req, httplib::Response& res) {
            if (!service.accountForToken(req.get_param_value("token")))
                return SimService::replyJson(res, {{"message", signedOut}, {"data", {{"msg", signedOut}}}});
            const auto ids = listParam(req, "devicesID");
            // An empty list needs its own answer, since unknownDevice finds nothing wrong with it.
            if (ids.empty())
                return SimService::replyJson(res,
                                             {{"message", "操作失败"}, {"data", {{"msg", "请选择设备"}}}});
            const std::string unknown = unknownDevice(service, ids);
            if (!unknown.empty())
                return SimService::replyJson(
                    res, {{"message", "操作失败"}, {"data", {{"msg", "设备不存在：" + unknown}}}});
            // A scripted reply ends the request before the loop below, so no phone gets an event
            // for it.
            if (const auto scripted = scriptedReply(service, action, ids))
                return SimService::replyJson(res, *scripted);
            // One event per listed id, and only once all of them are known: a single unknown id
            // leaves every phone without one.
            for (const auto& id : ids)
                phones.recordServiceEvent(id, {{"type", "service"}, {"action", action}});
            SimService::replyJson(res, {{"message", "操作成功"}, {"data", {{"msg", "OK"}}}});
        });
}

} // namespace

void registerDeviceActionApi(SimService& service, PhoneFarm& phones)
{
    registerPhoneAction(service, phones, "DeviceNew");
    registerPhoneAction(service, phones, "DeviceRest");
    registerPhoneAction(service, phones, "DeviceRestart");

    // A screenshot task runs until it has been asked about once, then is done.
    service.on(
        "POST", "/api/pulvane/DeviceScreenshot",
        [&service, &phones](const httplib::Request& req, httplib::Response& res) {
            if (!service.accountForToken(req.get_param_value("token")))
                return SimService::replyJson(res, {{"message", signedOut}});
            const auto ids = listParam(req, "devicesID");
            // An empty list is turned into the name "(none)", so it shares the error answer for
            // unknown devices.
            const std::string unknown = ids.empty() ? std::string("(none)") : unknownDevice(service, ids);
            // The message reads as success even here. The failure shows in "data", which is an
            // object with "msg" instead of the array of tasks.
            if (!unknown.empty())
                return SimService::replyJson(
                    res, {{"message", "操作成功"}, {"data", {{"msg", "设备不存在：" + unknown}}}});
            json tasks = json::array();
            {
                std::lock_guard<std::mutex> lock(service.stateMutex());
                json& state = service.state();
                for (const auto& id : ids) {
                    // Task numbers come from a counter kept in the state. With no counter yet, two
                    // devices get 5001 and 5002 and the next request starts at 5003. The lock is
                    // held over the whole loop, so two requests cannot draw the same number.
                    const long taskId = state.value("nextScreenshotTask", 5001L);
                    state["nextScreenshotTask"] = taskId + 1;
                    // The number becomes text because JSON object keys are strings; the task query
                    // looks it up by the text it receives. queries starts at 0, meaning not asked
                    // about yet.
                    state["screenshotTasks"][std::to_string(taskId)] = {{"device", id}, {"queries", 0}};
                    tasks.push_back({{"taskId", taskId}, {"deviceId", id}});
                }
            }
            // The events are recorded from the local task list, after the state lock is released.
            for (const auto& t : tasks)
                phones.recordServiceEvent(
                    t["deviceId"].get<std::string>(),
                    {{"type", "service"}, {"action", "DeviceScreenshot"}, {"taskId", t["taskId"]}});
            SimService::replyJson(res, {{"message", "操作成功"}, {"data", tasks}});
        });

    service.on(
        "POST", "/api/pulvane/DeviceScreenshotTaskQuery",
        [&service](const httplib::Request& req, httplib::Response& res) {
            if (!service.accountForToken(req.get_param_value("token")))
                return SimService::replyJson(res, {{"message", signedOut}});
            const auto ids = listParam(req, "taskID");
            // The request must carry save=1 as well as at least one task id.
            if (ids.empty() || req.get_param_value("save") != "1")
                return SimService::replyJson(res, {{"message", "操作成功"}, {"data", {{"msg", "参数错误"}}}});
            json statuses = json::array();
            std::lock_guard<std::mutex> lock(service.stateMutex());
            // This is a reference into the state, so the lock stays held until the handler
            // returns. If no task was ever made, operator[] creates a null entry here, which the
            // is_object() test below catches.
            json& tasks = service.state()["screenshotTasks"];
            for (const auto& id : ids) {
                // The first unknown task ends the request, but tasks listed before it keep their
                // raised query count.
                if (!tasks.is_object() || !tasks.contains(id))
                    return SimService::replyJson(
                        res, {{"message", "操作成功"}, {"data", {{"msg", "任务不存在：" + id}}}});
                json& task = tasks[id];
                // The count before this query decides the answer: at 0 the task is reported as
                // running (6), from then on as done (7). An id listed twice in one request
                // therefore gives 6 and then 7.
                const int queries = task.value("queries", 0);
                task["queries"] = queries + 1;
                // stol gets only ids that matched a stored key, and DeviceScreenshot writes those
                // keys as decimal numbers.
                statuses.push_back({{"taskId", std::stol(id)}, {"taskStatus", queries == 0 ? 6 : 7}});
            }
            SimService::replyJson(res, {{"message", "操作成功"}, {"data", statuses}});
        });

    // Operations on an installed app: 1 start, 2 stop, 3 uninstall (removes
    // it from the phone's list), 4 clear its background.
    service.on(
        "POST", "/api/assets/AppOps",
        [&service, &phones](const httplib::Request& req, httplib::Response& res) {
            if (!service.accountForToken(req.get_param_value("token")))
                return SimService::replyJson(res, {{"message", signedOut}});
            const auto ids = listParam(req, "device");
            const std::string pkg = req.get_param_value("pkg_name");
            const std::string type = req.get_param_value("type");
            if (ids.empty() || pkg.empty() || (type != "1" && type != "2" && type != "3" && type != "4"))
                return SimService::replyJson(res, {{"message", "参数错误"}});
            // Must come before the lock below, as unknownDevice locks the same mutex.
            const std::string unknown = unknownDevice(service, ids);
            if (!unknown.empty())
                return SimService::replyJson(res, {{"message", "设备不存在：" + unknown}});
            {
                // One lock spans the check and the removal, so the app lists cannot change between
                // them. All phones are checked before any is touched: if the app is missing on
                // one, none loses it.
                std::lock_guard<std::mutex> lock(service.stateMutex());
                json& apps = service.state()["apps"];
                for (const auto& id : ids) {
                    // A phone without an entry counts as having no apps and gets the not-installed
                    // answer. The conditional yields a copy of the list, so this loop changes
                    // nothing in the state.
                    const json& list = apps.is_object() && apps.contains(id) ? apps[id] : json::array();
                    const bool installed = std::any_of(list.begin(), list.end(), [&pkg](const json& a) {
                        return a.value("package", "") == pkg;
                    });
                    if (!installed)
                        return SimService::replyJson(res, {{"message", "应用未安装：" + pkg}});
                }
                // Only uninstall alters the state; start, stop and clear leave their trace in the
                // phones' events alone.
                if (type == "3")
                    for (const auto& id : ids) {
                        // The check above proved that apps has this id, so operator[] adds no
                        // entry. A phone listed twice is harmless: the second pass finds nothing
                        // left to remove.
                        json& list = apps[id];
                        list.erase(
                            std::remove_if(list.begin(), list.end(),
                                           [&pkg](const json& a) { return a.value("package", "") == pkg; }),
                            list.end());
                    }
            }
            for (const auto& id : ids)
                phones.recordServiceEvent(
                    id, {{"type", "service"}, {"action", "AppOps"}, {"op", type}, {"pkg", pkg}});
            // Here the success text stands in "data" and the message is empty, unlike the replies
            // of the other actions.
            SimService::replyJson(res, {{"message", ""}, {"data", "操作成功"}});
        });

    service.on("POST", "/api/user/TransferCloudPhone",
               [&service, &phones](const httplib::Request& req, httplib::Response& res) {
                   if (!service.accountForToken(req.get_param_value("token")))
                       return SimService::replyJson(res, {{"message", signedOut}});
                   // One plain id, not a repeated "[]" field as in the other actions.
                   const std::string id = req.get_param_value("devices");
                   if (id.empty() || !hasDevice(service, id))
                       return SimService::replyJson(res, {{"message", "操作失败"}, {"data", "设备不存在"}});
                   if (const auto scripted = scriptedReply(service, "TransferCloudPhone", {id}))
                       return SimService::replyJson(res, *scripted);
                   // The transfer is only recorded; the device stays in the state's list.
                   phones.recordServiceEvent(id, {{"type", "service"}, {"action", "TransferCloudPhone"}});
                   SimService::replyJson(res, {{"message", "成功"}, {"data", "转移成功"}});
               });
}

void registerDeviceControls(SimService& service)
{
    service.server().Get("/sim/devices", [&service](const httplib::Request&, httplib::Response& res) {
        // Asks for no token. The reply is collected under the lock and sent after it is released.
        json list = json::array();
        {
            std::lock_guard<std::mutex> lock(service.stateMutex());
            const json& state = service.state();
            // The default object matters: contains() is false on it for every id, so each device
            // then gets an empty app list.
            const json apps = state.value("apps", json::object());
            // Each device is taken by value, so the added "apps" member appears in the reply and
            // not in the stored record.
            for (json d : state.value("devices", json::array())) {
                const std::string id = d.value("id", "");
                d["apps"] = apps.contains(id) ? apps[id] : json::array();
                list.push_back(std::move(d));
            }
        }
        SimService::replyJson(res, list);
    });
}

} // namespace simcloud
