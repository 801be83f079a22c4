// Work times of frames, kept for a run of any length in fixed memory: a count per 10 µs bin
// up to 100 ms, the exact maximum and the sum. Quantiles are read to one bin (the bin's upper
// edge, never above the exact maximum); frames over the last bin read as the maximum.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

namespace tl {

class FrameStats {
  public:
    static constexpr int64_t kBinNs = 10'000;
    static constexpr int kBins = 10'000;

    FrameStats();

    void Add(std::chrono::nanoseconds work);
    void Reset();

    uint64_t frames() const { return frames_; }
    // Milliseconds; 0 before the first frame.
    double median() const { return Quantile(0.5); }
    double p99() const { return Quantile(0.99); }
    double max() const { return static_cast<double>(maxNs_) / 1e6; }
    double mean() const;
    // The smallest time that at least q of the frames do not exceed (q in 0..1).
    double Quantile(double q) const;

  private:
    std::vector<uint32_t> bins_;
    uint64_t over_ = 0;  // frames past the last bin
    uint64_t frames_ = 0;
    int64_t maxNs_ = 0;
    int64_t sumNs_ = 0;
};

}  // namespace tl
