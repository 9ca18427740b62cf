// The control window's view with simcloud's phones (fixture bench64) through
// the device registry: a controlled phone at the control quality (1280, 20 fps),
// portrait and landscape, drawn by the view (frames drawn and sent per second,
// GUI-thread CPU time per drawn frame); and a key press in the view to its
// arrival at 1, 8 and 32 synced phones (the phones' own receive times).
// Needs a display (Xvfb). BENCH_SECONDS sets the measuring time of a frame case.
#include "control/view/ControlWindowQOpenGL.h"
#include "device/DevicePhone.h"
#include "device/poll/MakeDevPhone.h"
#include "device/poll/ScanThread.h"
#include "device/registry/DeviceManager.h"
#include "foundation/SessionGlobals.h"
#include "foundation/SettingKeys.h"
#include "phoneview/grid/PhonePanel.h"
#include "phoneview/list/PListItem.h"
#include "phoneview/list/PListView.h"
#include "phoneview/tile/Phone.h"
#include "simcloud/client/SimClient.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <ctime>

using Device::DeviceManager;
using Device::DevicePhone;

namespace {

// One Bench, filled by main and reached through the global pointer, serves both benchmarks, so
// what one case leaves behind (shown tiles, the controlled phone) is the next one's starting
// state. The view is owned by window through Qt's parent link, hence the raw pointer. Members are
// destroyed in reverse order: the window with its view first, then grid and list, and simcloud
// last.
struct Bench {
    SimClient sim{QStringLiteral("bench64")};
    QTemporaryDir dir;
    std::unique_ptr<PListView> list;
    std::unique_ptr<PhonePanel> grid;
    std::unique_ptr<QWidget> window;
    ControlWindowQOpenGL* view = nullptr;
    QStringList ids;
    int shown = 0; // frames the view reported since the counter was reset
};

Bench* bench = nullptr;

// Counts only the calling thread's CPU time, so sleeping costs nothing and other threads are left
// out. Called on the GUI thread, the difference of two readings is what event handling and drawing
// cost there.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The condition is tested before the clock, so one that already holds returns at once, and one
// that turns true during the last wait still counts. qWait runs the event loop between tests; with
// a plain sleep the queued device updates being waited for would not be delivered.
template <typename Pred> bool waitFor(Pred pred, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!pred()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(10);
    }
    return true;
}

// The result stays a null pointer when the registry does not fill it in. showPhones tests for that
// once per phone, and the later uses of the same id rely on that test.
QSharedPointer<DevicePhone> device(const QString& id)
{
    QSharedPointer<DevicePhone> out;
    DeviceManager::instance()->getDeviceById(id, out);
    return out;
}

// Shows the first n phones as tiles, selected, online and streaming.
bool showPhones(int n)
{
    // All phones are checked and selected before the first wait, so they come up side by side and
    // not one after another. Nothing here unchecks a phone, so the cases have to run with rising
    // counts: after 8 phones, a case for 1 would still find 8 tiles.
    for (int i = 0; i < n; ++i) {
        const QSharedPointer<DevicePhone> d = device(bench->ids.at(i));
        if (!d)
            return false;
        d->getListItem()->pSetChecked(true);
        d->getListItem()->pSetSelected(true);
    }
    for (int i = 0; i < n; ++i) {
        const QString id = bench->ids.at(i);
        if (!waitFor(
                [&] {
                    const std::shared_ptr<Phone> tile = DeviceManager::instance()->getPhone(id);
                    return tile && tile->isCloudPhone() && !device(id)->isOffline();
                },
                30000))
            return false;
    }
    QTest::qWait(1200);
    return true;
}

// Needs a phone that showPhones has already brought up, since the tile is used without a test. The
// two level calls are queued: they run later in the event loop of the device's thread, in the
// order posted, so level 1 is the one that remains. Callers therefore wait after take().
void take(const QString& id)
{
    if (bench->view->controlPhoneId() == id)
        return;
    DeviceManager::instance()->getPhone(id)->handOver();
    QMetaObject::invokeMethod(device(id).data(), "setFpsLevel", Qt::QueuedConnection, Q_ARG(int, 0));
    QMetaObject::invokeMethod(device(id).data(), "setFpsLevel", Qt::QueuedConnection, Q_ARG(int, 1));
}

