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

struct Quality {
    int maxSize;
    int bitRate;
};

// Indexes outside a table take its nearest row.
template <typename T, size_t N> const T& row(const T (&table)[N], int index)
{
    // In a table of four, index -1 gives row 0 and index 7 gives row 3.
    return table[std::clamp(index, 0, int(N) - 1)];
}

// Both bit-rate columns go out exactly as listed, whatever unit the phone reads.
const Quality controlQuality[] = {{512, 1024}, {1024, 2048}, {1280, 2560}, {1920, 3840}};
// The last entry, 0, is sent to the tile as fps=0, but mkStartShellCmd leaves max_fps out for it.
const int controlFps[] = {15, 30, 50, 0};
const Quality gridQuality[] = {{256, 2000000}, {512, 4000000}, {1024, 7000000}, {1280, 8000000}};
const int gridFps[] = {4, 6, 10, 20};

// Size 1024, rate 2048 and 30 frames give "set:maxSize=1024,bit-rate=2048,fps=30". sendMaxCmd
// compares this text, so equal settings must always produce equal strings.
QString command(int maxSize, int bitRate, int fps)
{
    return QStringLiteral("set:maxSize=%1,bit-rate=%2,fps=%3").arg(maxSize).arg(bitRate).arg(fps);
}

struct Choice {
    Quality quality;
    int fps;
};

// Size and bit rate share one option index, while the frame rate has its own, so the two can be
// combined freely.
Choice choose(bool controlled)
{
    if (controlled)
        return {row(controlQuality, cBox_main_p_cloud.get()), row(controlFps, cBox_main_f_cloud.get())};
    return {row(gridQuality, cBox_min_p_cloud.get()), row(gridFps, cBox_min_f_cloud.get())};
}

} // namespace

QString DevicePhone::getMaxCmd()
{
    QMutexLocker lock(&mutex);
    const bool controlled = inControl;
    lock.unlock();
    const Choice c = choose(controlled);
    return command(c.quality.maxSize, c.quality.bitRate, c.fps);
}

bool DevicePhone::sendMaxCmd(const QString& cmd)
{
    QMutexLocker lock(&mutex);
    // Comparing and recording under one lock keeps two callers from both sending the same command.
    // Without a tile nothing is recorded, so the command is not taken for a repeat once a tile is
    // there.
    if (cmd == lastMaxCmd || !phone)
        return false;
    lastMaxCmd = cmd;
    const std::shared_ptr<Phone> tile = phone;
    // Released before the tile is called; the local share keeps the tile alive even if the
    // device's own pointer changes meanwhile.
    lock.unlock();
    onTile(tile, [cmd](Phone& t) { t.msg_updateMaxSize(cmd); });
    return true;
}

void DevicePhone::updateMaxSize()
{
    // A level picked in the control window outranks the options, so option changes send nothing
    // until the level is back to 0.
    if (fpsLevel != 0)
        return;
    sendMaxCmd(getMaxCmd());
}

void DevicePhone::setFpsLevel(int level)
{
    // Stored before sending, so that an option change arriving meanwhile already finds the level
    // set. Level 3, for example, sends size 1024, rate 2048 and 10 frames; level 0 returns to the
    // options.
    fpsLevel = level;
    switch (level) {
    case 1:
        sendMaxCmd(command(1280, 2560, 20));
        break;
    case 2:
        sendMaxCmd(command(1280, 2560, 15));
        break;
    case 3:
        sendMaxCmd(command(1024, 2048, 10));
        break;
    default:
        sendMaxCmd(getMaxCmd());
        break;
    }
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
    const QString cmd = getMaxCmd();
    QMutexLocker lock(&mutex);
    // Recorded unsent, so the tile's own refresh is not followed by the same command.
    if (phone)
        lastMaxCmd = cmd;
}

QString DevicePhone::mkStartShellCmd() const
{
    QMutexLocker lock(&mutex);
    const bool controlled = inControl;
    lock.unlock();
    const Choice c = choose(controlled);
    QString cmd = QStringLiteral("CLASSPATH=/data/local/tmp/scrcpy-server.jar app_process            / "
                                 "com.genymobile.scrcpy.Server 1.24");
    cmd += QStringLiteral(" max_size=%1 bit_rate=%2").arg(c.quality.maxSize).arg(c.quality.bitRate);
    cmd += QStringLiteral(" log_level=info tunnel_forward=true");
    // With both grid indexes at 0 the command carries max_size=256 bit_rate=2000000 and max_fps=4;
    // a frame rate of 0 adds no limit.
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
