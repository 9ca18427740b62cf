/*
 * Forwards touches to the attached data source, together with the picture size their positions
 * refer to, which a derived display supplies through touchReferenceSize.
 */
#include "swplay/VideoDisplay.h"

#include <mutex>

#include "swplay/SWDataSource.h"
#include "swplay/SWErrors.h"

struct VideoDisplay::Impl {
    std::mutex mutex;
    SWDataSource* source = nullptr; // guarded by mutex; set while a player runs
};

VideoDisplay::VideoDisplay() : d(std::make_unique<Impl>()) {}

VideoDisplay::~VideoDisplay() = default;

int VideoDisplay::OnTouchEvent(int action, int count, int* xs, int* ys, float* pressures)
{
    if (count <= 0 || !xs || !ys)
        return SW_ERR_INVALID_ARG;
    int width = 0, height = 0;
    touchReferenceSize(width, height);
    // Held across the send, so attachSource(nullptr) returns only after a touch in progress has
    // finished with the source.
    std::lock_guard<std::mutex> lock(d->mutex);
    if (!d->source)
        return SW_ERR_NOT_CONNECTED;
    return d->source->sendTouchEvent(action, count, xs, ys, pressures, width, height);
}

void VideoDisplay::touchReferenceSize(int& width, int& height)
{
    width = height = 0;
}

void VideoDisplay::attachSource(SWDataSource* source)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->source = source;
}
