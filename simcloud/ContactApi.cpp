// The inviter's contact pictures of the stand-in service: the QR picture that
// "PCCloudVX" names, an address that answers 404, a redirect to any address
// (for the client's scheme checks), and the test control that changes the
// user record that /api/user/GetInfo answers with.
#include "simcloud/AccountAreas.h"
#include "simcloud/SimService.h"

#include <QBuffer>
#include <QImage>

namespace simcloud {

namespace {

// A QR-like pattern of 21 x 21 modules with the three finder squares; only
// its looks matter.
std::string qrPicture()
{
    const int modules = 21;
    const int scale = 8;
    QImage image(modules * scale, modules * scale, QImage::Format_RGB32);
    image.fill(Qt::white);
    auto module = [&](int mx, int my) {
        for (int y = 0; y < scale; ++y)
            for (int x = 0; x < scale; ++x)
                image.setPixel(mx * scale + x, my * scale + y, qRgb(0, 0, 0));
    };
    auto finder = [&](int ox, int oy) {
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 7; ++x)
                if (x == 0 || y == 0 || x == 6 || y == 6 || (x >= 2 && x <= 4 && y >= 2 && y <= 4))
                    module(ox + x, oy + y);
    };
    finder(0, 0);
    finder(modules - 7, 0);
    finder(0, modules - 7);
    for (int y = 0; y < modules; ++y)
        for (int x = 0; x < modules; ++x) {
            const bool inFinder =
                (x < 8 && y < 8) || (x >= modules - 8 && y < 8) || (x < 8 && y >= modules - 8);
            if (!inFinder && ((x * 7 + y * 13 + x * y) % 3 == 0))
                module(x, y);
        }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toStdString();
}

} // namespace

void registerContactApi(SimService& service)
{
    service.on("GET", "/static/contact/qr.png", [](const httplib::Request&, httplib::Response& res) {
        static const std::string picture = qrPicture();
        res.set_content(picture, "image/png");
    });

    service.on("GET", "/static/contact/missing.png", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("<html><body>404 Not Found</body></html>", "text/html");
    });

    service.on("GET", "/static/contact/moved", [](const httplib::Request& req, httplib::Response& res) {
        res.set_redirect(req.get_param_value("to"));
    });

    // Body: a JSON merge patch for the "user" record of every account (or of
    // the account named by ?username=), e.g. {"InviterInfo": {"PCCloudVX": ""}}.
    service.server().Post("/sim/user", [&service](const httplib::Request& req, httplib::Response& res) {
        const auto patch = nlohmann::json::parse(req.body, nullptr, false);
        if (!patch.is_object())
            return SimService::replyJson(res, {{"error", "body is not a JSON object"}}, 400);
        const std::string username = req.get_param_value("username");
        int changed = 0;
        std::lock_guard<std::mutex> lock(service.stateMutex());
        for (auto& account : service.state()["accounts"]) {
            if (!username.empty() && account.value("username", "") != username)
                continue;
            account["user"].merge_patch(patch);
            ++changed;
        }
        SimService::replyJson(res, {{"ok", true}, {"changed", changed}});
    });
}

std::string absoluteServiceAddress(const httplib::Request& req, const std::string& address)
{
    if (address.empty() || address.front() != '/')
        return address;
    return "http://" + req.get_header_value("Host") + address;
}

} // namespace simcloud
