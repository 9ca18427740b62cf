#pragma once
// Plays one data source into one display: owns the stream's pipeline (its
// turn on one of the shared decode threads) while started. Calls are for one
// owner thread (start/stop/detach), except getDataSource and getId, which any
// thread may call (an inner mutex). start must not be called from a library
// callback; stop and detach may.
#include <memory>

class DataSource;
class SWDataSource;
class VideoDisplay;

class SWPlayer {
public:
    SWPlayer();
    ~SWPlayer();
    SWPlayer(const SWPlayer&) = delete;
    SWPlayer& operator=(const SWPlayer&) = delete;

    int getId() const;
    // Only SWDataSource can be played; anything else gives SW_ERR_INVALID_ARG.
    int setDataSource(std::shared_ptr<DataSource> source);
    // display must stay alive until stop() returned.
    int setDisplay(VideoDisplay* display);
    int start();
    // Ends the session and drops the data source; no listener callback comes after it returns.
    int detachDataSource();
    // Ends the session (if still attached) and the pipeline; no frame hook comes after it returns.
    int stop();
    std::shared_ptr<SWDataSource> getDataSource() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
