#pragma once
// The state record of one tile's context: its five flags, a scaler holder and
// the local-connection parameters. The flags are written on the GUI thread and
// may be read from the device thread, hence atomic; the mutex is taken by the
// tile's destructor around the local-connection stop.
#include <QPointer>
#include <QString>

#include <atomic>
#include <mutex>

class YUVScaler;

struct PhoneCtxState {
    using OfflineCallback = void (*)(void* context);
    using ClipboardCallback = void (*)(void* context, const QString& text);

    PhoneCtxState();
    ~PhoneCtxState();
    PhoneCtxState(const PhoneCtxState&) = delete;
    PhoneCtxState& operator=(const PhoneCtxState&) = delete;

    std::atomic<bool> inControl{false};
    std::atomic<bool> disconnected{false};
    std::atomic<bool> offline{false};
    std::atomic<bool> onOff{false};
    std::atomic<bool> devOffline{false};
    QPointer<YUVScaler> scaler;

    // Local connection, written together by Phone::setConnectParams.
    QString host;
    int port = 0;
    OfflineCallback offlineCallback = nullptr;
    void* offlineContext = nullptr;
    ClipboardCallback clipboardCallback = nullptr;
    void* clipboardContext = nullptr;

    std::mutex mutex;
};
