// The top rows of each board, kept for up to a second: every fetch sends them, so under load
// the store answers one query a second per mode instead of one per fetch. A write that can
// change the top rows drops the copy at once, so this process never shows a stale board after
// its own writes; writes by other processes sharing the database show within the second.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Validation.h"
#include "store/Store.h"

namespace tsrv::http {

// The top rows, and each row as the JSON object a fetch sends for it (made once per load: a
// fetch then only joins them).
struct TopBoard {
    std::vector<LeaderboardRow> rows;
    std::vector<std::string> entryJson;
};

class TopCache {
  public:
    using Rows = std::vector<LeaderboardRow>;
    explicit TopCache(std::chrono::milliseconds ttl = std::chrono::milliseconds(1000)) : ttl_(ttl) {}

    // The top rows of the mode (index into kModes), read through `load` when no fresh copy is
    // kept. An expired copy is served while one caller reads the next; with no copy at all one
    // caller loads and the others wait for its answer.
    std::shared_ptr<const TopBoard> Get(size_t mode, const std::function<TopBoard()>& load);
    // After a write of `score` by `deviceId`: drops the copy unless the write cannot have
    // changed it (a score below the last kept row, from a device not among the kept rows).
    void Written(size_t mode, const std::string& deviceId, int64_t score);

  private:
    struct Slot {
        std::mutex fill;  // held while loading
        std::mutex m;
        std::shared_ptr<const TopBoard> board;
        std::chrono::steady_clock::time_point at;
        uint64_t generation = 0;  // raised by every drop, so a load that raced a write is not kept
        bool refreshing = false;  // one caller is reading a newer copy of a board that expired
    };
    std::chrono::milliseconds ttl_;
    std::array<Slot, std::size(kModes)> slots_;
};

}  // namespace tsrv::http
