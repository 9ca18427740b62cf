/*
 * Stores prepared replies in the shared state and looks them up for the device actions. Setting,
 * clearing and looking up each take stateMutex themselves, so scriptedReply must be called without
 * that lock held. A lookup does not use a reply up: it is given again until it is overwritten or
 * cleared.
 */
#include "simcloud/ScriptedReplies.h"

#include "simcloud/SimService.h"

namespace simcloud {

using json = nlohmann::json;

void registerScriptedReplies(SimService& service)
{
    service.server().Post("/sim/scripted", [&service](const httplib::Request& req, httplib::Response& res) {
        const json script = json::parse(req.body, nullptr, false);
        // is_object() must come first, as value() throws on other types; it also catches a body
        // that failed to parse. The reply may be any JSON, even null.
        if (!script.is_object() || !script.value("action", json()).is_string() ||
            !script.value("device", json()).is_string() || !script.contains("reply"))
            return SimService::replyJson(res, {{"error", "need action, device and reply"}}, 400);
        std::lock_guard<std::mutex> lock(service.stateMutex());
        service.state()["scriptedReplies"][script["action"].get<std::string>()]
                       [script["device"].get<std::string>()] = script["reply"];
        SimService::replyJson(res, {{"ok", true}});
    });
    service.server().Delete("/sim/scripted", [&service](const httplib::Request&, httplib::Response& res) {
        std::lock_guard<std::mutex> lock(service.stateMutex());
        service.state().erase("scriptedReplies");
        SimService::replyJson(res, {{"ok", true}});
    });
}

std::optional<json> scriptedReply(SimService& service, const std::string& action,
                                  const std::vector<std::string>& ids)
{
    std::lock_guard<std::mutex> lock(service.stateMutex());
    // Read through a const reference with find(), so a lookup adds no empty entries to the state.
    const json& state = service.state();
    const auto all = state.find("scriptedReplies");
    if (all == state.end() || !all->is_object())
        return std::nullopt;
    const auto forAction = all->find(action);
    if (forAction == all->end() || !forAction->is_object())
        return std::nullopt;
    // The order of ids decides: for "a", "b" with only "b" scripted, the reply of "b" is returned.
    // It is a copy, usable after the lock is released.
    for (const auto& id : ids)
        if (const auto reply = forAction->find(id); reply != forAction->end())
            return *reply;
    return std::nullopt;
}

} // namespace simcloud
