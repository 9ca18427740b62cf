// The stand-in service's app list: "data" is a JSON text of an array of
// "package|name|icon" strings, the icon a Base64 PNG. A fixture app's "icon"
// is a colour ("#RRGGBB", drawn here) or, for tests of broken icons, any
// other text, sent as it is.
#include "simcloud/SimService.h"
#include "simcloud/ToolAreas.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>

namespace simcloud {

namespace {

using json = nlohmann::json;

std::string iconText(const std::string& icon)
{
    if (icon.empty() || icon[0] != '#')
        return icon;
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(QString::fromStdString(icon)));
        p.drawRoundedRect(QRectF(1, 1, 30, 30), 7, 7);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(10, 10, 12, 12));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toBase64().toStdString();
}

} // namespace

void registerAppListApi(SimService& service)
{
    service.on(
        "POST", "/api/assets/GetAppList", [&service](const httplib::Request& req, httplib::Response& res) {
            if (!service.accountForToken(req.get_param_value("token")))
                return SimService::replyJson(res, {{"message", "登录已失效，请重新登录"}, {"data", ""}});
            const std::string id = req.get_param_value("device");
            const std::string type = req.get_param_value("type");
            if (type != "1" && type != "2")
                return SimService::replyJson(res, {{"message", "参数错误"}, {"data", ""}});
            json apps;
            bool known = false;
            {
                std::lock_guard<std::mutex> lock(service.stateMutex());
                for (const auto& d : service.state()["devices"])
                    known = known || d.value("id", "") == id;
                const json& all = service.state()["apps"];
                apps = all.is_object() && all.contains(id) ? all[id] : json::array();
            }
            if (!known)
                return SimService::replyJson(res, {{"message", "设备不存在"}, {"data", ""}});
            json list = json::array();
            for (const auto& app : apps)
                list.push_back(app.value("package", "") + "|" + app.value("name", "") + "|" +
                               iconText(app.value("icon", "")));
            SimService::replyJson(res, {{"message", "获取成功"}, {"data", list.dump()}});
        });
}

} // namespace simcloud
