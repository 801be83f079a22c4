// At most `limit` events per key in any sliding window of `windowMs`. Kept in this process's
// memory: several server processes each count on their own.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace tsrv::http {

class RateLimiter {
  public:
    // limit 0 lets everything through.
    RateLimiter(int limit, int64_t windowMs);
    // Counts the event and returns true when fewer than `limit` events of this key fall in the
    // window ending at nowMs; a refused event is not counted.
    bool Allow(const std::string& key, int64_t nowMs);
    size_t KeyCount();  // keys with events still in the window (after the last sweep)

  private:
    struct Log {
        std::vector<int64_t> times;  // a ring of the last `limit` event times
        size_t next = 0;
        int64_t newest = 0;
    };
    struct Shard {
        std::mutex m;
        std::unordered_map<std::string, Log> logs;
        int64_t lastSweepMs = 0;
    };
    int limit_;
    int64_t windowMs_;
    std::array<Shard, 16> shards_;
};

}  // namespace tsrv::http
