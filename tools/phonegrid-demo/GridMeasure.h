#pragma once
// Timings of the demo's grid: frames drawn per tile, the GUI thread's load,
// the frames the sinks' gates and the tiles let go, and the time from a key
// press on the direct tile to its arrival at synced phones (from the phones'
// input logs). Runs on the GUI thread, between the window's events.
#include <QString>
#include <QStringList>

class SimClient;
class GridDemo;
class TimedApplication;

struct GridFigures {
    int tiles = 0;
    int inView = 0;
    int limiterMs = 0; // the limiter's interval; 0 for no limit
    QString preset;    // the stream command of the grid's scale
    double seconds = 0;
    double fpsMean = 0; // frames drawn per second per tile in view
    double fpsMin = 0;
    double guiBusy = 0; // share of wall time the GUI thread handled events
    double guiCpu = 0;  // share of wall time the GUI thread ran on a CPU
    double guiMsPerFrame = 0;
    double gateDrop = 0; // frames the phones sent that no sink let through
    double tileDrop = 0; // frames let through that no tile drew
};

class GridMeasure {
public:
    GridMeasure(SimClient& cloud, GridDemo& demo, TimedApplication& app);

    // Waits until every tile has drawn, up to timeoutMs; the number that did.
    int waitLive(int timeoutMs);
    // Tiles that draw new pictures within ms.
    int countDrawing(int ms);
    GridFigures frames(double seconds);
    // Key presses on the first tile with the first phones tiles selected and keys synced.
    bool keyLatency(int phones, int rounds, double& medianMs, double& p99Ms, QString& error);

    static QString tableHeader();
    static QString tableRow(const GridFigures& f, const QStringList& latencies);

private:
    SimClient& cloud;
    GridDemo& demo;
    TimedApplication& app;
};

// Runs the event loop for ms.
void waitMs(int ms);
