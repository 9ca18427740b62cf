#pragma once
// The parts of the account area of the stand-in web API besides sign-in; the
// account area registers them with its own routes.
namespace simcloud {

class SimService;

// GET /api/SoftwareInfo: the fixture's "softwareInfo" record.
void registerSoftwareApi(SimService& service);
// The account's groups and per-account configuration values ("groupKey").
void registerGroupApi(SimService& service);

} // namespace simcloud
