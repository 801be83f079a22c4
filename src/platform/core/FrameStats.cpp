/*
 * Counts frame times in fixed-width bins and reads quantiles back by walking the counts upwards.
 * Add costs the same however long the run; Quantile scans at most all the bins.
 */
#include "platform/core/FrameStats.h"

#include <algorithm>
#include <cmath>

namespace tl {

FrameStats::FrameStats() : bins_(kBins, 0) {}

void FrameStats::Add(std::chrono::nanoseconds work) {
    const int64_t ns = std::max<int64_t>(0, work.count());
    // A frame of 16,674,000 ns falls in bin 1667, whose upper edge is 16.68 ms.
    const int64_t bin = ns / kBinNs;
    if (bin < kBins)
        ++bins_[static_cast<size_t>(bin)];
    else
        ++over_;
    ++frames_;
    maxNs_ = std::max(maxNs_, ns);
    sumNs_ += ns;
}

void FrameStats::Reset() {
    std::fill(bins_.begin(), bins_.end(), 0u);
    over_ = frames_ = 0;
    maxNs_ = sumNs_ = 0;
}

double FrameStats::mean() const {
    return frames_ ? static_cast<double>(sumNs_) / 1e6 / static_cast<double>(frames_) : 0.0;
}

double FrameStats::Quantile(double q) const {
    if (frames_ == 0) return 0.0;
    // Nearest rank: the frame at position ceil(q * n), counted from 1.
    const double n = static_cast<double>(frames_);
    // For q 0.5 and 5 frames, ceil(2.5) picks the third. The lower clamp makes q 0 mean the first
    // frame, not rank 0.
    const uint64_t rank =
        std::clamp<uint64_t>(static_cast<uint64_t>(std::ceil(std::clamp(q, 0.0, 1.0) * n)), 1, frames_);
    uint64_t seen = 0;
    for (size_t i = 0; i < bins_.size(); ++i) {
        seen += bins_[i];
        if (seen >= rank)
            return static_cast<double>(std::min<int64_t>((static_cast<int64_t>(i) + 1) * kBinNs, maxNs_)) /
                   1e6;
    }
    // Reached when the rank lies among the frames counted in over_.
    return max();
}

}  // namespace tl
