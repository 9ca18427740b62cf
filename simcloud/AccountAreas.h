#pragma once
// The parts of the account area of the stand-in web API besides sign-in; the
// account area registers them with its own routes.
#include <httplib.h>

#include <string>

namespace simcloud {

class SimService;

// GET /api/SoftwareInfo: the fixture's "softwareInfo" record; POST /sim/software patches it.
void registerSoftwareApi(SimService& service);
// The account's groups and per-account configuration values ("groupKey").
void registerGroupApi(SimService& service);
// The inviter's contact pictures and the /sim/user control.
void registerContactApi(SimService& service);
// An address of the fixture that starts with "/" made absolute on the host the
// request came to (the fixture cannot know the port); others unchanged.
std::string absoluteServiceAddress(const httplib::Request& req, const std::string& address);

} // namespace simcloud
