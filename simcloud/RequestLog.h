#pragma once
// Every request simcloud received, with its raw body, for tests to assert on.
// Also counts how many web-API requests are in flight at once.
#include <nlohmann/json.hpp>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace httplib {
struct Request;
}

namespace simcloud {

class RequestLog {
public:
    // Returns the entry's sequence number.
    long add(const httplib::Request& request);
    // Entries whose path equals the filter (all when it is empty).
    nlohmann::json entries(const std::string& pathFilter) const;
    void clear();

    // Bracket the handling of one web-API request.
    void enter();
    void leave();
    nlohmann::json stats() const;

private:
    mutable std::mutex mutex_; // guards entries_ and nextSeq_
    std::vector<nlohmann::json> entries_;
    long nextSeq_ = 1;
    std::atomic<int> inFlight_{0};
    std::atomic<int> maxInFlight_{0};
};

} // namespace simcloud
