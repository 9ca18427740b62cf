/*
 * Turns each request into a JSON record, appends it under a mutex and hands out copies, so readers
 * can work on while new requests arrive. Apart from that list, two atomic counters track the
 * requests in progress and their peak without the mutex; they are right only if each enter() is
 * matched by one leave().
 */
#include "simcloud/RequestLog.h"

#include <httplib.h>

#include <chrono>

namespace simcloud {

namespace {

long long nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Keeps the query as it was sent, percent escapes included: "/a?x=%20" gives "x=%20". Without a
// "?" it is empty.
std::string rawQuery(const std::string& target)
{
    const auto q = target.find('?');
    return q == std::string::npos ? std::string() : target.substr(q + 1);
}

} // namespace

long RequestLog::add(const httplib::Request& request)
{
    nlohmann::json headers = nlohmann::json::object();
    // A header sent twice keeps one value, the last one visited, unlike the parameters below.
    for (const auto& [name, value] : request.headers)
        headers[name] = value;
    nlohmann::json params = nlohmann::json::object();
    // push_back turns the initial null into an array, so even a single value is a list: a=1&a=2
    // gives {"a": ["1", "2"]}.
    for (const auto& [name, value] : request.params)
        params[name].push_back(value);

    // Uploads can be hundreds of megabytes; the log keeps their start only.
    const size_t keptBody = 64 * 1024;
    const std::string body = request.body.size() > keptBody ? request.body.substr(0, keptBody) : request.body;

    std::lock_guard<std::mutex> lock(mutex_);
    // Numbering and appending share one lock, so the entries stand in the order of their numbers.
    const long seq = nextSeq_++;
    entries_.push_back({{"seq", seq},
                        {"method", request.method},
                        {"path", request.path},
                        {"query", rawQuery(request.target)},
                        {"params", params},
                        {"headers", headers},
                        {"body", body},
                        {"bodySize", request.body.size()},
                        {"time", nowMs()}});
    return seq;
}

nlohmann::json RequestLog::entries(const std::string& pathFilter) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    nlohmann::json out = nlohmann::json::array();
    for (const auto& e : entries_)
        if (pathFilter.empty() || e["path"] == pathFilter)
            out.push_back(e);
    return out;
}

void RequestLog::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // nextSeq_ goes on counting, so numbers are not reused after a clear; the in-flight counters
    // also keep their values.
    entries_.clear();
}

void RequestLog::enter()
{
    const int now = ++inFlight_;
    int seen = maxInFlight_;
    // A failed exchange reloads seen, so the peak can only rise. With now 3 and seen 2, if another
    // thread stores 4 first, seen becomes 4 and the loop ends.
    while (now > seen && !maxInFlight_.compare_exchange_weak(seen, now)) {
    }
}

void RequestLog::leave()
{
    --inFlight_;
}

nlohmann::json RequestLog::stats() const
{
    return {{"inFlight", inFlight_.load()}, {"maxInFlight", maxInFlight_.load()}};
}

} // namespace simcloud
