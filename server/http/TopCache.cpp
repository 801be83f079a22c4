#include "TopCache.h"

namespace tsrv::http {

std::shared_ptr<const TopBoard> TopCache::Get(size_t mode, const std::function<TopBoard()>& load) {
    Slot& s = slots_[mode];
    auto fresh = [&] { return s.board && std::chrono::steady_clock::now() - s.at < ttl_; };
    {
        std::lock_guard lock(s.m);
        if (fresh()) return s.board;
    }
    std::lock_guard filling(s.fill);
    uint64_t generation;
    {
        std::lock_guard lock(s.m);
        if (fresh()) return s.board;
        generation = s.generation;
    }
    auto board = std::make_shared<const TopBoard>(load());
    std::lock_guard lock(s.m);
    if (s.generation == generation) {
        s.board = board;
        s.at = std::chrono::steady_clock::now();
    }
    return board;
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
