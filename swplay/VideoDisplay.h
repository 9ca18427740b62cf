#pragma once
// Where a player shows its phone; carries touches back to the phone. The
// player attaches its data source while it runs (guarded by an inner mutex),
// so OnTouchEvent may be called from any thread.
#include <memory>

class SWDataSource;
class SWPlayer;

class VideoDisplay {
public:
    VideoDisplay();
    virtual ~VideoDisplay();
    VideoDisplay(const VideoDisplay&) = delete;
    VideoDisplay& operator=(const VideoDisplay&) = delete;

    // action 0 down, 1 up, 2 move; positions in pixels of the phone's picture
    // (getSrcWidth x getSrcHeight of the display). SW_ERR_NOT_CONNECTED
    // without a running player.
    virtual int OnTouchEvent(int action, int count, int* xs, int* ys, float* pressures);

protected:
    // The size touch positions refer to; the base knows none.
    virtual void touchReferenceSize(int& width, int& height);

private:
    friend class SWPlayer;
    void attachSource(SWDataSource* source);

    struct Impl;
    std::unique_ptr<Impl> d;
};
