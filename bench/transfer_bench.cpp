// The object-storage form upload against simcloud's object store over
// loopback: a 512 MiB file (TRANSFER_BENCH_MIB to change it) stored by the
// client's uploader, and the same file by `curl -F` to the same endpoint.
// Counters: MB/s (10^6 bytes), and for the client the growth of its peak
// resident memory during the upload (the peak is reset before each run).
#include "cloud/transfer/TransferRequests.h"
#include "simcloud/client/SimClient.h"

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

namespace {

using json = nlohmann::json;

// An upload token bound to key.
std::string uploadToken(const SimClient& sim, const std::string& key)
{
    // Returns an empty string when the request gets no reply or the body is not a JSON object;
    // parsing with exceptions off turns malformed text into a discarded value, which fails the
    // is_object test.
    httplib::Client c("127.0.0.1", sim.httpPort());
    auto r = c.Post("/api/upload/v2/GetUploadToken", "token=tok-demo-fixture&fileName=" + key,
                    "application/x-www-form-urlencoded");
    if (!r)
        return std::string();
    const json body = json::parse(r->body, nullptr, false);
    return body.is_object() ? body.value("data", "") : std::string();
}

std::string storageUrl(const SimClient& sim)
{
    return (sim.baseUrl() + QStringLiteral("/storage/upload")).toStdString();
}

// Asks the simulator what it holds under key, so both benchmarks check the upload by its stored
// length. An unknown key gives -1.
long long storedSize(const SimClient& sim, const std::string& key)
{
    for (const auto& o : sim.get(QStringLiteral("/sim/transfer/objects")).array())
        if (o.toObject().value("key").toString().toStdString() == key)
            return static_cast<long long>(o.toObject().value("size").toDouble());
    return -1;
}

// Filled in by main before the benchmarks run, since the registered functions take nothing but the
// state. The pointer refers to a local of main and is valid only until main returns.
SimClient* sim = nullptr;
std::string filePath;
long long fileBytes = 0;

// Finds the line that starts with field and parses the number after it: atol skips the padding and
// stops at the unit, so "VmRSS:   2048 kB" gives 2048. Gives -1 when no line matches.
long statusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::string(field).size());
    return -1;
}

// Writing 5 makes Linux lower VmHWM to the current resident size. The temporary stream is
// destroyed at the end of the statement, so the write has reached the kernel before the next
// reading.
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_ClientUpload(benchmark::State& state)
{
    const std::string key = "bench-client.bin";
    long worstGrowthKiB = 0;
    for (auto _ : state) {
        const std::string token = uploadToken(*sim, key);
        resetPeak();
        // The baseline is taken after the token request and the reset, so growth counts from what
        // the process already holds.
        const long before = statusKiB("VmRSS:");
        const auto start = std::chrono::steady_clock::now();
        const bool ok = putFileToCloudStorage(QString::fromStdString(token), QString::fromStdString(key),
                                              QString::fromStdString(filePath));
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Read before storedSize runs, so the memory for parsing the object list stays out of the
        // peak.
        worstGrowthKiB = std::max(worstGrowthKiB, statusKiB("VmHWM:") - before);
        if (!ok || storedSize(*sim, key) != fileBytes) {
            state.SkipWithError("upload failed");
            return;
        }
        // Only this interval counts as the iteration's time; fetching the token and checking the
        // stored size are left out.
        state.SetIterationTime(seconds);
    }
    state.SetBytesProcessed(state.iterations() * fileBytes);
    // The library divides the total by the summed manual time: three uploads of 536870912 bytes in
    // 6 s give 1610.6 / 6, about 268 MB/s.
    state.counters["MB_per_s"] = benchmark::Counter(static_cast<double>(fileBytes) / 1e6 * state.iterations(),
                                                    benchmark::Counter::kIsRate);
    state.counters["peak_growth_MiB"] = worstGrowthKiB / 1024.0;
}

void BM_CurlForm(benchmark::State& state)
{
    const std::string key = "bench-curl.bin";
    for (auto _ : state) {
        const std::string token = uploadToken(*sim, key);
        // The empty Expect header stops curl from waiting for a "100 Continue" before it sends the
        // body.
        const std::string command = "curl -s -o /dev/null -H 'Expect:' -F token=" + token + " -F key=" + key +
                                    " -F file=@" + filePath + " " + storageUrl(*sim);
        const auto start = std::chrono::steady_clock::now();
        const int rc = std::system(command.c_str());
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Without its fail option curl exits with 0 even on an HTTP error status, so the stored
        // size has to be checked too.
        if (rc != 0 || storedSize(*sim, key) != fileBytes) {
            state.SkipWithError("curl failed");
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.SetBytesProcessed(state.iterations() * fileBytes);
    state.counters["MB_per_s"] = benchmark::Counter(static_cast<double>(fileBytes) / 1e6 * state.iterations(),
                                                    benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ClientUpload)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurlForm)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const char* mib = std::getenv("TRANSFER_BENCH_MIB");
    // The conditional has type long long, so the product is computed in 64 bits: 4096 gives
    // 4294967296 instead of overflowing an int.
    fileBytes = (mib ? std::atoll(mib) : 512) * 1024 * 1024;
    SimClient cloud;
    cloud.setErrorOutput(SimClient::ErrorOutput::Discarded);
    QString error;
    if (!cloud.start(&error)) {
        std::fprintf(stderr, "simcloud did not start: %s\n", qPrintable(error));
        return 1;
    }
    sim = &cloud;
    // Set before any benchmark starts; the final 1 replaces a value inherited from the
    // environment.
    setenv("STORAGE_UPLOAD_URL", storageUrl(cloud).c_str(), 1);

    // A writable array, because mkdtemp replaces the X characters in place.
    char dir[] = "/tmp/transfer-bench-XXXXXX";
    if (!mkdtemp(dir))
        return 1;
    filePath = std::string(dir) + "/payload.bin";
    {
        // Written in chunks, so the file never sits in this process's memory.
        std::ofstream out(filePath, std::ios::binary);
        // The fixed seed gives the same payload on every run.
        std::mt19937_64 random(42);
        std::string chunk(1 << 20, '\0');
        for (long long written = 0; written < fileBytes; written += chunk.size()) {
            for (size_t i = 0; i < chunk.size(); i += 8) {
                const auto v = random();
                std::memcpy(&chunk[i], &v, 8);
            }
            out.write(chunk.data(),
                      static_cast<std::streamsize>(std::min<long long>(chunk.size(), fileBytes - written)));
        }
    }
    // The stream went out of scope above, so the payload is flushed and closed before an upload
    // opens it.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The file goes first, as rmdir removes only empty directories.
    std::remove(filePath.c_str());
    rmdir(dir);
    return 0;
}
