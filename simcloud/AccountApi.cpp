// The sign-in side of the stand-in service: the login page, the token refresh
// and the user information; the rest of the account area registers with it.
#include "simcloud/AccountAreas.h"
#include "simcloud/SimService.h"

namespace simcloud {

namespace {

const char* const loginPage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>登录</title>
<style>
body { font-family: sans-serif; background: #F6FAFF; margin: 0; padding: 12px 0 0; display: flex; justify-content: center; }
form { background: #fff; padding: 8px 28px 16px; border-radius: 6px; box-shadow: 0 2px 8px rgba(0,0,0,.1); }
h3 { margin: 8px 0; }
input { display: block; margin: 4px 0 10px; padding: 5px; width: 220px; }
button { background: #409EFF; color: #fff; border: 0; padding: 7px 24px; border-radius: 4px; }
.error { color: #F56C6C; margin: 4px 0; }
</style></head>
<body><form id="login" method="post" action="/static/login">
<h3>云手机登录</h3>
%ERROR%
<label>用户名<input id="username" name="username" autocomplete="username"></label>
<label>密码<input id="password" name="password" type="password" autocomplete="current-password"></label>
<button id="submit" type="submit">登录</button>
</form></body></html>
)";

std::string renderLoginPage(const std::string& error)
{
    // The template is copied for each call, so the marker is still there for the next one. Keep
    // %ERROR% in the page: replace() throws when find() returns npos. The error text goes in as
    // markup; callers here pass fixed text or nothing.
    std::string page = loginPage;
    const std::string marker = "%ERROR%";
    page.replace(page.find(marker), marker.size(),
                 error.empty() ? "" : "<p class=\"error\">" + error + "</p>");
    return page;
}

} // namespace

void registerAccountApi(SimService& service)
{
    service.on("GET", "/static/", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(renderLoginPage(""), "text/html; charset=utf-8");
    });

    // A failed sign-in answers with the form again, status 200 and an error line; a successful one
    // redirects to the signed-in page with a new token in the query, where a client can pick it
    // up.
    service.on("POST", "/static/login", [&service](const httplib::Request& req, httplib::Response& res) {
        const std::string username = req.get_param_value("username");
        const std::string password = req.get_param_value("password");
        bool known = false;
        {
            // The lock covers only the search through the accounts; issueToken runs after it is
            // released.
            std::lock_guard<std::mutex> lock(service.stateMutex());
            // value() gives an empty array when the state has no accounts, so every sign-in then
            // fails. The empty-username test keeps a form sent without a name from matching an
            // account record that lacks one, since both read as "".
            for (const auto& account : service.state().value("accounts", nlohmann::json::array()))
                known |= !username.empty() && account.value("username", "") == username &&
                         account.value("password", "") == password;
        }
        if (!known) {
            res.set_content(renderLoginPage("用户名或密码错误"), "text/html; charset=utf-8");
            return;
        }
        res.set_redirect("/static/signed-in.html?token=" + service.issueToken(username));
    });

    // The handler ignores the token in its query; the page only has to exist so that the redirect
    // ends on a normal reply.
    service.on("GET", "/static/signed-in.html", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>登录成功</body></html>",
            "text/html; charset=utf-8");
    });

    service.on("GET", "/api/refreshToken", [&service](const httplib::Request& req, httplib::Response& res) {
        const auto account = service.accountForToken(req.get_param_value("token"));
        if (!account)
            return SimService::replyJson(res, {{"message", "token无效"}});
        // The new token is issued for the account that the presented one belongs to, so no
        // password is asked for again.
        SimService::replyJson(
            res, {{"message", "成功"}, {"token", service.issueToken(account->value("username", ""))}});
    });

    service.on("POST", "/api/user/GetInfo", [&service](const httplib::Request& req, httplib::Response& res) {
        const auto account = service.accountForToken(req.get_param_value("token"));
        if (!account)
            return SimService::replyJson(res, {{"message", "登录已失效，请重新登录"}});
        // value() returns a copy, so the address made absolute below goes into this reply only.
        // The stored record keeps its relative form and can be answered correctly under another
        // host.
        auto user = account->value("user", nlohmann::json::object());
        // The order of the tests matters: value() throws on anything but an object, so InviterInfo
        // is checked first. A missing PCCloudVX reads as null, fails is_string() and is left out
        // of the reply as it is in the record.
        if (user.contains("InviterInfo") && user["InviterInfo"].is_object() &&
            user["InviterInfo"].value("PCCloudVX", nlohmann::json()).is_string())
            user["InviterInfo"]["PCCloudVX"] =
                absoluteServiceAddress(req, user["InviterInfo"]["PCCloudVX"].get<std::string>());
        SimService::replyJson(res, {{"message", "获取成功"}, {"data", user}});
    });

    // The remaining account routes are added here, so a caller needs only this one registration.
    registerSoftwareApi(service);
    registerContactApi(service);
    registerGroupApi(service);
}

} // namespace simcloud