void BM_ControlFrames(benchmark::State& state)
{
    const bool landscape = state.range(0) != 0;
    const QString id = bench->ids.first();
    take(id);
    bench->sim.controlPhone(id, {{"action", "rotation"}, {"rotation", landscape ? 1 : 0}});
    bench->sim.controlPhone(id, {{"action", "animate"}, {"on", true}});
    QTest::qWait(2000); // the new quality and orientation settle
    const int seconds =
        qEnvironmentVariableIsSet("BENCH_SECONDS") ? qEnvironmentVariableIntValue("BENCH_SECONDS") : 5;
    for (auto _ : state) {
        // The phone keeps a running total of encoded frames, so the frames sent are a difference
        // of two readings, while the view's own count is simply set back to zero.
        const int sentBefore = bench->sim.phone(id).value("framesEncoded").toInt();
        bench->shown = 0;
        const double cpuBefore = threadCpuMs();
        QElapsedTimer clock;
        clock.start();
        QTest::qWait(seconds * 1000);
        const double elapsed = clock.elapsed() / 1000.0;
        const double cpu = threadCpuMs() - cpuBefore;
        const int sent = bench->sim.phone(id).value("framesEncoded").toInt() - sentBefore;
        state.SetIterationTime(elapsed);
        // With 100 frames shown in 5.0 s and 200 ms of thread CPU time, this gives 20 drawn frames
        // per second and 2 ms per frame.
        state.counters["drawn_fps"] = bench->shown / elapsed;
        state.counters["sent_fps"] = sent / elapsed;
        state.counters["gui_ms_per_frame"] = bench->shown ? cpu / bench->shown : 0;
        const QSize size = bench->view->getFrameSize();
        state.SetLabel(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
    }
    // Puts the phone back to a still, upright picture, so the next case does not start with this
    // one's load.
    bench->sim.controlPhone(id, {{"action", "animate"}, {"on", false}});
    bench->sim.controlPhone(id, {{"action", "rotation"}, {"rotation", 0}});
}

void BM_SyncedKey(benchmark::State& state)
{
    const int phones = int(state.range(0));
    if (!showPhones(phones)) {
        state.SkipWithError("phones did not come online");
        return;
    }
    take(bench->ids.first());
    QTest::qWait(500);
    QSettings set(QStringLiteral("set.ini"), QSettings::IniFormat);
    set.setValue(QString::fromLatin1(SettingKeys::same_key), phones > 1);
    set.sync();
    std::vector<std::shared_ptr<Phone>> targets;
    bench->view->targetPhones(ControlWindowQOpenGL::KeyTargets, targets);
    if (int(targets.size()) != phones) {
        state.SkipWithError("wrong number of sync targets");
        return;
    }
    double worst = 0;
    // Every phone's arrival of every press.
    std::vector<double> arrivals;
    for (auto _ : state) {
        for (int i = 0; i < phones; ++i)
            bench->sim.clearPhoneEvents(bench->ids.at(i));
        const qint64 sentAt = QDateTime::currentMSecsSinceEpoch();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(bench->view, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(bench->view, &release);
        QTest::qWait(300);
        qint64 last = 0;
        int arrived = 0;
        for (int i = 0; i < phones; ++i) {
            for (const QJsonValue& e : bench->sim.phoneEvents(bench->ids.at(i), QStringLiteral("key"))) {
                const QJsonObject key = e.toObject();
                if (key.value("code").toInt() == 30 && key.value("action").toInt() == 1) {
                    const qint64 at = qint64(key.value("t").toDouble());
                    last = qMax(last, at);
                    arrivals.push_back(double(qMax<qint64>(at - sentAt, 0)));
                    ++arrived;
                    break;
                }
            }
        }
        if (arrived != phones) {
            state.SkipWithError("a synced phone missed the key");
            return;
        }
        const double ms = double(last - sentAt);
        worst = qMax(worst, ms);
        state.SetIterationTime(qMax(ms, 0.0) / 1000.0);
    }
    state.counters["worst_ms"] = worst;
    std::sort(arrivals.begin(), arrivals.end());
    if (!arrivals.empty()) {
        // p99 by nearest rank.
        const size_t rank = (arrivals.size() * 99 + 99) / 100;
        state.counters["median_ms"] = arrivals[arrivals.size() / 2];
        state.counters["p99_ms"] = arrivals[std::max<size_t>(rank, 1) - 1];
    }
}

BENCHMARK(BM_ControlFrames)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
// The rising order of the arguments matters, because tiles shown for one case stay for the next.
BENCHMARK(BM_SyncedKey)
    ->Arg(1)
    ->Arg(8)
    ->Arg(32)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Bench b;
    bench = &b;
    QDir::setCurrent(b.dir.path());
    b.sim.setErrorOutput(SimClient::ErrorOutput::Discarded);
    QString error;
    if (!b.sim.start(&error)) {
        fprintf(stderr, "simcloud: %s\n", qPrintable(error));
        return 1;
    }
    qputenv("CLOUD_API_BASE_URL", b.sim.baseUrl().toUtf8());
    qputenv("TOKEN_SERVICE_BASE_URL", b.sim.baseUrl().toUtf8());
    sessionToken.set(QStringLiteral("tok-demo-fixture"));

    b.window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(b.window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    b.view = new ControlWindowQOpenGL(b.window.get());
    layout->addWidget(b.view);
    b.window->resize(405, 720);
    QObject::connect(b.view, &ControlWindowQOpenGL::fpsUpdate, [&b](int fps) { b.shown += fps; });
    b.list = std::make_unique<PListView>(nullptr);
    b.grid = std::make_unique<PhonePanel>();
    b.grid->mainRender = b.view;
    b.grid->resize(1400, 1000);
    b.grid->show();
    DeviceManager::createInstance(b.list.get(), b.grid.get());
    DeviceManager* registry = DeviceManager::instance();
    ScanThread* poll = ScanThread::instance();
    // Both connections are made before the first scan, so no device it finds is announced to
    // nobody. The queued one makes the registry handle updates in its own thread's event loop.
    QObject::connect(MakeDevPhone::instance(), &MakeDevPhone::findANewDeviceShared, registry,
                     &DeviceManager::findANewDeviceShared);
    QObject::connect(poll, &ScanThread::updateDeviceInfo, registry, &DeviceManager::updateDeviceInfo,
                     Qt::QueuedConnection);
    poll->scanCloudDevice();
    // The largest case indexes 32 phones, so fewer devices would not do. The ids are copied once
    // below, and devices registered later are not used.
    if (!waitFor([&] { return registry->getDeviceList().size() >= 33; }, 20000)) {
        fprintf(stderr, "the registry did not get the bench devices\n");
        return 1;
    }
    for (const auto& d : registry->getDeviceList())
        b.ids << d->getId();
    if (!showPhones(1)) {
        fprintf(stderr, "the first phone did not come online\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    b.view->stopControl();
    benchmark::Shutdown();
    return 0;
}
