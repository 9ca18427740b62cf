// Eight per-phone control windows of the main window on eight simcloud phones
// (fixture perphone9), at the level eight windows get (3: 1024, 2048, 10 fps),
// every phone's picture changing every frame: frames drawn per second in each
// window, the share of wall time the GUI thread spends handling events, and
// how often the views paint and are composed per picture they take.
// Needs a display (Xvfb, 1920 x 1080). BENCH_SECONDS sets the measuring time
// (default 30). The main window binds the client's fixed ports.
#include "control/view/ControlWindowQOpenGL.h"
#include "control/window/ControlWindowDialog.h"
#include "control/window/Ui_ControlWindow.h"
#include "device/DevicePhone.h"
#include "device/registry/DeviceManager.h"
#include "foundation/GraphicsSetup.h"
#include "foundation/Options.h"
#include "foundation/SessionGlobals.h"
#include "mainwindow/MainWindow.h"
#include "phoneview/list/PListItem.h"
#include "phoneview/tile/Phone.h"
#include "simcloud/client/SimClient.h"
#include "simcloud/client/WaitFor.h"
#include "tools/phonegrid-demo/TimedApplication.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QVector>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// The GUI thread's busy time (the demo's timed application), and the paint
// events of the watched windows' video views and of their other widgets (a
// redundant repaint per picture shows up here).
class BusyApplication : public TimedApplication {
public:
    using TimedApplication::TimedApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && receiver->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(receiver);
            if (watched.contains(widget->window())) {
                if (qobject_cast<ControlWindowQOpenGL*>(widget))
                    ++viewPaints;
                else
                    ++otherPaints;
            }
        }
        return TimedApplication::notify(receiver, event);
    }
    QSet<QWidget*> watched;
    qint64 viewPaints = 0;
    qint64 otherPaints = 0;
};

constexpr int windowCount = 8;

SimClient* sim = nullptr;
MainWindow* mainWindow = nullptr;
QStringList ids;

QSharedPointer<Device::DevicePhone> device(const QString& id)
{
    QSharedPointer<Device::DevicePhone> out;
    Device::DeviceManager::instance()->getDeviceById(id, out);
    return out;
}

void BM_EightWindowsLevel3(benchmark::State& state)
{
    auto* app = static_cast<BusyApplication*>(qApp);
    const int seconds =
        qEnvironmentVariableIsSet("BENCH_SECONDS") ? qEnvironmentVariableIntValue("BENCH_SECONDS") : 30;
    QVector<int> shown(windowCount, 0);
    QList<QMetaObject::Connection> counters;
    qint64 composed = 0;
    for (int i = 0; i < windowCount; ++i) {
        ControlWindowDialog* w = mainWindow->perPhoneWindows().value(ids.at(i));
        app->watched.insert(w);
        counters << QObject::connect(w->form()->widget, &ControlWindowQOpenGL::fpsUpdate,
                                     [&shown, i](int fps) { shown[i] += fps; });
        // Once per composition of the view into its window.
        counters << QObject::connect(w->form()->widget, &QOpenGLWidget::frameSwapped,
                                     [&composed] { ++composed; });
    }
    const auto encoded = [] {
        int frames = 0;
        for (int i = 0; i < windowCount; ++i)
            frames += sim->phone(ids.at(i)).value("framesEncoded").toInt();
        return frames;
    };
    for (auto _ : state) {
        std::fill(shown.begin(), shown.end(), 0);
        const int encodedBefore = encoded();
        const qint64 busyBefore = app->busyNs();
        const qint64 viewPaintsBefore = app->viewPaints;
        const qint64 otherPaintsBefore = app->otherPaints;
        composed = 0;
        QElapsedTimer clock;
        clock.start();
        QTest::qWait(seconds * 1000);
        const double elapsed = clock.elapsed() / 1000.0;
        const double busy = (app->busyNs() - busyBefore) / 1e9;
        state.SetIterationTime(elapsed);
        // fpsUpdate comes once a second with the frames of that second.
        const int low = *std::min_element(shown.begin(), shown.end());
        const int high = *std::max_element(shown.begin(), shown.end());
        int sum = 0;
        for (int n : shown)
            sum += n;
        state.counters["drawn_fps_min"] = low / elapsed;
        state.counters["drawn_fps_mean"] = sum / elapsed / windowCount;
        state.counters["drawn_fps_max"] = high / elapsed;
        state.counters["sent_fps_mean"] = (encoded() - encodedBefore) / elapsed / windowCount;
        state.counters["gui_busy_pct"] = 100.0 * busy / elapsed;
        state.counters["gui_ms_per_frame"] = sum ? busy * 1000 / sum : 0;
        // Pictures taken by the views (what fpsUpdate counts) against the views'
        // paints and compositions: 1 each when every picture is drawn once.
        state.counters["view_paints_per_picture"] =
            sum ? double(app->viewPaints - viewPaintsBefore) / sum : 0;
        state.counters["compositions_per_picture"] = sum ? double(composed) / sum : 0;
        state.counters["other_paints_per_s"] = (app->otherPaints - otherPaintsBefore) / elapsed / windowCount;
    }
    for (const QMetaObject::Connection& c : counters)
        QObject::disconnect(c);
    // The stream each phone was last asked for, as the phone holds it.
    QStringList asked;
    for (int i = 0; i < windowCount; ++i) {
        const QJsonObject level = sim->phone(ids.at(i)).value("level").toObject();
        asked << QStringLiteral("%1x%2@%3")
                     .arg(level.value("width").toInt())
                     .arg(level.value("height").toInt())
                     .arg(level.value("fps").toInt());
    }
    asked.removeDuplicates();
    state.SetLabel(QStringLiteral("level %1, phones at %2")
                       .arg(mainWindow->perPhoneLevel())
                       .arg(asked.join(','))
                       .toStdString());
}

