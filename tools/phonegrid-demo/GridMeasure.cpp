#include "tools/phonegrid-demo/GridMeasure.h"

#include "phoneview/grid/FpsDeal.h"
#include "phoneview/grid/PhonePanel.h"
#include "phoneview/input/KeyTables.h"
#include "phoneview/stream/SWPhone.h"
#include "phoneview/tile/Phone.h"
#include "simcloud/client/SimClient.h"
#include "tools/phonegrid-demo/GridDemo.h"
#include "tools/phonegrid-demo/TimedApplication.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGraphicsProxyWidget>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <memory>
#include <vector>

namespace {

// CPU time of the calling thread alone, so both readings of a difference must be taken on the same
// thread. Time spent blocked or asleep does not count.
double threadCpuSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// Running totals by phone id; callers subtract two snapshots. JSON numbers are doubles, which hold
// whole counts exactly up to 2^53.
QHash<QString, qint64> framesEncoded(const SimClient& cloud)
{
    QHash<QString, qint64> frames;
    for (const QJsonValue& v : cloud.phones()) {
        const QJsonObject phone = v.toObject();
        frames.insert(phone.value(QStringLiteral("id")).toString(),
                      qint64(phone.value(QStringLiteral("framesEncoded")).toDouble()));
    }
    return frames;
}

// The events go to the viewport, where a graphics view takes its mouse input. sendEvent delivers
// at once, so the effect of the click can be tested as soon as this returns.
void click(PhonePanel* grid, const QPoint& pos)
{
    QWidget* viewport = grid->viewport();
    QMouseEvent press(QEvent::MouseButtonPress, pos, viewport->mapToGlobal(pos), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, pos, viewport->mapToGlobal(pos), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &press);
    QCoreApplication::sendEvent(viewport, &release);
}

QString ms(double v)
{
    return QString::number(v, 'f', 1);
}

} // namespace

// A nested event loop, not a sleep: timers, painting and queued signals go on, and callers must
// expect state to change across the call.
void waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

GridMeasure::GridMeasure(SimClient& cloud, GridDemo& demo, TimedApplication& app)
    : cloud(cloud), demo(demo), app(app)
{
}

int GridMeasure::waitLive(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // The tiles are listed once, so one added during the wait is not counted. With no tiles the
    // result is 0 at once.
    const QList<std::shared_ptr<Phone>> tiles = demo.tiles();
    int live = 0;
    while (true) {
        live = int(
            std::count_if(tiles.cbegin(), tiles.cend(), [](const auto& t) { return t->framesDrawn() > 0; }));
        // The time is looked at once per 100 ms round, so the wait can run slightly past
        // timeoutMs.
        if (live == tiles.size() || timer.elapsed() > timeoutMs)
            return live;
        waitMs(100);
    }
}

int GridMeasure::countDrawing(int ms)
{
    const QList<std::shared_ptr<Phone>> tiles = demo.tiles();
    std::vector<quint64> before;
    for (const auto& t : tiles)
        before.push_back(t->framesDrawn());
    waitMs(ms);
    int drawing = 0;
    // A tile counts once however many frames it drew, as long as its total grew during the wait.
    for (int i = 0; i < tiles.size(); ++i)
        if (tiles[i]->framesDrawn() > before[size_t(i)])
            ++drawing;
    return drawing;
}

