// The stand-in service's group edits and the per-device name and order.
// Groups are {"id", "name"}; a device's "group" holds its group's name ("" for
// none), so renames and deletions carry over to the devices.
#include "simcloud/ActionAreas.h"
#include "simcloud/ScriptedReplies.h"
#include "simcloud/SimService.h"

#include <algorithm>

namespace simcloud {

namespace {

using json = nlohmann::json;

const char* const signedOut = "登录已失效，请重新登录";

// Returns a pointer into the state's own array, so the caller must hold stateMutex and must not
// use the pointer after the array grows or shrinks. A missing "groups" becomes null, which
// iterates as empty and gives nullptr.
json* groupById(json& state, int id)
{
    for (auto& g : state["groups"])
        if (g.value("id", 0) == id)
            return &g;
    return nullptr;
}

// The same pointer rules as for groupById apply. Device ids are compared as text, so "07" and "7"
// are different devices, whereas group ids go through parseId and compare as numbers.
json* deviceById(json& state, const std::string& id)
{
    for (auto& d : state["devices"])
        if (d.value("id", "") == id)
            return &d;
    return nullptr;
}

// A decimal id as the client sends it; -1 when the text is not one.
int parseId(const std::string& text)
{
    // The limit of nine digits keeps the largest value, 999999999, within a 32-bit int, so stoi
    // cannot throw for overflow. "12" gives 12 and "007" gives 7, while "", "-3" and "1a" give -1.
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), ::isdigit))
        return -1;
    return std::stoi(text);
}

// Errors of the edits whose client reads "data" carry the text in both members.
void replyDataError(httplib::Response& res, const std::string& text)
{
    SimService::replyJson(res, {{"message", text}, {"data", text}});
}

} // namespace

