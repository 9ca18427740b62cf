/*
 * Serves one small HTML page under several routes and records what the browser made of each visit.
 * The page's script takes the token from its own address, asks /sim/tokencheck whether it belongs
 * to an account and posts the result to /sim/pagevisits, where it can be read back or cleared. The
 * visits live in this file's own list under its own mutex, separate from the service's state.
 */
#include "simcloud/ServicePages.h"

#include "simcloud/SimService.h"

#include <mutex>
#include <string>
#include <vector>

namespace simcloud {

namespace {

// One page for every route: what it shows is read from its own address.
std::string pageHtml(const std::string& name)
{
    // The script splits the address at "?", "&" and "#", so it finds a token in the query as well
    // as behind the hash: "/static/home.html#/?token=abc" gives "abc". The first token wins.
    // Without one the page reports token null and valid false and skips the check; a failed check
    // request is reported as invalid too. name goes into the HTML unescaped, so it must be plain
    // text without markup.
    return R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>)" +
           name + R"(</title>
<style>body{font-family:sans-serif;background:#F6FAFF;color:#303030;margin:16px}
h1{color:#409EFF;font-size:20px}code{word-break:break-all}a{display:block;margin:6px 0;color:#409EFF}</style>
</head><body>
<h1>simcloud )" +
           name +
           R"(</h1>
<p>route: <code id="route"></code></p>
<p>query: <code id="query"></code></p>
<p>fragment: <code id="fragment"></code></p>
<p>token: <b id="token">checking</b></p>
<a id="home" href="/static/home.html#/">home</a>
<a id="online" href="/static/help.html?from=page?type=online">customer service</a>
<script>
function tokenOf(href) {
  var parts = href.split(/[?&#]/);
  for (var i = 0; i < parts.length; ++i)
    if (parts[i].indexOf("token=") === 0) return decodeURIComponent(parts[i].substring(6));
  return null;
}
function render() {
  var href = location.href;
  var token = tokenOf(href);
  document.getElementById("route").textContent = location.pathname;
  document.getElementById("query").textContent = location.search;
  document.getElementById("fragment").textContent = location.hash;
  function report(valid) {
    document.getElementById("token").textContent = token === null ? "none" : (valid ? "valid" : "invalid");
    var x = new XMLHttpRequest();
    x.open("POST", "/sim/pagevisits");
    x.setRequestHeader("Content-Type", "application/json");
    x.send(JSON.stringify({href: href, token: token, valid: valid}));
  }
  if (token === null) { report(false); return; }
  var c = new XMLHttpRequest();
  c.open("GET", "/sim/tokencheck?token=" + encodeURIComponent(token));
  c.onload = function () { report(JSON.parse(c.responseText).valid === true); };
  c.onerror = function () { report(false); };
  c.send();
}
// A new route after "#" is no new load: the page reports it as well.
window.addEventListener("hashchange", render);
render();
</script></body></html>
)";
}

// These are shared by the whole process: two services in one process would add to the same list,
// and it outlasts either of them.
std::mutex visitsMutex;                 // guards visits
std::vector<nlohmann::json> visits;     // oldest first
constexpr std::size_t maxVisits = 1000; // the log stays bounded

} // namespace

void registerServicePages(SimService& service)
{
    for (const char* path :
         {"/", "/static/home.html", "/static/help.html", "/static/kf.html", "/static/adb-tutorial.html"}) {
        // Copied into the handler by value, because the handler runs long after this loop has
        // ended.
        const std::string name = path;
        service.on("GET", path, [name](const httplib::Request&, httplib::Response& res) {
            res.set_content(pageHtml(name), "text/html; charset=utf-8");
        });
    }
    service.server().Get("/sim/tokencheck", [&service](const httplib::Request& req, httplib::Response& res) {
        // The reply holds just a boolean, whether accountForToken found an account, and nothing of
        // the account itself.
        SimService::replyJson(res,
                              {{"valid", service.accountForToken(req.get_param_value("token")).has_value()}});
    });
    service.server().Post("/sim/pagevisits", [](const httplib::Request& req, httplib::Response& res) {
        auto visit = nlohmann::json::parse(req.body, nullptr, false);
        // A body that does not parse is a discarded value, not an exception, so it is refused here
        // together with arrays and plain values. The members of the object are not checked.
        if (!visit.is_object())
            return SimService::replyJson(res, {{"error", "not a JSON object"}}, 400);
        std::lock_guard<std::mutex> lock(visitsMutex);
        // Dropping the oldest before adding keeps the size at 1000 or less: visit 1001 pushes out
        // visit 1.
        if (visits.size() >= maxVisits)
            visits.erase(visits.begin());
        visits.push_back(std::move(visit));
        SimService::replyJson(res, {{"ok", true}});
    });
    service.server().Get("/sim/pagevisits", [](const httplib::Request&, httplib::Response& res) {
        std::lock_guard<std::mutex> lock(visitsMutex);
        // The parentheses convert the vector into a JSON array, which is [] when there are no
        // visits. The lock covers this copy, so a visit arriving meanwhile cannot change the
        // vector under it.
        SimService::replyJson(res, nlohmann::json(visits));
    });
    service.server().Delete("/sim/pagevisits", [](const httplib::Request&, httplib::Response& res) {
        std::lock_guard<std::mutex> lock(visitsMutex);
        visits.clear();
        SimService::replyJson(res, {{"ok", true}});
    });
}

} // namespace simcloud