GridFigures GridMeasure::frames(double seconds)
{
    const QList<std::shared_ptr<Phone>> tiles = demo.tiles();
    PhonePanel* grid = demo.grid();
    // Frames let through by each sink, counted on the library's threads.
    auto emitted = std::make_shared<std::atomic<qint64>>(0);
    std::vector<QMetaObject::Connection> watches;
    for (const auto& t : tiles)
        if (SWPhone* stream = t->swPhone())
            watches.push_back(QObject::connect(
                stream->view().get(), &SWPView::ImageUpdate, stream->view().get(),
                [emitted](QImage, qlonglong) { ++*emitted; }, Qt::DirectConnection));

    QSet<QString> ids;
    std::vector<quint64> drawnBefore;
    for (const auto& t : tiles) {
        ids.insert(t->getId());
        drawnBefore.push_back(t->framesDrawn());
    }
    const QHash<QString, qint64> encodedBefore = framesEncoded(cloud);
    const qint64 busyBefore = app.busyNs();
    const double cpuBefore = threadCpuSeconds();
    QElapsedTimer wall;
    wall.start();

    waitMs(int(seconds * 1000));

    const double elapsed = wall.nsecsElapsed() / 1e9;
    const double cpu = threadCpuSeconds() - cpuBefore;
    const double busy = (app.busyNs() - busyBefore) / 1e9;
    const qint64 let = emitted->load();
    for (const auto& c : watches)
        QObject::disconnect(c);
    const QHash<QString, qint64> encodedAfter = framesEncoded(cloud);

    GridFigures f;
    f.tiles = tiles.size();
    f.inView = grid->getViewItemsCount();
    f.limiterMs = FpsDeal::instance()->interval();
    if (const std::optional<StreamLevel> preset = Phone::streamPreset(grid->tileScale()))
        f.preset = preset->toCommand();
    f.seconds = elapsed;
    qint64 encoded = 0;
    for (const QString& id : ids)
        encoded += encodedAfter.value(id) - encodedBefore.value(id);
    qint64 drawn = 0;
    f.fpsMin = -1;
    for (int i = 0; i < tiles.size(); ++i) {
        const qint64 d = qint64(tiles[i]->framesDrawn() - drawnBefore[size_t(i)]);
        drawn += d;
        if (tiles[i]->isInVisibleArea()) {
            const double fps = d / elapsed;
            f.fpsMin = f.fpsMin < 0 ? fps : std::min(f.fpsMin, fps);
        }
    }
    f.fpsMin = std::max(f.fpsMin, 0.0);
    f.fpsMean = f.inView > 0 ? drawn / elapsed / f.inView : 0;
    f.guiBusy = busy / elapsed;
    f.guiCpu = cpu / elapsed;
    f.guiMsPerFrame = drawn > 0 ? busy * 1000 / drawn : 0;
    f.gateDrop = encoded > 0 ? double(std::max<qint64>(encoded - let, 0)) / encoded : 0;
    f.tileDrop = let > 0 ? double(std::max<qint64>(let - drawn, 0)) / let : 0;
    return f;
}