// The edits check the token and the plain arguments first, then hold stateMutex from the first
// lookup until the reply is written. That keeps the pointers from groupById and deviceById valid
// and makes each edit appear to other requests as one step. Like the other handlers, these keep a
// reference to service.
void registerGroupEditApi(SimService& service)
{
    service.on("POST", "/api/user/AddGroup", [&service](const httplib::Request& req, httplib::Response& res) {
        if (!service.accountForToken(req.get_param_value("token")))
            return SimService::replyJson(res, {{"message", signedOut}});
        const std::string name = req.get_param_value("name");
        if (name.empty())
            return SimService::replyJson(res, {{"message", "分组名称不能为空"}});
        // One lock covers the name check, the choice of id and the append, so two simultaneous
        // requests cannot both create the same name or take the same id.
        std::lock_guard<std::mutex> lock(service.stateMutex());
        json& state = service.state();
        if (!state["groups"].is_array())
            state["groups"] = json::array();
        // The new id is one above the highest in use: groups 1 and 4 give 5, and an empty list
        // gives 1. Counting from 1 keeps 0 free, which ChangeDevicesGroup takes as "no group". The
        // id of a deleted last group can be given out again.
        int next = 1;
        for (const auto& g : state["groups"]) {
            // This returns before anything is appended, so a refused name leaves the list as it
            // was.
            if (g.value("name", "") == name)
                return SimService::replyJson(res, {{"message", "分组名称已存在"}});
            next = std::max(next, g.value("id", 0) + 1);
        }
        state["groups"].push_back({{"id", next}, {"name", name}});
        SimService::replyJson(res, {{"message", "创建成功"}, {"data", {{"ID", next}, {"GroupName", name}}}});
    });

    service.on("POST", "/api/user/UpdateGroup",
               [&service](const httplib::Request& req, httplib::Response& res) {
                   if (!service.accountForToken(req.get_param_value("token")))
                       return replyDataError(res, signedOut);
                   const std::string newName = req.get_param_value("newName");
                   if (newName.empty())
                       return replyDataError(res, "分组名称不能为空");
                   std::lock_guard<std::mutex> lock(service.stateMutex());
                   json& state = service.state();
                   // Text that is not a number becomes -1, which ends in the same "no such group"
                   // reply as an unknown id.
                   json* group = groupById(state, parseId(req.get_param_value("groupID")));
                   if (!group)
                       return replyDataError(res, "分组不存在");
                   // The old name must be copied before it is overwritten, because devices refer
                   // to their group by name and the loop below finds the members by it. Renaming
                   // "A" to "B" turns each device's "A" into "B" and leaves other devices alone.
                   const std::string oldName = group->value("name", "");
                   (*group)["name"] = newName;
                   for (auto& d : state["devices"])
                       if (d.value("group", "") == oldName)
                           d["group"] = newName;
                   SimService::replyJson(res, {{"message", "成功"}, {"data", "修改成功"}});
               });

    service.on("POST", "/api/user/DeleteGroup",
               [&service](const httplib::Request& req, httplib::Response& res) {
                   if (!service.accountForToken(req.get_param_value("token")))
                       return replyDataError(res, signedOut);
                   std::lock_guard<std::mutex> lock(service.stateMutex());
                   json& state = service.state();
                   const int id = parseId(req.get_param_value("groupID"));
                   json* group = groupById(state, id);
                   if (!group)
                       return replyDataError(res, "分组不存在");
                   // Copied before the erase, since group points into the array that the erase
                   // rearranges; after it, neither the pointer nor a reference to the name could
                   // be used.
                   const std::string name = group->value("name", "");
                   auto& groups = state["groups"];
                   // remove_if moves the groups to keep to the front and erase cuts off the rest,
                   // so every entry with this id goes, not just the one found above.
                   groups.erase(std::remove_if(groups.begin(), groups.end(),
                                               [id](const json& g) { return g.value("id", 0) == id; }),
                                groups.end());
                   for (auto& d : state["devices"])
                       if (d.value("group", "") == name)
                           d["group"] = "";
                   SimService::replyJson(res, {{"message", "成功"}, {"data", "删除成功"}});
               });

    service.on("POST", "/api/user/ChangeDevicesGroup",
               [&service](const httplib::Request& req, httplib::Response& res) {
                   if (!service.accountForToken(req.get_param_value("token")))
                       return SimService::replyJson(res, {{"message", signedOut}});
                   // The client repeats "devicesID[]" once per device, so the count is the number
                   // of devices to move.
                   const size_t count = req.get_param_value_count("devicesID[]");
                   if (count == 0)
                       return SimService::replyJson(res, {{"message", "请选择设备"}});
                   std::lock_guard<std::mutex> lock(service.stateMutex());
                   json& state = service.state();
                   const int id = parseId(req.get_param_value("groupID"));
                   std::string name;
                   // Group 0 is no lookup: name stays empty, and the devices are taken out of
                   // their group. Any other id must exist, including the -1 that stands for
                   // unreadable text.
                   if (id != 0) {
                       json* group = groupById(state, id);
                       if (!group)
                           return SimService::replyJson(res, {{"message", "分组不存在"}});
                       name = group->value("name", "");
                   }
                   // All devices are looked up before any is changed, so one unknown id leaves the
                   // whole request without effect: with "d1" known and "d9" not, "d1" keeps its
                   // group. The pointers stay valid because nothing resizes the device list while
                   // the lock is held. A repeated id merely gets the same name twice.
                   std::vector<json*> devices;
                   for (size_t i = 0; i < count; ++i) {
                       const std::string deviceId = req.get_param_value("devicesID[]", i);
                       json* device = deviceById(state, deviceId);
                       if (!device)
                           return SimService::replyJson(res, {{"message", "设备不存在：" + deviceId}});
                       devices.push_back(device);
                   }
                   for (json* device : devices)
                       (*device)["group"] = name;
                   SimService::replyJson(res, {{"message", "成功"}, {"data", "修改成功"}});
               });

    service.on("POST", "/api/user/changeDevicesName",
               [&service](const httplib::Request& req, httplib::Response& res) {
                   if (!service.accountForToken(req.get_param_value("token")))
                       return SimService::replyJson(res, {{"message", signedOut}});
                   // This must run before the lock below, because scriptedReply locks the same
                   // std::mutex, which a thread cannot lock twice. A scripted answer also comes
                   // ahead of the argument checks and leaves the device's name and order
                   // unchanged.
                   if (const auto scripted =
                           scriptedReply(service, "changeDevicesName", {req.get_param_value("devicesID")}))
                       return SimService::replyJson(res, *scripted);
                   const std::string name = req.get_param_value("name");
                   // A missing or non-numeric ordinalNumber gives -1 and is refused along with an
                   // empty name; 0 is a valid position.
                   const int order = parseId(req.get_param_value("ordinalNumber"));
                   if (name.empty() || order < 0)
                       return SimService::replyJson(res, {{"message", "参数错误"}});
                   std::lock_guard<std::mutex> lock(service.stateMutex());
                   json* device = deviceById(service.state(), req.get_param_value("devicesID"));
                   if (!device)
                       return SimService::replyJson(res, {{"message", "设备不存在"}});
                   (*device)["name"] = name;
                   (*device)["order"] = order;
                   SimService::replyJson(res, {{"message", "修改成功"}});
               });
}

} // namespace simcloud
