// transfer-demo FILE...: the file transfer dialog for simcloud's phones, to
// try a transfer by hand. Starts simcloud itself (or uses a running one given
// with --base-url), fills the device registry from its device list through
// the poll, selects every phone and prepares the dialog with the files.
// --fixture picks simcloud's fixture; --quit-after MS ends the demo (tests).
#include "cloud/transfer/UploadDevs.h"
#include "device/DevicePhone.h"
#include "device/poll/MakeDevPhone.h"
#include "device/poll/ScanThread.h"
#include "device/registry/DeviceManager.h"
#include "foundation/SessionGlobals.h"
#include "phoneview/grid/PhonePanel.h"
#include "phoneview/list/PListItem.h"
#include "phoneview/list/PListView.h"
#include "simcloud/client/SimClient.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QTimer>

#include <cstdio>

using Device::DeviceManager;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The file transfer dialog for simcloud's phones."));
    parser.addHelpOption();
    const QCommandLineOption baseUrl(QStringLiteral("base-url"), QStringLiteral("a running simcloud"),
                                     QStringLiteral("url"));
    const QCommandLineOption simcloud(QStringLiteral("simcloud"), QStringLiteral("the simcloud program"),
                                      QStringLiteral("path"), SimClient::defaultProgram());
    const QCommandLineOption fixture(QStringLiteral("fixture"),
                                     QStringLiteral("fixture of the started simcloud"),
                                     QStringLiteral("name"), QStringLiteral("default"));
    const QCommandLineOption quitAfter(QStringLiteral("quit-after"), QStringLiteral("end after this many ms"),
                                       QStringLiteral("ms"));
    parser.addOptions({baseUrl, simcloud, fixture, quitAfter});
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("files to send"),
                                 QStringLiteral("FILE..."));
    parser.process(app);
    QStringList files;
    for (const QString& f : parser.positionalArguments())
        files << QFileInfo(f).absoluteFilePath();
    if (files.isEmpty()) {
        std::fprintf(stderr, "transfer-demo: give at least one file\n");
        return 2;
    }

    SimClient sim(parser.value(fixture));
    QString error;
    const bool up = parser.isSet(baseUrl) ? sim.attach(parser.value(baseUrl), &error)
                                          : sim.start(&error, parser.value(simcloud));
    if (!up) {
        std::fprintf(stderr, "transfer-demo: %s\n", qPrintable(error));
        return 1;
    }
    const QString base = sim.baseUrl();
    // Read on first use, so set before any request.
    qputenv("CLOUD_API_BASE_URL", base.toUtf8());
    qputenv("TOKEN_SERVICE_BASE_URL", base.toUtf8());
    qputenv("STORAGE_UPLOAD_URL", (base + QStringLiteral("/storage/upload")).toUtf8());
    sessionToken.set(QStringLiteral("tok-demo-fixture"));
    std::printf("simcloud on %s\n", qPrintable(base));
    std::fflush(stdout);

    // The registry needs the device list and the tile grid; they stay hidden.
    QWidget host;
    auto* layout = new QHBoxLayout(&host);
    auto* list = new PListView(&host);
    auto* panel = new PhonePanel(&host);
    layout->addWidget(list);
    layout->addWidget(panel);
    DeviceManager::createInstance(list, panel);
    DeviceManager* registry = DeviceManager::instance();
    QThread deviceThread;
    MakeDevPhone::instance()->moveToThread(&deviceThread);
    deviceThread.start();
    ScanThread* poll = ScanThread::instance();
    QObject::connect(MakeDevPhone::instance(), &MakeDevPhone::findANewDeviceShared, registry,
                     &DeviceManager::findANewDeviceShared);
    QObject::connect(poll, &ScanThread::updateDeviceInfo, registry, &DeviceManager::updateDeviceInfo,
                     Qt::QueuedConnection);
    poll->startOnce();

    UploadDevs dialog(nullptr);
    QTimer waitForDevices;
    int seen = -1;
    QObject::connect(&waitForDevices, &QTimer::timeout, &dialog, [&] {
        const auto devices = registry->getDeviceList(FilterAll);
        // Prepared once the list has stopped growing between two looks.
        if (devices.isEmpty() || devices.size() != seen) {
            seen = devices.size();
            return;
        }
        waitForDevices.stop();
        for (const auto& device : devices)
            device->getListItem()->pSetSelected(true);
        dialog.setType(0, files);
        dialog.show();
        std::printf("%d phones, %d files\n", static_cast<int>(devices.size()),
                    static_cast<int>(files.size()));
        std::fflush(stdout);
    });
    waitForDevices.start(700);
    if (parser.isSet(quitAfter))
        QTimer::singleShot(parser.value(quitAfter).toInt(), &app, &QApplication::quit);
    const int rc = app.exec();

    poll->stop();
    poll->wait();
    deviceThread.quit();
    deviceThread.wait();
    return rc;
}
