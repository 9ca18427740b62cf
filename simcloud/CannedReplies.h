#pragma once
// Replies and delays that a test sets for a path, taking the place of (or
// delaying) what simcloud would answer.
#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace simcloud {

struct CannedReply {
    int delayMs = 0;
    bool hasBody = false; // false: only delay, then answer as usual
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    int times = -1; // how many requests it serves; -1 for all
    // For the client's bounds: the body is repeated up to fillBytes bytes,
    // sent in chunks (no length known up front) when chunked, and one byte
    // every trickleMs when that is above 0.
    long long fillBytes = 0;
    bool chunked = false;
    int trickleMs = 0;
};

class CannedReplies {
public:
    // {"path", "status", "body" (text or JSON), "contentType", "delayMs", "times",
    //  "fillBytes", "chunked", "trickleMs"}
    bool set(const nlohmann::json& spec, std::string* error);
    // Takes one use of the reply for path, if any.
    std::optional<CannedReply> take(const std::string& path);
    void clear();

private:
    std::mutex mutex_; // guards replies_
    std::map<std::string, CannedReply> replies_;
};

} // namespace simcloud
