#pragma once
// Callbacks of one stream. The library calls them on its own network thread,
// never two at once for one data source; an implementation must not block
// for long and must not destroy the data source from inside a callback.

class SWDataSourceListener {
public:
    virtual ~SWDataSourceListener();

    // A new connection attempt after a loss; n counts from 1 and restarts
    // after every successful login.
    virtual void onReconnecting(int n);
    // Logged in; video follows.
    virtual void onConnected();
    // The default of the two-argument form calls this one.
    virtual void onDisconnected(int errcode);
    // The library calls this form; message is never null (may be empty).
    virtual void onDisconnected(int errcode, const char* message);
    // Free text from the phone, UTF-8, zero-terminated.
    virtual void onPlayInfo(const char* info);
    // The phone's clipboard message: UTF-8 bytes, zero-terminated, length without the zero.
    virtual void onCopyFromRemote(const char* data, int length);
    // The phone turned its screen (0..3 quarter turns).
    virtual void onScreenRotation(int rotation);
    // The phone's video size changed.
    virtual void onVideoSizeChanged(int width, int height);
};
