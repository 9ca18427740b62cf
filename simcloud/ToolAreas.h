#pragma once
// The areas of the stand-in service that the control window's tools call:
// the app list of a phone, and a small map service for the GPS map page.
namespace simcloud {

class SimService;

// POST /api/assets/GetAppList over the fixture's "apps"; icons drawn as PNG.
void registerAppListApi(SimService& service);
// GET /mapapi/map.js?key=...: a stand-in map script over the fixture's "map"
// (area, places for reverse geocoding and search); a wrong key is refused.
void registerMapApi(SimService& service);

} // namespace simcloud
