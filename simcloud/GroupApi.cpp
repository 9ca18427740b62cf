// The stand-in service's device groups and the per-account configuration
// values in which the client keeps its group hot-keys.
#include "simcloud/AccountAreas.h"
#include "simcloud/SimService.h"

namespace simcloud {

namespace {

const char* const signedOut = "登录已失效，请重新登录";

} // namespace

// The handlers keep a reference to service and run later, on requests, so service must outlive
// them. Each one checks the token first, then holds stateMutex only around its access to the state
// and builds the success reply after releasing it.
void registerGroupApi(SimService& service)
{
    service.on("POST", "/api/user/GetGroupList",
               [&service](const httplib::Request& req, httplib::Response& res) {
                   if (!service.accountForToken(req.get_param_value("token")))
                       return SimService::replyJson(res, {{"message", signedOut}});
                   // Starts as an array rather than null, so an account without groups still gets
                   // "data": [].
                   nlohmann::json groups = nlohmann::json::array();
                   {
                       std::lock_guard<std::mutex> lock(service.stateMutex());
                       // value() returns a copy and falls back to an empty array, so listing the
                       // groups does not add a "groups" key to the state.
                       for (const auto& g : service.state().value("groups", nlohmann::json::array()))
                           groups.push_back({{"ID", g.value("id", 0)}, {"GroupName", g.value("name", "")}});
                   }
                   SimService::replyJson(res, {{"message", "获取成功"}, {"data", groups}});
               });

    // The configuration reply carries an empty "message" on success.
    service.on("POST", "/api/user/GetConfig",
               [&service](const httplib::Request& req, httplib::Response& res) {
                   const auto account = service.accountForToken(req.get_param_value("token"));
                   if (!account)
                       return SimService::replyJson(res, {{"message", signedOut}});
                   // The read names its parameter "key[]" while UpdateConfig takes "key". Only the
                   // first "key[]" value is answered.
                   const std::string key = req.get_param_value("key[]");
                   std::string value;
                   {
                       std::lock_guard<std::mutex> lock(service.stateMutex());
                       // The state is not const here, so both lookups insert null for a missing
                       // level; an account that has saved nothing yet therefore shows up as null,
                       // which is_object() rejects. contains() must come before configs[key],
                       // because configs is a const reference and indexing a missing key through
                       // it is undefined.
                       const auto& configs = service.state()["userConfig"][account->value("username", "")];
                       if (configs.is_object() && configs.contains(key) && configs[key].is_string())
                           value = configs[key].get<std::string>();
                   }
                   // A key that was not saved gives the same reply as one saved as empty text: the
                   // key is echoed with an empty ConfigValue.
                   SimService::replyJson(
                       res, {{"message", ""}, {"data", {{"ConfigKey", key}, {"ConfigValue", value}}}});
               });

    service.on("POST", "/api/user/UpdateConfig",
               [&service](const httplib::Request& req, httplib::Response& res) {
                   const auto account = service.accountForToken(req.get_param_value("token"));
                   if (!account)
                       return SimService::replyJson(res, {{"message", signedOut}});
                   const std::string key = req.get_param_value("key");
                   if (key.empty())
                       return SimService::replyJson(res, {{"message", "参数错误"}});
                   {
                       std::lock_guard<std::mutex> lock(service.stateMutex());
                       // Assigning through the chain creates the missing levels and replaces an
                       // earlier value. The value is stored as a string, the one type GetConfig
                       // returns; an empty value is accepted, an empty key is not.
                       service.state()["userConfig"][account->value("username", "")][key] =
                           req.get_param_value("value");
                   }
                   SimService::replyJson(res, {{"message", "更新成功"}});
               });
}

} // namespace simcloud
