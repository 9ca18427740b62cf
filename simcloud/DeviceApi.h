#pragma once
// The stand-in service's device area: the account's device list, the stream
// connect information of a device and the screen-cast report, plus the
// /sim/devices controls with which tests change the list while a client runs
// (the device-action area shows the list itself, GET /sim/devices).
#include <string>

namespace simcloud {

class SimService;

// phoneHost and phonePort: where the simulated phones accept streams; the
// connect information points every device there.
void registerDeviceApi(SimService& service, const std::string& phoneHost, int phonePort);

} // namespace simcloud
