// The whole client against simcloud's 64-phone fixture: the time from the
// main window's construction to 64 list rows laid out, the GUI thread's busy
// share while the window sits idle with those rows and no tiles, and the
// time from checking 16 rows to 16 tiles that have drawn a picture. Prints
// one table. Not a pass/fail test: the figures go into bench/README.md.
//   mainwindow_bench            BENCH_IDLE_SECONDS (default 60)
// Needs a display; bench/mainwindow_bench.sh gives it a private Xvfb.
#include "device/DevicePhone.h"
#include "device/registry/DeviceManager.h"
#include "foundation/GraphicsSetup.h"
#include "foundation/SessionGlobals.h"
#include "mainwindow/MainWindow.h"
#include "phoneview/list/PListItem.h"
#include "phoneview/tile/Phone.h"
#include "simcloud/client/SimCloud.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include <sys/syscall.h>
#include <unistd.h>

namespace {

// User plus system CPU of one thread of this process, in seconds.
double threadCpuSeconds(long tid)
{
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // Fields after the command name, which is in parentheses and may hold blanks.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    // utime and stime are fields 14 and 15 of the whole line, 12 and 13 here.
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// Runs the event loop until done() (checked every 10 ms) or the time-out;
// the elapsed ms, or -1. The loop sleeps between checks as the client would.
qint64 waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    if (done())
        return 0;
    QEventLoop loop;
    bool met = false;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done()) {
            met = true;
            loop.quit();
        } else if (clock.elapsed() > timeoutMs) {
            loop.quit();
        }
    });
    check.start(10);
    loop.exec();
    return met ? clock.elapsed() : -1;
}

// The plain event loop for a while, nothing checked.
void idleFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QList<QSharedPointer<Device::DevicePhone>> devicesInOrder()
{
    Device::DeviceManager* registry = Device::DeviceManager::instance();
    if (!registry)
        return {};
    auto devices = registry->getDeviceList(FilterAll);
    std::sort(devices.begin(), devices.end(),
              [](const auto& a, const auto& b) { return a->getOrder() < b->getOrder(); });
    return devices;
}

int visibleRows()
{
    int rows = 0;
    for (const auto& d : devicesInOrder())
        if (d->getListItem() && d->getListItem()->isVisible())
            ++rows;
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    const long guiThread = syscall(SYS_gettid);
    const int idleSeconds = qEnvironmentVariableIsSet("BENCH_IDLE_SECONDS")
                                ? qEnvironmentVariableIntValue("BENCH_IDLE_SECONDS")
                                : 60;
    QTemporaryDir work;
    qputenv("XDG_DATA_HOME", QFile::encodeName(work.filePath("data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(work.filePath("cache")));
    configureGraphicsBeforeApplication();
    QApplication app(argc, argv);
    // The client writes its settings into the working folder.
    QDir::setCurrent(work.path());

    SimCloud sim(QStringLiteral("bench64"));
    sim.setErrorOutput(SimClient::ErrorOutput::Discarded);
    if (!sim.start()) {
        std::fprintf(stderr, "simcloud did not start\n");
        return 1;
    }
    oppositeExeName.set(QString());
    sessionToken.set(QStringLiteral("tok-demo-fixture"));

    QElapsedTimer clock;
    clock.start();
    auto* window = new MainWindow;
    const qint64 constructed = clock.elapsed();
    window->showMaximized();
    const qint64 waited = waitUntil([] { return visibleRows() == 64; }, 120000);
    const qint64 toRows = waited < 0 ? -1 : clock.elapsed();

    // Idle: 64 rows, no tile; the poll's scans fall inside the window.
    const double cpuBefore = threadCpuSeconds(guiThread);
    QElapsedTimer idle;
    idle.start();
    idleFor(idleSeconds * 1000);
    const double idleBusy = (threadCpuSeconds(guiThread) - cpuBefore) / (idle.elapsed() / 1000.0);

    // 16 rows checked, in order, as a user would tick them.
    const auto devices = devicesInOrder();
    QElapsedTimer live;
    live.start();
    for (int i = 0; i < 16 && i < devices.size(); ++i)
        devices[i]->getListItem()->pSetChecked(true);
    const qint64 toTiles = waitUntil(
        [&devices] {
            int drawn = 0;
            for (int i = 0; i < 16 && i < devices.size(); ++i) {
                const std::shared_ptr<Phone> tile = devices[i]->getPhone();
                if (tile && tile->isVisible() && tile->framesDrawn() > 0)
                    ++drawn;
            }
            return drawn == 16;
        },
        120000);

    std::printf("| measure | value | target |\n|---|---|---|\n");
    std::printf("| main window constructed (sign-in, listeners, 1 s poll start) | %lld ms | |\n",
                static_cast<long long>(constructed));
    std::printf("| start to 64 rows laid out | %lld ms | |\n", static_cast<long long>(toRows));
    std::printf("| 16 rows checked to 16 tiles with a drawn picture | %lld ms | |\n",
                static_cast<long long>(toTiles));
    std::printf("| GUI thread busy, %d s idle, 64 rows, no tiles | %.2f %% | < 5 %% |\n", idleSeconds,
                100.0 * idleBusy);
    std::fflush(stdout);
    sim.stop();
    // The window's destructor would end the process itself, after a second's wait.
    std::_Exit(toRows < 0 || toTiles < 0 ? 1 : 0);
}