BENCHMARK(BM_EightWindowsLevel3)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath("cache")));
    configureGraphicsBeforeApplication();
    BusyApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    benchmark::Initialize(&argc, argv);
    QDir::setCurrent(dir.path());
    SimClient cloud(QStringLiteral("perphone9"));
    sim = &cloud;
    cloud.setErrorOutput(SimClient::ErrorOutput::Discarded);
    QString error;
    if (!cloud.start(&error)) {
        std::fprintf(stderr, "simcloud: %s\n", qPrintable(error));
        return 1;
    }
    qputenv("CLOUD_API_BASE_URL", cloud.baseUrl().toUtf8());
    qputenv("TOKEN_SERVICE_BASE_URL", cloud.baseUrl().toUtf8());
    oppositeExeName.set(QString());
    cb_ControlTop.set(false);
    sessionToken.set(QStringLiteral("tok-demo-fixture"));
    mainWindow = new MainWindow;
    Device::DeviceManager* registry = Device::DeviceManager::instance();
    if (!registry || !waitFor([&] { return registry->getDeviceList().size() >= windowCount; }, 30000)) {
        std::fprintf(stderr, "the registry did not get the devices\n");
        std::_Exit(1);
    }
    for (const auto& d : registry->getDeviceList())
        ids << d->getId();
    for (int i = 0; i < windowCount; ++i)
        device(ids.at(i))->getListItem()->pSetChecked(true);
    for (int i = 0; i < windowCount; ++i) {
        const QString id = ids.at(i);
        if (!waitFor(
                [&] {
                    const QSharedPointer<Device::DevicePhone> d = device(id);
                    return d && d->getPhone() && d->getPhone()->getOnOff() && !d->isOffline();
                },
                60000)) {
            std::fprintf(stderr, "%s did not come online\n", qPrintable(id));
            std::_Exit(1);
        }
    }
    for (int i = 0; i < windowCount; ++i) {
        mainWindow->mulitActSlot(ids.at(i), false);
        cloud.controlPhone(ids.at(i), {{"action", "animate"}, {"on", true}});
    }
    mainWindow->arrangeWindows(1);
    mainWindow->updateWindowLevels();
    if (mainWindow->perPhoneWindows().size() != windowCount || mainWindow->perPhoneLevel() != 3) {
        std::fprintf(stderr, "the eight windows did not open at level 3\n");
        std::_Exit(1);
    }
    // The level's stream settles.
    QTest::qWait(3000);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    cloud.stop();
    // The main window's destructor would end the process with its own status.
    std::fflush(stdout);
    std::_Exit(0);
}
