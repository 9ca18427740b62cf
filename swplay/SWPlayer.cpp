/*
 * Ties a data source, a video pipeline and an optional display together for playing. start() runs
 * the pipeline before the session that fills it, and stop() ends them in the opposite order. A
 * non-null pipeline is the mark of a started player: the setters and a second start() refuse with
 * SW_ERR_STATE until stop() has taken it away.
 */
#include "swplay/SWPlayer.h"

#include <atomic>
#include <mutex>
#include <thread>

#include "swplay/SWDataSource.h"
#include "swplay/SWErrors.h"
#include "swplay/ThreadName.h"
#include "swplay/VideoDisplayWinBase.h"
#include "swplay/VideoPipeline.h"

namespace {
std::atomic<int> nextPlayerId{1};

// Frees the pipeline on return, after stopping it; null, as in a repeated stop(), is ignored.
void retire(std::unique_ptr<swplay::VideoPipeline> pipeline)
{
    if (!pipeline)
        return;
    pipeline->stop();
    // Stopped from its own frame hook: only another thread can join it.
    if (pipeline->isOwnThread())
        std::thread([p = std::move(pipeline)]() mutable {
            swplay::nameThisThread("sw-release");
            p.reset();
        }).detach();
}
} // namespace

struct SWPlayer::Impl {
    int id = 0;
    mutable std::mutex mutex; // guards everything below
    std::shared_ptr<SWDataSource> source;
    VideoDisplay* display = nullptr;
    std::unique_ptr<swplay::VideoPipeline> pipeline;
};

SWPlayer::SWPlayer() : d(std::make_unique<Impl>())
{
    d->id = nextPlayerId++;
}

SWPlayer::~SWPlayer()
{
    stop();
}

int SWPlayer::getId() const
{
    return d->id;
}

int SWPlayer::setDataSource(std::shared_ptr<DataSource> source)
{
    auto sw = std::dynamic_pointer_cast<SWDataSource>(source);
    // A null source passes and clears the current one.
    if (source && !sw)
        return SW_ERR_INVALID_ARG;
    std::lock_guard<std::mutex> lock(d->mutex);
    if (d->pipeline)
        return SW_ERR_STATE;
    d->source = std::move(sw);
    return SW_OK;
}

int SWPlayer::setDisplay(VideoDisplay* display)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    if (d->pipeline)
        return SW_ERR_STATE;
    d->display = display;
    return SW_OK;
}

int SWPlayer::start()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    if (d->pipeline || !d->source)
        return SW_ERR_STATE;
    // The cast gives null for no display or one of another class.
    d->pipeline = std::make_unique<swplay::VideoPipeline>(dynamic_cast<VideoDisplayWinBase*>(d->display));
    d->pipeline->start();
    int rc = d->source->open(d->pipeline.get());
    if (rc != SW_OK) {
        // open() fails when the source already has a session, for instance in another player.
        retire(std::move(d->pipeline));
        return rc;
    }
    if (d->display)
        d->display->attachSource(d->source.get());
    return SW_OK;
}

int SWPlayer::detachDataSource()
{
    std::shared_ptr<SWDataSource> source;
    VideoDisplay* display;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        // The pipeline stays, so start() keeps failing until stop() and a new source.
        source.swap(d->source);
        display = d->display;
    }
    if (!source)
        return SW_OK;
    if (display)
        display->attachSource(nullptr);
    source->close();
    return SW_OK;
}

int SWPlayer::stop()
{
    std::shared_ptr<SWDataSource> source;
    VideoDisplay* display;
    std::unique_ptr<swplay::VideoPipeline> pipeline;
    {
        // Released before close(), which may join a thread whose callback is inside
        // getDataSource() and waiting for this mutex.
        std::lock_guard<std::mutex> lock(d->mutex);
        // Copied, not taken: start() can play the same source again.
        source = d->source;
        display = d->display;
        pipeline.swap(d->pipeline);
    }
    if (display)
        display->attachSource(nullptr);
    // The session goes first: it feeds the pipeline.
    if (source)
        source->close();
    retire(std::move(pipeline));
    return SW_OK;
}

std::shared_ptr<SWDataSource> SWPlayer::getDataSource() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->source;
}
