#pragma once
// Stand-in pages of the service's web site ("/", "/static/home.html",
// "/static/help.html", "/static/kf.html", "/static/adb-tutorial.html"). Each
// shows its route and query (the part after "#" too) and whether its token
// is valid, and reports its whole address to the /sim/pagevisits log, since
// the part after "#" never reaches the server.
namespace simcloud {

class SimService;

void registerServicePages(SimService& service);

} // namespace simcloud
