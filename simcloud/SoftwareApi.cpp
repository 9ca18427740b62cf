// The stand-in service's software record: the current versions of the client
// programs, asked for without a token; tests change it through /sim/software.
#include "simcloud/AccountAreas.h"
#include "simcloud/SimService.h"

namespace simcloud {

void registerSoftwareApi(SimService& service)
{
    service.on("GET", "/api/SoftwareInfo", [&service](const httplib::Request&, httplib::Response& res) {
        nlohmann::json record;
        {
            std::lock_guard<std::mutex> lock(service.stateMutex());
            record = service.state().value("softwareInfo", nlohmann::json::object());
        }
        SimService::replyJson(res, {{"message", "获取成功"}, {"data", record}});
    });

    // Body: a JSON merge patch for the software record, e.g.
    // {"PCCloudVersion": "30300", "PCCloudUpdateURL": "http://..."}.
    service.server().Post("/sim/software", [&service](const httplib::Request& req, httplib::Response& res) {
        const auto patch = nlohmann::json::parse(req.body, nullptr, false);
        if (!patch.is_object())
            return SimService::replyJson(res, {{"error", "body is not a JSON object"}}, 400);
        std::lock_guard<std::mutex> lock(service.stateMutex());
        service.state()["softwareInfo"].merge_patch(patch);
        SimService::replyJson(res, {{"ok", true}});
    });
}

} // namespace simcloud
