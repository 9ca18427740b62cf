// Streaming benchmarks of swplay against simcloud's phones over loopback:
//  - one phone at 720x1280 / 30 fps: frames delivered per second and the
//    latency from the phone's capture to the display's frame hook;
//  - 1, 8, 32, 64 phones at 288x512 / 8 fps (the tile size): the client's CPU
//    time per delivered frame and whether any stream falls behind;
//  - decode and conversion of a recorded 720x1280 and 288x512 stream by the
//    library against one-thread ffmpeg decoding the same file, and decoding
//    and converting it to bgra.
// Prints Google Benchmark's table, then one summary table with the targets.
// BENCH_SECONDS sets the measuring time of each streaming case (default 5),
// BENCH_ROUNDS the rounds of the recorded streams (default 27).
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

#include "platform/MemorySetup.h"
#include "simcloud/client/SimClient.h"
#include "swplay/FrameConverter.h"
#include "swplay/H264Decoder.h"
#include "swplay/Protocol.h"
#include "swplay/SWDataSource.h"
#include "swplay/SWDataSourceListener.h"
#include "swplay/SWPlayer.h"
#include "swplay/VideoDisplayWinBase.h"
#include "swplay/VideoPipeline.h"

#include <QCoreApplication>
#include <QJsonDocument>

namespace proto = swplay::proto;
using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

