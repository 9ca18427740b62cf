// phonegrid-demo N: N live tiles of simcloud's phones in a grid window, to try
// the grid by hand, to take a screenshot, or to time it.
//   phonegrid-demo N [--base-url http://127.0.0.1:PORT] [--fixture NAME] [--scale S]
//                    [--still] [--size WxH]
//                    [--screenshot FILE [--after SECONDS]]
//                    [--measure SECONDS [--latency] [--header]]
//                    [--registry [--token TOKEN]]
// Without --base-url it starts simcloud itself, with the fixture that has
// enough phones (default for up to 8, bench64, then bench128). With
// --registry the tiles come the client's way: the poll lists the devices
// beside the grid and the first N usable rows are checked.
#include "foundation/GraphicsSetup.h"
#include "simcloud/client/SimClient.h"
#include "tools/phonegrid-demo/DemoRegistry.h"
#include "tools/phonegrid-demo/GridDemo.h"
#include "tools/phonegrid-demo/GridMeasure.h"
#include "tools/phonegrid-demo/TimedApplication.h"

#include "phoneview/grid/PhonePanel.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>

#include <cstdio>
#include <memory>

namespace {

// Flushed on each call, so a program reading the output through a pipe gets the line at once.
void print(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// The limits are inclusive: 8 tiles take default, 9 take bench64 and 65 take bench128, as does any
// larger number.
QString fixtureFor(int tiles)
{
    if (tiles <= 8)
        return QStringLiteral("default");
    if (tiles <= 64)
        return QStringLiteral("bench64");
    return QStringLiteral("bench128");
}

} // namespace

// Returns 2 for a bad tile count, and 1 when simcloud cannot be reached or a screenshot run fails.
// A measuring run returns 0 even if a latency column reads "failed".
int main(int argc, char** argv)
{
    // Has to come before the application object, because Qt takes some graphics settings, such as
    // sharing of OpenGL contexts, only when they are set ahead of it.
    configureGraphicsBeforeApplication();
    TimedApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Live tiles of simcloud's phones in a grid window."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("N"), QStringLiteral("number of tiles"));
    const QCommandLineOption baseUrl(QStringLiteral("base-url"), QStringLiteral("a running simcloud"),
                                     QStringLiteral("url"));
    const QCommandLineOption simcloud(QStringLiteral("simcloud"), QStringLiteral("the simcloud program"),
                                      QStringLiteral("path"), SimClient::defaultProgram());
    const QCommandLineOption fixture(
        QStringLiteral("fixture"), QStringLiteral("fixture of the started simcloud"), QStringLiteral("name"));
    const QCommandLineOption scale(QStringLiteral("scale"), QStringLiteral("tile scale, 0 to 349"),
                                   QStringLiteral("s"), QStringLiteral("0"));
    const QCommandLineOption still(QStringLiteral("still"),
                                   QStringLiteral("leave the phones' pictures still (a change a second)"));
    const QCommandLineOption size(QStringLiteral("size"), QStringLiteral("window size"),
                                  QStringLiteral("WxH"));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("save the window to a PNG and quit"),
                                        QStringLiteral("file"));
    const QCommandLineOption after(QStringLiteral("after"), QStringLiteral("seconds of live video first"),
                                   QStringLiteral("s"), QStringLiteral("2"));
    const QCommandLineOption measure(
        QStringLiteral("measure"), QStringLiteral("time the grid for this long, print a table row and quit"),
        QStringLiteral("s"));
    const QCommandLineOption latency(
        QStringLiteral("latency"),
        QStringLiteral("with --measure: key latency to 1, 16 and 64 synced phones"));
    const QCommandLineOption header(QStringLiteral("header"),
                                    QStringLiteral("with --measure: print the header"));
    const QCommandLineOption registryMode(
        QStringLiteral("registry"),
        QStringLiteral("tiles through the device list, the registry and the poll, as in the client"));
    const QCommandLineOption token(QStringLiteral("token"),
                                   QStringLiteral("with --registry: the session token"),
                                   QStringLiteral("token"), QStringLiteral("tok-demo-fixture"));
    parser.addOptions({baseUrl, simcloud, fixture, scale, still, size, screenshot, after, measure, latency,
                       header, registryMode, token});
    // Ends the program itself on --help or an unknown option, which is before any simcloud has
    // been started.
    parser.process(app);

    bool ok = false;
    // Without an argument value(0) is an empty string, toInt sets ok to false and the usage text
    // follows.
    const int tiles = parser.positionalArguments().value(0).toInt(&ok);
    if (!ok || tiles <= 0 || tiles > 1000) {
        std::fputs("usage: phonegrid-demo N [options]; see --help\n", stderr);
        return 2;
    }
    // Text that is not a whole number gives 0, the base tile size.
    const int tileScale = parser.value(scale).toInt();

    // A simcloud it starts ends with the demo, however the demo ends.
    SimClient cloud(parser.isSet(fixture) ? parser.value(fixture) : fixtureFor(tiles));
    cloud.setErrorOutput(SimClient::ErrorOutput::Forwarded);
    QString error;
    const bool attached = parser.isSet(baseUrl) ? cloud.attach(parser.value(baseUrl), &error)
                                                : cloud.start(&error, parser.value(simcloud));
    if (!attached) {
        std::fprintf(stderr, "phonegrid-demo: %s\n", qPrintable(error));
        return 1;
    }

