/*
 * Keeps one prepared reply per path, which set() checks and builds from JSON and take() hands out
 * as a copy while counting down its uses. Setting a path again replaces its reply and its count.
 * The body is built before the lock is taken, so a large fill does not hold up take().
 */
#include "simcloud/CannedReplies.h"

namespace simcloud {

bool CannedReplies::set(const nlohmann::json& spec, std::string* error)
{
    if (!spec.is_object() || !spec.contains("path") || !spec["path"].is_string()) {
        *error = "a canned reply needs a \"path\"";
        return false;
    }
    CannedReply reply;
    reply.delayMs = spec.value("delayMs", 0);
    reply.status = spec.value("status", 200);
    reply.times = spec.value("times", -1);
    reply.contentType = spec.value("contentType", std::string("application/json"));
    reply.fillBytes = spec.value("fillBytes", 0LL);
    reply.chunked = spec.value("chunked", false);
    reply.trickleMs = spec.value("trickleMs", 0);
    // The upper bound is 4 GiB inclusive; it is checked before the body is allocated below.
    if (reply.fillBytes < 0 || reply.fillBytes > (1LL << 32)) {
        *error = "fillBytes out of range";
        return false;
    }
    if (spec.contains("body")) {
        reply.hasBody = true;
        reply.body = spec["body"].is_string() ? spec["body"].get<std::string>() : spec["body"].dump();
    }
    // Body "ab" with fillBytes 5 grows to "ababab" and is cut to "ababa"; without a body the fill
    // is "x".
    if (reply.fillBytes > 0) {
        const std::string unit = reply.body.empty() ? std::string("x") : reply.body;
        std::string filled;
        filled.reserve(size_t(reply.fillBytes));
        while (filled.size() < size_t(reply.fillBytes))
            filled += unit;
        filled.resize(size_t(reply.fillBytes));
        reply.body = std::move(filled);
        reply.hasBody = true;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    replies_[spec["path"].get<std::string>()] = reply;
    return true;
}

std::optional<CannedReply> CannedReplies::take(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = replies_.find(path);
    if (it == replies_.end())
        return std::nullopt;
    CannedReply reply = it->second;
    // With times 2 the first call leaves 1 and the second erases the entry. Zero or a negative
    // count is not counted down and stays until replaced or cleared.
    if (it->second.times > 0 && --it->second.times == 0)
        replies_.erase(it);
    return reply;
}

void CannedReplies::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    replies_.clear();
}

} // namespace simcloud
