// simcloud: a stand-in for the cloud-phone service, on loopback only.
//   simcloud [--port N] [--phone-port N] [--fixture NAME|PATH]
// Prints {"http": PORT, "phones": PORT} as one line on stdout once it serves.
// Port 0 picks a free one; a restart on the printed ports stands for the
// same service coming back after an outage.
#include "simcloud/ActionAreas.h"
#include "simcloud/DeviceApi.h"
#include "simcloud/Fixture.h"
#include "simcloud/ScriptedReplies.h"
#include "simcloud/ServicePages.h"
#include "simcloud/SimService.h"
#include "simcloud/ToolAreas.h"
#include "simcloud/TransferArea.h"
#include "simcloud/phones/PhoneFarm.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

namespace {

const char* const loopback = "127.0.0.1";

// Missing fields become empty strings, so a sparse fixture entry still makes a phone; a fixture
// without devices makes none.
std::vector<simcloud::PhoneSpec> phoneSpecs(const nlohmann::json& fixture)
{
    std::vector<simcloud::PhoneSpec> specs;
    for (const auto& d : fixture.value("devices", nlohmann::json::array()))
        specs.push_back(
            {d.value("id", ""), d.value("name", ""), d.value("instanceCode", ""), d.value("sessionId", "")});
    return specs;
}

} // namespace

int main(int argc, char** argv)
{
    int port = 18480;
    int phonePort = 0;
    std::string fixtureName = "default";
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--port") && i + 1 < argc)
            port = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--phone-port") && i + 1 < argc)
            phonePort = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--fixture") && i + 1 < argc)
            fixtureName = argv[++i];
        else {
            std::cerr << "usage: simcloud [--port N] [--phone-port N] [--fixture NAME|PATH]\n";
            return 2;
        }
    }

    if (phonePort < 0 || phonePort > 65535 || port < 0 || port > 65535) {
        std::cerr << "simcloud: a port is 0 to 65535\n";
        return 2;
    }

    // Phone screens are drawn with QPainter; no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    nlohmann::json fixture;
    try {
        fixture = simcloud::loadFixture(fixtureName);
    } catch (const std::exception& e) {
        std::cerr << "simcloud: " << e.what() << "\n";
        return 1;
    }

    simcloud::PhoneFarm phones(phoneSpecs(fixture));
    if (!phones.start(loopback, phonePort)) {
        std::cerr << "simcloud: cannot open the phones' control port\n";
        return 1;
    }

    simcloud::SimService service(fixture);
    simcloud::registerAccountApi(service);
    simcloud::registerGroupEditApi(service);
    simcloud::registerDeviceActionApi(service, phones);
    simcloud::registerDeviceControls(service);
    simcloud::registerScriptedReplies(service);
    simcloud::registerServicePages(service);
    simcloud::registerDeviceApi(service, loopback, phones.port());
    simcloud::registerTransferApi(service);
    simcloud::registerAppListApi(service);
    simcloud::registerMapApi(service);
    phones.registerRoutes(service.server());
    const int httpPort = service.bind(loopback, port);
    if (httpPort <= 0) {
        std::cerr << "simcloud: cannot listen on " << loopback << ":" << port << "\n";
        return 1;
    }

    std::cout << nlohmann::json{{"http", httpPort}, {"phones", phones.port()}}.dump() << std::endl;
    service.run();
    phones.stop();
    return 0;
}