    GridDemo demo(cloud, tileScale);
    QSize windowSize;
    if (parser.isSet(size)) {
        const QStringList wh = parser.value(size).split(QLatin1Char('x'));
        // "1280x720" splits into 1280 and 720; a part that is absent or not a number becomes 0.
        windowSize = QSize(wh.value(0).toInt(), wh.value(1).toInt());
    }
    // A QSize left at its default is -1 by -1 and not valid, so without --size the window takes
    // the primary screen's free area less 20 by 40: 1920 by 1040 gives 1900 by 1000.
    if (!windowSize.isValid())
        windowSize = QGuiApplication::primaryScreen()->availableGeometry().size() - QSize(20, 40);
    // Declared after the window, so it goes first: its threads end before the tiles do.
    std::unique_ptr<DemoRegistry> registry;
    if (parser.isSet(registryMode))
        registry = std::make_unique<DemoRegistry>(demo, demo.grid(), cloud, parser.value(token));
    demo.resize(windowSize);
    demo.show();
    QStringList used;
    if (registry) {
        // Returns at once; the rows are checked later by the registry's timer, which needs the
        // event loop running.
        registry->checkRows(tiles, !parser.isSet(still));
        if (parser.isSet(screenshot) || parser.isSet(measure)) {
            // The rows come with the poll's first scans; each checked row brings its tile.
            QElapsedTimer wait;
            wait.start();
            // Waits up to 30 s for two things: enough checked rows, and at least as many tiles as
            // checked rows. Giving up is no error here: the run goes on with the rows it has.
            while (wait.elapsed() < 30000 && (registry->checkedIds().size() < tiles ||
                                              demo.tiles().size() < registry->checkedIds().size()))
                waitMs(100);
        }
        used = registry->checkedIds();
    } else {
        used = demo.addTiles(tiles, !parser.isSet(still));
    }
    if (used.size() < tiles)
        std::fprintf(stderr, "phonegrid-demo: simcloud has %d phones, showing those\n", int(used.size()));

    // Used by hand, the demo stays in the event loop until it is closed; everything below is for
    // runs that end by themselves.
    if (!parser.isSet(screenshot) && !parser.isSet(measure))
        return app.exec();

    GridMeasure meter(cloud, demo, app);
    // Waits at most 30 s and goes on even if some tiles stay blank. The number goes into the
    // screenshot's report as "drew".
    const int live = meter.waitLive(30000);
    // Past the tiles' first second: their own presets are in force.
    waitMs(1500);
    // When both --screenshot and --measure are given, the screenshot is taken and nothing is
    // timed.
    if (parser.isSet(screenshot)) {
        const int afterMs = int(parser.value(after).toDouble() * 1000);
        // At least 1.5 s, because with --still a picture changes about once a second and a shorter
        // window could miss the change. An --after of 0.5 therefore still watches for 1500 ms.
        const int drawing = meter.countDrawing(std::max(afterMs, 1500));
        const QString path = QDir::current().absoluteFilePath(parser.value(screenshot));
        // The picture is taken after the watch, so it shows the grid once the seconds of live
        // video have passed. The file format follows from the name's ending.
        const bool saved = demo.grab().save(path);
        print(QString::fromUtf8(
            QJsonDocument(QJsonObject{{QStringLiteral("tiles"), int(used.size())},
                                      {QStringLiteral("drew"), live},
                                      {QStringLiteral("live"), drawing},
                                      {QStringLiteral("screenshot"), saved ? path : QString()}})
                .toJson(QJsonDocument::Compact)));
        // Success needs both the saved file and a new picture from as many tiles as there are
        // phones in use; one frozen tile makes the exit code 1.
        return saved && drawing == used.size() ? 0 : 1;
    }

    // The frame figures come before the latency runs, so the key presses and log requests of those
    // do not weigh on them.
    const GridFigures figures = meter.frames(parser.value(measure).toDouble());
    QStringList latencies;
    if (parser.isSet(latency)) {
        for (int phones : {1, 16, 64}) {
            double median = 0;
            double p99 = 0;
            // A size with too few phones is left out and marked "-": with 16 phones in use, 1 and
            // 16 are timed and 64 is not.
            if (phones > used.size()) {
                latencies << QStringLiteral("-");
            } else if (meter.keyLatency(phones, 15, median, p99, error)) {
                latencies << QStringLiteral("%1 / %2 ms").arg(median).arg(p99);
            } else {
                // The reason goes to stderr and the loop goes on, so stdout holds just the table
                // and the row keeps its three entries.
                std::fprintf(stderr, "phonegrid-demo: key latency to %d phones: %s\n", phones,
                             qPrintable(error));
                latencies << QStringLiteral("failed");
            }
        }
    }
    // Printed on request only, so that the rows of several runs can be put under one header.
    if (parser.isSet(header))
        print(GridMeasure::tableHeader());
    print(GridMeasure::tableRow(figures, latencies));
    return 0;
}