// Needs phones and rounds of at least 1. medianMs and p99Ms are written only on success; on
// failure error tells why.
bool GridMeasure::keyLatency(int phones, int rounds, double& medianMs, double& p99Ms, QString& error)
{
    PhonePanel* grid = demo.grid();
    const QList<std::shared_ptr<Phone>> tiles = demo.tiles();
    if (phones > tiles.size()) {
        error = QStringLiteral("only %1 tiles").arg(tiles.size());
        return false;
    }
    // Direct operation must be on before the click, and the selection is cleared first so that
    // exactly the first phones tiles are synced.
    grid->setDiectOP(true);
    grid->setControlKey(true);
    grid->clearSelected();
    for (int i = 0; i < phones; ++i)
        tiles[i]->setSelected(true);
    // A press on the first tile's picture makes it the direct tile.
    const QGraphicsProxyWidget* video = tiles[0]->videoItem();
    click(grid, grid->mapFromScene(video->mapToScene(video->boundingRect().center())));
    if (grid->directPhone() != tiles[0]) {
        error = QStringLiteral("the first tile did not take the press");
        return false;
    }
    const int code = gridKeyCode(Qt::Key_A);
    std::vector<double> latencies;
    for (int round = 0; round < rounds; ++round) {
        // Old entries are cleared each round, or the key of the round before would be taken for
        // this one.
        for (int i = 0; i < phones; ++i)
            cloud.clearPhoneEvents(tiles[i]->getId());
        waitMs(50);
        // Wall clock since the epoch, to be comparable with the times in the phones' logs.
        const qint64 pressedAt = QDateTime::currentMSecsSinceEpoch();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(grid, &press);
        QCoreApplication::sendEvent(grid, &release);
        QSet<int> waiting;
        for (int i = 0; i < phones; ++i)
            waiting.insert(i);
        QElapsedTimer timer;
        timer.start();
        // One 5 s limit holds for all phones of the round. Polling does not stretch a sample,
        // because the arrival time comes from the log entry and not from when it was read.
        while (!waiting.isEmpty() && timer.elapsed() < 5000) {
            // Loops over a copy, since found phones are removed from waiting inside the loop.
            for (int i : QSet<int>(waiting)) {
                const QJsonArray keys = cloud.phoneEvents(tiles[i]->getId(), QStringLiteral("key"));
                for (const QJsonValue& v : keys) {
                    const QJsonObject e = v.toObject();
                    if (e.value(QStringLiteral("code")).toInt() == code &&
                        e.value(QStringLiteral("action")).toInt() == 1) {
                        const qint64 at = qint64(e.value(QStringLiteral("t")).toDouble());
                        // Both times are whole milliseconds, possibly from different clocks, so a
                        // negative difference counts as 0.
                        latencies.push_back(double(std::max<qint64>(at - pressedAt, 0)));
                        waiting.remove(i);
                        break;
                    }
                }
            }
            if (!waiting.isEmpty())
                waitMs(5);
        }
        if (!waiting.isEmpty()) {
            error = QStringLiteral("%1 of %2 phones never got the key").arg(waiting.size()).arg(phones);
            return false;
        }
    }
    grid->setControlKey(false);
    grid->setDiectOP(false);
    grid->clearSelected();
    // Every phone's arrival of every press is one sample; p99 by nearest rank.
    std::sort(latencies.begin(), latencies.end());
    // With 15 samples this is index 7, the middle one; with an even count it is the upper of the
    // two middle ones.
    medianMs = latencies[latencies.size() / 2];
    // The rank is 99 % of the count rounded up: 15 samples give 15, the slowest one, and 960 give
    // 951, which is index 950.
    const size_t rank = (latencies.size() * 99 + 99) / 100;
    p99Ms = latencies[std::max<size_t>(rank, 1) - 1];
    return true;
}

QString GridMeasure::tableHeader()
{
    return QStringLiteral("| tiles | in view | preset | limiter grants | drawn fps per tile (mean / min) | "
                          "GUI thread busy / on CPU | "
                          "GUI ms per drawn frame | dropped by the gate | dropped by the tile | key to 1 / "
                          "16 / 64 synced phones "
                          "(median / p99) |\n"
                          "|---|---|---|---|---|---|---|---|---|---|");
}

// The cells must stay in the order of tableHeader. Latencies are joined into the last cell, which
// stays blank when none were measured.
QString GridMeasure::tableRow(const GridFigures& f, const QStringList& latencies)
{
    const QString grant =
        f.limiterMs > 0 ? QStringLiteral("%1 ms (%2 fps)").arg(f.limiterMs).arg(ms(1000.0 / f.limiterMs))
                        : QStringLiteral("no limit");
    // Leaves out the first four characters, the length of a leading "set:".
    const QString preset = f.preset.isEmpty() ? QStringLiteral("none") : f.preset.mid(4);
    return QStringLiteral("| %1 | %2 | %3 | %4 | %5 / %6 | %7 % / %8 % | %9 | %10 % | %11 % | %12 |")
        .arg(f.tiles)
        .arg(f.inView)
        .arg(preset, grant, QString::number(f.fpsMean, 'f', 2), QString::number(f.fpsMin, 'f', 2),
             ms(f.guiBusy * 100), ms(f.guiCpu * 100), QString::number(f.guiMsPerFrame, 'f', 2))
        .arg(ms(f.gateDrop * 100), ms(f.tileDrop * 100), latencies.join(QStringLiteral(" · ")));
}
