#include "TopCache.h"

namespace tsrv::http {

std::shared_ptr<const TopBoard> TopCache::Get(size_t mode, const std::function<TopBoard()>& load) {
    Slot& s = slots_[mode];
    auto fresh = [&] { return s.board && std::chrono::steady_clock::now() - s.at < ttl_; };
    auto install = [&](uint64_t generation, std::shared_ptr<const TopBoard> board) {
        if (s.generation == generation) {
            s.board = board;
            s.at = std::chrono::steady_clock::now();
        }
        return board;
    };
    uint64_t generation;
    bool refresh = false;
    {
        std::lock_guard lock(s.m);
        if (fresh()) return s.board;
        // An old copy (no write has dropped it) is still served while one caller reads the
        // new one, so fetches never queue behind the once-a-second reload.
        if (s.board && s.refreshing) return s.board;
        generation = s.generation;
        refresh = s.board != nullptr;
        if (refresh) s.refreshing = true;
    }
    if (refresh) {
        std::shared_ptr<const TopBoard> board;
        try {
            board = std::make_shared<const TopBoard>(load());
        } catch (...) {
            std::lock_guard lock(s.m);
            s.refreshing = false;
            throw;
        }
        std::lock_guard lock(s.m);
        s.refreshing = false;
        return install(generation, board);
    }
    // No copy at all (first use, or a write dropped it): one caller loads, the others wait for it.
    std::lock_guard filling(s.fill);
    {
        std::lock_guard lock(s.m);
        if (fresh()) return s.board;
        generation = s.generation;
    }
    auto board = std::make_shared<const TopBoard>(load());
    std::lock_guard lock(s.m);
    return install(generation, board);
}

void TopCache::Written(size_t mode, const std::string& deviceId, int64_t score) {
    Slot& s = slots_[mode];
    std::lock_guard lock(s.m);
    bool kept = s.board && std::chrono::steady_clock::now() - s.at < ttl_;
    const Rows* rows = kept ? &s.board->rows : nullptr;
    if (rows && rows->size() >= static_cast<size_t>(kTopCount) && score < rows->back().score) {
        bool listed = false;
        for (const auto& r : *rows)
            if (r.deviceId == deviceId) {
                listed = true;
                break;
            }
        if (!listed) return;
    }
    s.board.reset();
    ++s.generation;
}

}  // namespace tsrv::http
