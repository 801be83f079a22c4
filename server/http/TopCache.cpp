#include "TopCache.h"

namespace tsrv::http {

std::shared_ptr<const TopCache::Rows> TopCache::Get(size_t mode, const std::function<Rows()>& load) {
    Slot& s = slots_[mode];
    auto fresh = [&] { return s.rows && std::chrono::steady_clock::now() - s.at < ttl_; };
    {
        std::lock_guard lock(s.m);
        if (fresh()) return s.rows;
    }
    std::lock_guard filling(s.fill);
    uint64_t generation;
    {
        std::lock_guard lock(s.m);
        if (fresh()) return s.rows;
        generation = s.generation;
    }
    auto rows = std::make_shared<const Rows>(load());
    std::lock_guard lock(s.m);
    if (s.generation == generation) {
        s.rows = rows;
        s.at = std::chrono::steady_clock::now();
    }
    return rows;
}

void TopCache::Written(size_t mode, const std::string& deviceId, int64_t score) {
    Slot& s = slots_[mode];
    std::lock_guard lock(s.m);
    bool kept = s.rows && std::chrono::steady_clock::now() - s.at < ttl_;
    if (kept && s.rows->size() >= static_cast<size_t>(kTopCount) && score < s.rows->back().score) {
        bool listed = false;
        for (const auto& r : *s.rows)
            if (r.deviceId == deviceId) {
                listed = true;
                break;
            }
        if (!listed) return;
    }
    s.rows.reset();
    ++s.generation;
}

}  // namespace tsrv::http
