#include "RateLimiter.h"

#include <functional>

namespace tsrv::http {

RateLimiter::RateLimiter(int limit, int64_t windowMs) : limit_(limit), windowMs_(windowMs) {}

bool RateLimiter::Allow(const std::string& key, int64_t nowMs) {
    if (limit_ <= 0) return true;
    Shard& s = shards_[std::hash<std::string>{}(key) % shards_.size()];
    std::lock_guard lock(s.m);
    // Keys whose newest event left the window are forgotten, so the map stays as small as the
    // set of recent senders.
    if (nowMs - s.lastSweepMs >= windowMs_) {
        std::erase_if(s.logs, [&](const auto& kv) { return nowMs - kv.second.newest >= windowMs_; });
        s.lastSweepMs = nowMs;
    }
    Log& log = s.logs[key];
    if (log.times.size() < static_cast<size_t>(limit_)) {
        log.times.push_back(nowMs);
    } else {
        // The oldest of the last `limit` events decides: still inside the window means full.
        if (nowMs - log.times[log.next] < windowMs_) return false;
        log.times[log.next] = nowMs;
        log.next = (log.next + 1) % log.times.size();
    }
    log.newest = nowMs;
    return true;
}

size_t RateLimiter::KeyCount() {
    size_t n = 0;
    for (auto& s : shards_) {
        std::lock_guard lock(s.m);
        n += s.logs.size();
    }
    return n;
}

}  // namespace tsrv::http
