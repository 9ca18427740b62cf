#pragma once
// Replies a test scripts per device for the device actions: what the service
// answers one phone's TransferCloudPhone, DeviceRestart, changeDevicesName
// and the like, in place of its usual answer. Kept in the service's state
// under "scriptedReplies" -> action -> device id.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace simcloud {

class SimService;

// POST /sim/scripted {"action", "device", "reply"} sets one; DELETE clears all.
void registerScriptedReplies(SimService& service);
// The scripted reply of the first device of ids that has one for action.
std::optional<nlohmann::json> scriptedReply(SimService& service, const std::string& action,
                                            const std::vector<std::string>& ids);

} // namespace simcloud