// Uses the system clock, unlike the steady Clock that times the runs, because the result is
// subtracted from a capture time stamped by a phone in another process. Both sides need the same
// epoch.
int64_t epochUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// The clock passed in sets the scope: the process clock adds up all threads of this client, the
// thread clock only the caller's. simcloud runs as its own process, so its work is in neither.
double cpuSeconds(clockid_t clock)
{
    timespec ts;
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// An unset variable, text that is no number, zero and negative values all give 5 seconds;
// fractions such as 2.5 are accepted.
double measureSeconds()
{
    const char* s = std::getenv("BENCH_SECONDS");
    double v = s ? std::atof(s) : 0;
    return v > 0 ? v : 5.0;
}

// Takes the vector by value, so sorting leaves the caller's order alone. The index is rounded to
// the nearest: for 100 values and p = 0.95 it is 0.95 * 99 + 0.5 = 94.55, so index 94, the 95th
// smallest. No values give 0, which reads like a perfect latency, so the frame count has to be
// looked at as well.
double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    size_t i = size_t(p * double(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

// simcloud in its own process, with the 64-phone fixture; made by main.
SimClient* sim = nullptr;

// Switches a phone's changing picture on or off. Every case turns it on for the phones it uses and
// off again afterwards, so that idle phones do not load the machine during the next case.
void animate(const json& id, bool on)
{
    sim->controlPhone(QString::fromStdString(id.get<std::string>()),
                      {{QStringLiteral("action"), QStringLiteral("animate")}, {QStringLiteral("on"), on}});
}
// simcloud's phones as main parsed them. The cases take entries by index from the front, which is
// why main insists on at least 64.
json phoneList;

// The counters are atomic, so the thread that collects the results can read them without sharing a
// lock with the callbacks.
class CountingListener : public SWDataSourceListener {
public:
    std::atomic<int> connected{0};
    std::atomic<int> lost{0};
    void onConnected() override { ++connected; }
    void onDisconnected(int, const char*) override { ++lost; }
};

// Counts frames and keeps the capture-to-hook latency of each.
class BenchDisplay : public VideoDisplayWinBase {
public:
    void onFrameReady() override
    {
        lockFrameBuffer();
        // Reads one pixel from the middle of the picture, at index 460800 for 720x1280, so that
        // the buffer is really touched. The volatile target keeps the compiler from dropping the
        // read.
        const uint32_t* pixels = reinterpret_cast<const uint32_t*>(getFrameBuffer());
        volatile uint32_t touch = pixels ? pixels[getFrameWidth() * getFrameHeight() / 2] : 0;
        (void)touch;
        // Taken while the frame buffer is still locked, so the capture time belongs to the picture
        // just read, and before the display's own mutex is requested, so waiting for that mutex
        // does not count as latency.
        const double latencyMs = (epochUs() - getFrameCaptureTime()) / 1000.0;
        unlockFrameBuffer();
        std::lock_guard<std::mutex> lock(mutex);
        // Frames are counted even when nothing is being recorded, because runStreams waits for the
        // first one to know that the stream is up. Latencies are kept only between beginMeasuring
        // and the end of the measurement.
        ++frames;
        if (recording)
            latencies.push_back(latencyMs);
    }
    // Drops what was counted during start-up and settling. It happens in one locked step, so a
    // frame arriving meanwhile falls wholly before or wholly after the reset.
    void beginMeasuring()
    {
        std::lock_guard<std::mutex> lock(mutex);
        frames = 0;
        latencies.clear();
        recording = true;
    }
    std::mutex mutex;
    int frames = 0;
    bool recording = false;
    std::vector<double> latencies;
};

// One phone's complete client side. The source gets a raw pointer to the listener and the player
// one to the display, so both are declared first and destroyed last. The object must also stay at
// its address, which is why runStreams keeps each one behind a unique_ptr.
struct Stream {
    CountingListener listener;
    BenchDisplay display;
    std::shared_ptr<SWPlayer> player = std::make_shared<SWPlayer>();
    std::shared_ptr<SWDataSource> source;

    Stream(const json& phone, int width, int height, int fps, int kbps)
    {
        source = std::make_shared<SWDataSource>(player->getId(), &listener);
        source->setLoginParams("127.0.0.1", uint16_t(sim->phonePort()), 0,
                               phone["sessionId"].get<std::string>().c_str(),
                               phone["instanceCode"].get<std::string>().c_str(), 0);
        // Without reconnection, a dropped stream stays down and shows in the frame rate, where a
        // quiet recovery could hide it.
        source->setReconnectable(false);
        source->setPlayParams("", -1, 0, 0, 5, 0, 0, 0, 5, 5, 1, 1, 0);
        source->setBusinessType(1);
        source->setVideoLevel(0, width, height, 0, kbps, fps);
        // The display asks for the same width and height as the stream's level, so the picture is
        // delivered at the size the phone was asked to send.
        display.setDstFormat(-1, width, height, 0);
        player->setDataSource(source);
        player->setDisplay(&display);
        player->start();
    }
    // Detaches the source and stops the player while display and listener still exist; the members
    // are destroyed only after this body has run.
    ~Stream()
    {
        player->detachDataSource();
        player->stop();
    }
};

// A result with streams at 0 means the case did not run, and printSummary leaves its rows out.
struct StreamResult {
    int streams = 0;
    double seconds = 0;
    int frames = 0;
    double minFps = 0;
    double fps = 0; // per stream, on average
    double latencyMedianMs = 0;
    double latencyP95Ms = 0;
    double latencyP99Ms = 0;
    double cpuUsPerFrame = 0;
    int behind = 0;
    int lost = 0;
};

// Starts n streams, waits until they show pictures, measures them all over one common interval and
// pools the figures. n must be at least 1, since it divides the average rate, and no larger than
// the phone list.
StreamResult runStreams(int n, int width, int height, int fps, int kbps)
{
    StreamResult r;
    r.streams = n;
    std::vector<std::unique_ptr<Stream>> streams;
    for (int i = 0; i < n; ++i) {
        animate(phoneList[i]["id"], true);
        streams.push_back(std::make_unique<Stream>(phoneList[i], width, height, fps, kbps));
    }
    // Until every stream shows pictures, then one second to settle.
    auto until = Clock::now() + std::chrono::seconds(10);
    for (auto& s : streams)
        while (Clock::now() < until) {
            {
                // The lock ends with this inner block, before the sleep, so the frame hook is not
                // held up while this thread waits.
                std::lock_guard<std::mutex> lock(s->display.mutex);
                if (s->display.frames > 0)
                    break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    std::this_thread::sleep_for(std::chrono::seconds(1));

    for (auto& s : streams)
        s->display.beginMeasuring();
    // Read after all displays were reset, and read again before they are collected, so that
    // starting and stopping the players stays out of the CPU figure.
    const double cpu0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(measureSeconds()));
    const double cpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();

    std::vector<double> all;
    // A starting value above any real rate, so the first stream replaces it.
    r.minFps = 1e9;
    for (auto& s : streams) {
        std::lock_guard<std::mutex> lock(s->display.mutex);
        s->display.recording = false;
        // At 8 fps the limit is 0.9 * 8 = 7.2: 34 frames in 5 s are 6.8 per second and count as
        // behind, while 40 frames are 8 and pass. A stream without frames has no latencies, yet
        // the rate alone catches it.
        const double streamFps = s->display.frames / r.seconds;
        r.minFps = std::min(r.minFps, streamFps);
        r.frames += s->display.frames;
        // Behind: short of the rate, or pictures arriving late.
        if (streamFps < 0.9 * fps || percentile(s->display.latencies, 0.95) > 250)
            ++r.behind;
        // The latencies of all streams go into one pool, so the percentiles below are over all
        // frames and not averages of per-stream percentiles.
        all.insert(all.end(), s->display.latencies.begin(), s->display.latencies.end());
        r.lost += s->listener.lost;
    }
    r.fps = r.frames / r.seconds / n;
    r.latencyMedianMs = percentile(all, 0.5);
    r.latencyP95Ms = percentile(all, 0.95);
    r.latencyP99Ms = percentile(all, 0.99);
    // CPU time of the whole client process over the frames of all streams: 2 s for 2000 frames are
    // 1000 microseconds each.
    r.cpuUsPerFrame = r.frames ? cpu * 1e6 / r.frames : 0;
    // Stops and destroys the players first, then quiets the phones, so the next case starts with
    // neither.
    streams.clear();
    for (int i = 0; i < n; ++i)
        animate(phoneList[i]["id"], false);
    return r;
}

// ---- the recorded stream ----------------------------------------------------

bool readAll(int fd, uint8_t* p, size_t n)
{
    // recv may hand over fewer bytes than asked for, so the loop goes on until n is used up. A
    // closed connection (0) and an error (negative) both give false. A length of 0 succeeds at
    // once, which suits a message without payload.
    while (n) {
        ssize_t r = recv(fd, p, n, 0);
        if (r <= 0)
            return false;
        p += r;
        n -= size_t(r);
    }
    return true;
}

// Logs in like the library, at width x height, and keeps the H.264 access
// units the phone sends.
std::vector<std::vector<uint8_t>> recordStream(const json& phone, int frames, int width, int height, int kbps)
{
    std::vector<std::vector<uint8_t>> units;
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(sim->phonePort()));
    inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return units;
    }
    proto::LoginMsg login;
    login.businessType = 1;
    login.level = {0, width, height, 0, kbps, 60};
    login.instanceCode = phone["instanceCode"];
    login.sessionId = phone["sessionId"];
    auto wire = proto::encode(login);
    send(fd, wire.data(), wire.size(), MSG_NOSIGNAL);
    std::vector<uint8_t> payload;
    while (int(units.size()) < frames) {
        uint8_t head[proto::kHeaderSize];
        proto::Header h;
        if (!readAll(fd, head, sizeof head) || !proto::parseHeader(head, h))
            break;
        payload.resize(h.length);
        if (!readAll(fd, payload.data(), payload.size()))
            break;
        proto::VideoFrameHead vh;
        const uint8_t* data;
        size_t len;
        if (h.type == proto::MsgType::VideoFrame &&
            proto::decodeVideoFrame(payload.data(), payload.size(), vh, data, len))
            units.emplace_back(data, data + len);
    }
    close(fd);
    return units;
}

// A median with the range it was taken from.
struct Spread {
    double median = 0;
    double low = 0;
    double high = 0;
};

Spread spread(std::vector<double> v)
{
    Spread s;
    if (v.empty())
        return s;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    s.median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    s.low = v.front();
    s.high = v.back();
    return s;
}

struct DecodeResult {
    int width = 0;
    int height = 0;
    int frames = 0;
    int rounds = 0;
    int pipelineFrames = 0;
    // Medians over the rounds (with their range). Rates in pictures per
    // second of wall time, except where said; CPU in microseconds per picture.
    Spread pipelineFps;
    Spread pipelineCpuUs;
    Spread pipelineFaults;       // minor page faults of the process per picture
    Spread libraryFps;           // decode + conversion on one thread, its CPU time
    Spread libraryDecodeOnlyFps; // the same without conversion
    Spread convertFps;           // the conversion alone
    Spread ffmpegFps;            // decode only, wall time
    Spread ffmpegCpuUs;          // decode only, CPU time
    Spread ffmpegBgraFps;        // decode + conversion to bgra, wall time
    Spread ffmpegBgraCpuUs;      // the same, CPU time
    // Medians of the ratios of each round, both sides measured back to back.
    Spread cpuRatio;    // library CPU per picture / ffmpeg bgra's
    Spread ratioBgra;   // library pipeline / ffmpeg bgra, wall to wall
    Spread ratioDecode; // library pipeline / ffmpeg decode only, wall to wall
    bool ffmpegRan = false;
};

int rounds()
{
    const char* s = std::getenv("BENCH_ROUNDS");
    const int v = s ? std::atoi(s) : 0;
    return v > 0 ? v : 27;
}

double libraryFps(const std::vector<std::vector<uint8_t>>& units, int width, int height, bool convert,
                  int& frames)
{
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    swplay::H264Decoder decoder;
    swplay::FrameConverter converter;
    int n = 0;
    const double t0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    for (const auto& u : units)
        decoder.decode(u.data(), u.size(), 0, [&](AVFrame* f) {
            if (convert)
                converter.convert(f, pixels.data(), width, height);
            ++n;
        });
    const double t = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - t0;
    frames = n;
    return t > 0 ? n / t : 0;
}

// The conversion alone over the file's decoded pictures, in wall time.
double convertFps(const std::vector<AVFrame*>& pictures, int width, int height)
{
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    swplay::FrameConverter converter;
    converter.convert(pictures.front(), pixels.data(), width, height);
    const auto t0 = Clock::now();
    for (const AVFrame* f : pictures)
        converter.convert(f, pixels.data(), width, height);
    const double t = std::chrono::duration<double>(Clock::now() - t0).count();
    return t > 0 ? pictures.size() / t : 0;
}

// Only counts, without the lock and latency list of BenchDisplay, so the hook adds next to nothing
// to the throughput being measured. The counter is atomic because pipelineFps polls it from its
// own thread.
class CountingDisplay : public VideoDisplayWinBase {
public:
    std::atomic<int> frames{0};
    void onFrameReady() override { ++frames; }
};

// The library's own path: its threads decode and convert into the display.
// Packets go in as fast as the decoder takes them.
long minorFaults()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

double pipelineFps(const std::vector<std::vector<uint8_t>>& units, int width, int height, int& converted,
                   double& cpuUs, double& faults)
{
    CountingDisplay display;
    display.setDstFormat(-1, width, height, 0);
    swplay::VideoPipeline pipeline(&display);
    pipeline.start();
    pipeline.onStreamStart();
    // Measured from the fifth picture shown: the start (opening the decoder,
    // the first touch of its and the display's buffers) is left out, as the
    // one-picture run is taken from ffmpeg's figures.
    constexpr int kWarmUp = 5;
    double cpu0 = 0;
    long faults0 = 0;
    Clock::time_point t0;
    bool measuring = false;
    auto startMeasuring = [&] {
        if (measuring || display.frames < kWarmUp)
            return;
        measuring = true;
        cpu0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        faults0 = minorFaults();
        t0 = Clock::now();
    };
    for (size_t i = 0; i < units.size(); ++i) {
        // As a network thread would: ahead of the decoder, below the queue's bound.
        while (i - pipeline.picturesDecoded() >= 40) {
            startMeasuring();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (i == kWarmUp)
            while (display.frames < kWarmUp && pipeline.picturesDecoded() < i)
                std::this_thread::sleep_for(std::chrono::microseconds(50));
        startMeasuring();
        pipeline.onVideoPacket(units[i].data(), units[i].size(), 0, i == 0);
    }
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < until && (pipeline.picturesDecoded() < units.size() ||
                                    display.frames + pipeline.picturesDropped() < pipeline.picturesDecoded()))
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    const double t = std::chrono::duration<double>(Clock::now() - t0).count();
    const double cpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    const long pageFaults = minorFaults() - faults0;
    pipeline.stop();
    converted = display.frames;
    const int counted = display.frames - kWarmUp;
    if (!measuring || counted <= 0)
        return 0;
    cpuUs = cpu * 1e6 / counted;
    faults = double(pageFaults) / counted;
    return t > 0 ? counted / t : 0;
}

// ffmpeg's own figures for one run: user plus system time, and real time.
bool runFfmpeg(const std::string& command, double& cpu, double& real)
{
    // ffmpeg writes its figures to stderr, while popen reads only stdout, hence the redirection.
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return false;
    char line[1024];
    double utime = 0, stime = 0, rtime = 0;
    bool found = false;
    while (fgets(line, sizeof line, p)) {
        const char* b = strstr(line, "bench: utime=");
        // Counts only when all three numbers were read. A line with utime=1.200s stime=0.050s
        // rtime=1.300s gives 1.25 s of CPU and 1.3 s of real time. If ffmpeg cannot be run, no
        // such line comes and the result is false.
        if (b && sscanf(b, "bench: utime=%lfs stime=%lfs rtime=%lfs", &utime, &stime, &rtime) == 3)
            found = true;
    }
    pclose(p);
    cpu = utime + stime;
    real = rtime;
    return found;
}

// ffmpeg on one thread for decoding and one for its filters (the conversion):
// its default runs the conversion on a thread per core.
std::string ffmpegCommand(const std::string& file, const std::string& output)
{
    return "ffmpeg -hide_banner -nostdin -threads 1 -filter_threads 1 -benchmark -i " + file + " " + output +
           " -f null -";
}

// One ffmpeg case: the run over the file less a one-picture run of the same
// command, for ffmpeg's start-up (probing, opening, the filter graph).
bool ffmpegCase(const std::string& file, const std::string& output, int frames, double& fps, double& cpuUs)
{
    double cpu, real, cpu1, real1;
    if (!runFfmpeg(ffmpegCommand(file, output), cpu, real) ||
        !runFfmpeg(ffmpegCommand(file, output + " -frames:v 1"), cpu1, real1) || cpu <= cpu1 || real <= real1)
        return false;
    fps = (frames - 1) / (real - real1);
    cpuUs = (cpu - cpu1) * 1e6 / (frames - 1);
    return true;
}

DecodeResult runDecode(int phone, int width, int height, int kbps)
{
    DecodeResult r;
    r.width = width;
    r.height = height;
    animate(phoneList[phone]["id"], true);
    auto units = recordStream(phoneList[phone], 600, width, height, kbps);
    animate(phoneList[phone]["id"], false);
    char dir[] = "/tmp/swplay-bench-XXXXXX";
    if (units.empty() || !mkdtemp(dir))
        return r;
    const std::string file = std::string(dir) + "/recorded.h264";
    FILE* f = fopen(file.c_str(), "wb");
    for (const auto& u : units)
        fwrite(u.data(), 1, u.size(), f);
    fclose(f);

    std::vector<AVFrame*> pictures;
    {
        swplay::H264Decoder decoder;
        for (const auto& u : units)
            decoder.decode(u.data(), u.size(), 0, [&](AVFrame* p) {
                if (pictures.size() < 200)
                    pictures.push_back(av_frame_clone(p));
            });
    }

    // Rounds interleaved, each side's figures and the ratios of each round
    // kept, medians reported: a busy moment of the machine then shifts one
    // round's pair, not the result.
    std::vector<double> pipe, pipeCpu, pipeFaults, lib, libDecode, conv, ff, ffCpu, ffBgra, ffBgraCpu,
        cpuRatios, bgraRatios, decodeRatios;
    const int n = rounds();
    for (int round = 0; round < n; ++round) {
        double cpuUs = 0;
        double faults = 0;
        const double p = pipelineFps(units, width, height, r.pipelineFrames, cpuUs, faults);
        pipe.push_back(p);
        pipeCpu.push_back(cpuUs);
        pipeFaults.push_back(faults);
        lib.push_back(libraryFps(units, width, height, true, r.frames));
        int decodedOnly = 0;
        libDecode.push_back(libraryFps(units, width, height, false, decodedOnly));
        if (!pictures.empty())
            conv.push_back(convertFps(pictures, width, height));
        double fps, us, bgraFps, bgraUs;
        if (!ffmpegCase(file, "", r.frames, fps, us) ||
            !ffmpegCase(file, "-pix_fmt bgra", r.frames, bgraFps, bgraUs))
            continue;
        r.ffmpegRan = true;
        ff.push_back(fps);
        ffCpu.push_back(us);
        ffBgra.push_back(bgraFps);
        ffBgraCpu.push_back(bgraUs);
        cpuRatios.push_back(cpuUs / bgraUs);
        bgraRatios.push_back(p / bgraFps);
        decodeRatios.push_back(p / fps);
    }
    r.rounds = int(cpuRatios.size());
    r.pipelineFps = spread(pipe);
    r.pipelineCpuUs = spread(pipeCpu);
    r.pipelineFaults = spread(pipeFaults);
    r.libraryFps = spread(lib);
    r.libraryDecodeOnlyFps = spread(libDecode);
    r.convertFps = spread(conv);
    r.ffmpegFps = spread(ff);
    r.ffmpegCpuUs = spread(ffCpu);
    r.ffmpegBgraFps = spread(ffBgra);
    r.ffmpegBgraCpuUs = spread(ffBgraCpu);
    r.cpuRatio = spread(cpuRatios);
    r.ratioBgra = spread(bgraRatios);
    r.ratioDecode = spread(decodeRatios);
    for (AVFrame* p : pictures)
        av_frame_free(&p);
    unlink(file.c_str());
    rmdir(dir);
    return r;
}

StreamResult big;
std::vector<StreamResult> small;
std::vector<DecodeResult> decodes;

void setStreamCounters(benchmark::State& state, const StreamResult& r)
{
    state.counters["fps_per_stream"] = r.fps;
    state.counters["min_fps"] = r.minFps;
    state.counters["lat_median_ms"] = r.latencyMedianMs;
    state.counters["lat_p95_ms"] = r.latencyP95Ms;
    state.counters["lat_p99_ms"] = r.latencyP99Ms;
    state.counters["cpu_us_per_frame"] = r.cpuUsPerFrame;
    state.counters["behind"] = r.behind;
}

void BM_Stream720p30(benchmark::State& state)
{
    for (auto _ : state)
        big = runStreams(1, 720, 1280, 30, 4096);
    setStreamCounters(state, big);
}

void BM_Tiles288p8(benchmark::State& state)
{
    StreamResult r;
    for (auto _ : state)
        r = runStreams(int(state.range(0)), 288, 512, 8, 1024);
    // Adds one entry per call of the function, so the summary has one group of rows per phone
    // count, in the order run.
    small.push_back(r);
    setStreamCounters(state, r);
}

void BM_DecodeConvert(benchmark::State& state)
{
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    DecodeResult r;
    for (auto _ : state)
        r = runDecode(1, width, height, width >= 720 ? 4096 : 1024);
    decodes.push_back(r);
    state.counters["frames"] = r.frames;
    state.counters["pipeline_fps"] = r.pipelineFps.median;
    state.counters["cpu_us_per_picture"] = r.pipelineCpuUs.median;
    state.counters["ffmpeg_fps"] = r.ffmpegFps.median;
    state.counters["ffmpeg_bgra_fps"] = r.ffmpegBgraFps.median;
    state.counters["ffmpeg_bgra_cpu_us"] = r.ffmpegBgraCpuUs.median;
    state.counters["cpu_ratio"] = r.cpuRatio.median;
    state.counters["ratio_bgra"] = r.ratioBgra.median;
    state.counters["ratio_decode"] = r.ratioDecode.median;
}

const char* verdict(bool ok)
{
    return ok ? "yes" : "NO";
}

void printSummary()
{
    std::printf("\n%-46s %12s %14s %5s\n", "measure", "value", "target", "met");
    std::printf("%s\n", std::string(80, '-').c_str());
    if (big.streams) {
        std::printf("%-46s %12.1f %14s %5s\n", "1 phone 720x1280@30: frames/s delivered", big.fps, ">= 27",
                    verdict(big.fps >= 27));
        std::printf("%-46s %12.1f %14s %5s\n", "1 phone 720x1280@30: latency median (ms)",
                    big.latencyMedianMs, "", "");
        std::printf("%-46s %12.1f %14s %5s\n", "1 phone 720x1280@30: latency p95 (ms)", big.latencyP95Ms,
                    "< 20", verdict(big.latencyP95Ms < 20));
        std::printf("%-46s %12.1f %14s %5s\n", "1 phone 720x1280@30: latency p99 (ms)", big.latencyP99Ms, "",
                    "");
    }
    for (const StreamResult& r : small) {
        char name[64];
        std::snprintf(name, sizeof name, "%d phones 288x512@8: client CPU us/frame", r.streams);
        std::printf("%-46s %12.0f %14s %5s\n", name, r.cpuUsPerFrame, "", "");
        std::snprintf(name, sizeof name, "%d phones 288x512@8: slowest stream fps", r.streams);
        std::printf("%-46s %12.1f %14s %5s\n", name, r.minFps, ">= 7.2", verdict(r.minFps >= 7.2));
        std::snprintf(name, sizeof name, "%d phones 288x512@8: streams behind", r.streams);
        std::printf("%-46s %12d %14s %5s\n", name, r.behind, "0", verdict(r.behind == 0));
    }
    for (const DecodeResult& d : decodes) {
        if (!d.frames)
            continue;
        auto row = [](const char* name, const Spread& s, const char* format, const char* target, int met) {
            char value[64];
            char fmt[48];
            std::snprintf(fmt, sizeof fmt, "%s (%s-%s)", format, format, format);
            std::snprintf(value, sizeof value, fmt, s.median, s.low, s.high);
            std::printf("%-46s %20s %9s %5s\n", name, value, target, met < 0 ? "" : verdict(met));
        };
        std::printf("\nrecorded %dx%d, %d pictures, medians (range) of %d interleaved rounds\n", d.width,
                    d.height, d.frames, d.rounds);
        row("library pipeline: pictures/s (wall)", d.pipelineFps, "%.0f", "", -1);
        row("library pipeline: process CPU per picture (us)", d.pipelineCpuUs, "%.0f", "", -1);
        row("library pipeline: page faults per picture", d.pipelineFaults, "%.1f", "", -1);
        row("  decode + conversion, one thread (fps, CPU)", d.libraryFps, "%.0f", "", -1);
        row("  decode only, one thread (fps, CPU)", d.libraryDecodeOnlyFps, "%.0f", "", -1);
        row("  conversion only, one thread (fps, wall)", d.convertFps, "%.0f", "", -1);
        row("ffmpeg decode only: pictures/s (wall)", d.ffmpegFps, "%.0f", "", -1);
        row("ffmpeg decode only: CPU per picture (us)", d.ffmpegCpuUs, "%.0f", "", -1);
        row("ffmpeg bgra: pictures/s (wall)", d.ffmpegBgraFps, "%.0f", "", -1);
        row("ffmpeg bgra: CPU per picture (us)", d.ffmpegBgraCpuUs, "%.0f", "", -1);
        row("library / ffmpeg bgra, CPU per picture", d.cpuRatio, "%.2f", "<= 1.00",
            d.cpuRatio.median > 0 && d.cpuRatio.median <= 1.0);
        row("library / ffmpeg bgra, pictures/s", d.ratioBgra, "%.2f", ">= 1.10", d.ratioBgra.median >= 1.1);
        row("library / ffmpeg decode only, pictures/s", d.ratioDecode, "%.2f", ">= 0.80",
            d.ratioDecode.median >= 0.8);
        std::printf("(ffmpeg: %s)\n", ffmpegCommand("FILE", "[-pix_fmt bgra]").c_str());
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The client's allocator settings, made at its start too.
    platform::returnLargeBlocksToSystem();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Ends with the benchmark, however the benchmark ends.
    SimClient cloud(QStringLiteral("bench64"));
    cloud.setErrorOutput(SimClient::ErrorOutput::Discarded);
    sim = &cloud;
    QString error;
    if (!cloud.start(&error)) {
        std::fprintf(stderr, "swplay_bench: %s\n", qPrintable(error));
        return 1;
    }
    phoneList = json::parse(QJsonDocument(cloud.phones()).toJson(QJsonDocument::Compact).toStdString(),
                            nullptr, false);
    if (!phoneList.is_array() || phoneList.size() < 64) {
        std::fprintf(stderr, "swplay_bench: the bench64 fixture has fewer than 64 phones\n");
        return 1;
    }
    benchmark::RegisterBenchmark("stream_720x1280_30fps", BM_Stream720p30)
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("tiles_288x512_8fps", BM_Tiles288p8)
        ->Arg(1)
        ->Arg(8)
        ->Arg(32)
        ->Arg(64)
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("decode_convert", BM_DecodeConvert)
        ->Args({720, 1280})
        ->Args({288, 512})
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kSecond);
    benchmark::RunSpecifiedBenchmarks();
    printSummary();
    benchmark::Shutdown();
    return 0;
}
