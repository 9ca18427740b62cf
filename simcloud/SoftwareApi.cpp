// The stand-in service's software record: the current versions of the client
// programs, asked for without a token.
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
}

} // namespace simcloud
