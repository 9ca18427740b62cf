// The stream-quality commands of the tile: from the option tables (grid or
// control window), or a fixed level the control window picks.
#include "device/DevicePhone.h"

#include "foundation/Options.h"
#include "phoneview/tile/Phone.h"

#include <QDebug>
#include <QMutexLocker>

#include <algorithm>

namespace Device {

namespace {

// Indexes outside a table take its nearest row.
template <typename T, size_t N> const T& row(const T (&table)[N], int index)
{
    // In a table of four, index -1 gives row 0 and index 7 gives row 3.
    return table[std::clamp(index, 0, int(N) - 1)];
}

struct Quality {
    int maxSize;
    int bitRate;
};

// Both bit-rate columns go out exactly as listed, whatever unit the phone reads.
const Quality controlQuality[] = {{512, 1024}, {1024, 2048}, {1280, 2560}, {1920, 3840}};
// The last entry, 0, is sent to the tile as fps=0, but mkStartShellCmd leaves max_fps out for it.
const int controlFps[] = {15, 30, 50, 0};
const Quality gridQuality[] = {{256, 2000000}, {512, 4000000}, {1024, 7000000}, {1280, 8000000}};
const int gridFps[] = {4, 6, 10, 20};

// The fixed levels of the control window's frame-rate menu, by level 1 to 3.
const StreamLevel fpsLevels[] = {{1280, 2560, 20}, {1280, 2560, 15}, {1024, 2048, 10}};

StreamLevel choose(bool controlled)
{
    const Quality q =
        controlled ? row(controlQuality, cBox_main_p_cloud.get()) : row(gridQuality, cBox_min_p_cloud.get());
    const int fps =
        controlled ? row(controlFps, cBox_main_f_cloud.get()) : row(gridFps, cBox_min_f_cloud.get());
    return {q.maxSize, q.bitRate, fps};
}

} // namespace

StreamLevel DevicePhone::maxLevel()
{
    QMutexLocker lock(&mutex);
    const bool controlled = inControl;
    lock.unlock();
    return choose(controlled);
}

QString DevicePhone::getMaxCmd()
{
    return maxLevel().toCommand();
}

bool DevicePhone::sendLevel(const StreamLevel& level)
{
    QMutexLocker lock(&mutex);
    if (lastLevel == level || !phone)
        return false;
    lastLevel = level;
    const std::shared_ptr<Phone> tile = phone;
    lock.unlock();
    // The tile's quality command takes the level as text.
    const QString cmd = level.toCommand();
    onTile(tile, [cmd](Phone& t) { t.msg_updateMaxSize(cmd); });
    return true;
}

void DevicePhone::updateMaxSize()
{
    if (fpsLevel != 0)
        return;
    sendLevel(maxLevel());
}

void DevicePhone::setFpsLevel(int level)
{
    fpsLevel = level;
    sendLevel(level >= 1 && level <= 3 ? fpsLevels[level - 1] : maxLevel());
}

void DevicePhone::ControlChanged(bool control)
{
    {
        QMutexLocker lock(&mutex);
        if (control == inControl)
            return;
        inControl = control;
    }
    // Must come before updateMaxSize, which would otherwise return at once and leave the tile at
    // the control window's quality.
    if (!control)
        fpsLevel = 0;
    updateMaxSize();
}

void DevicePhone::intChanged(int)
{
    updateMaxSize();
}

void DevicePhone::refreshScreen()
{
    const StreamLevel level = maxLevel();
    QMutexLocker lock(&mutex);
    // Recorded unsent, so the tile's own refresh is not followed by the same level.
    if (phone)
        lastLevel = level;
}

QString DevicePhone::mkStartShellCmd() const
{
    QMutexLocker lock(&mutex);
    const bool controlled = inControl;
    lock.unlock();
    const StreamLevel c = choose(controlled);
    QString cmd = QStringLiteral("CLASSPATH=/data/local/tmp/scrcpy-server.jar app_process            / "
                                 "com.genymobile.scrcpy.Server 1.24");
    cmd += QStringLiteral(" max_size=%1 bit_rate=%2").arg(c.maxSize).arg(c.bitRate);
    cmd += QStringLiteral(" log_level=info tunnel_forward=true");
    if (c.fps > 0)
        cmd += QStringLiteral(" max_fps=%1").arg(c.fps);
    if (cb_always.get())
        cmd += QStringLiteral(" stay_awake=True");
    return cmd;
}

void DevicePhone::markStartShell()
{
    QMutexLocker lock(&mutex);
    const QString current = shellCmd;
    // mkStartShellCmd locks the same non-recursive mutex, so holding it across the call would
    // deadlock.
    lock.unlock();
    // shellCmd is never assigned, so this always asks for a restart.
    if (current != mkStartShellCmd())
        sate->setState(DevicePhoneSate::Restart);
}

void DevicePhone::boolChanged(bool)
{
    markStartShell();
}

void DevicePhone::restartScShell()
{
    markStartShell();
}

// No shell is started here: the step is marked done at once, and the next tick in ShellStep moves
// on to ScrcpyStep.
void DevicePhone::startAdbShellSlot()
{
    sate->setStateChrid(DevicePhoneSate::Done);
}

} // namespace Device
