#pragma once
// The areas of the stand-in web API that change the account's groups and
// devices, and the test control that shows the devices as they now are.
namespace simcloud {

class PhoneFarm;
class SimService;

// AddGroup, UpdateGroup, DeleteGroup, ChangeDevicesGroup, changeDevicesName.
void registerGroupEditApi(SimService& service);
// DeviceNew, DeviceRest, DeviceRestart, DeviceScreenshot and its task query,
// AppOps over the fixture's "apps", TransferCloudPhone; actions on phones
// are recorded as the phones' events.
void registerDeviceActionApi(SimService& service, PhoneFarm& phones);
// GET /sim/devices: the live device list, each device with its "apps".
void registerDeviceControls(SimService& service);

} // namespace simcloud
