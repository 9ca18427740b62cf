#pragma once
// The shared context of one tile: the device name, the tile rectangle, the
// online time stamp and the state record. Held by the tile and handed out as
// std::shared_ptr (the device reads the in-control flag from its own thread).
// name and tileRect are GUI-thread data; the flags and onlineSince are atomic.
#include "phoneview/tile/PhoneCtxState.h"

#include <QRectF>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class PhoneCtx {
public:
    PhoneCtx();
    ~PhoneCtx();
    PhoneCtx(const PhoneCtx&) = delete;
    PhoneCtx& operator=(const PhoneCtx&) = delete;

    // Milliseconds of the system's monotonic 64-bit tick counter.
    static quint64 tickCount();
    // A tile has been online at least this long before it counts as ready.
    static constexpr quint64 readyAfterMs = 800;

    bool isInControl() const { return state->inControl; }
    void setInControl(bool inControl) { state->inControl = inControl; }
    bool isDisconnected() const { return state->disconnected; }
    void setDisconnected(bool disconnected) { state->disconnected = disconnected; }
    // Not ready: offline, or online for less than readyAfterMs.
    bool isOffline() const;
    // Clearing the flag starts the online time.
    void setOffline(bool offline);
    bool onOff() const { return state->onOff; }
    void setOnOff(bool onOff) { state->onOff = onOff; }
    bool devOffline() const { return state->devOffline; }
    void setDevOffline(bool devOffline) { state->devOffline = devOffline; }
    // Polls every 10 ms for up to ms until the tile is not ready; true when it is not.
    bool waitOffline(int ms) const;
    // Ends a started local connection and waits up to 3 s for the tile to go.
    void stopLocalConnection();

    bool localStarted = false;
    QString name;
    std::function<void(PhoneCtx*)> destroyCallback;
    QRectF tileRect;
    std::unique_ptr<PhoneCtxState> state;
    std::atomic<quint64> onlineSince{0};
};
