// Device identifiers and client addresses appear in logs only as a keyed hash: the same input
// gives the same short hex within one salt, so lines can be correlated, but the input cannot be
// read back or guessed by hashing candidates without the salt.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tsrv::http {

class LogHash {
  public:
    // An empty salt draws a random one for this process; give the same salt to several server
    // processes to correlate their logs.
    explicit LogHash(std::string_view salt = {});
    std::string operator()(std::string_view text) const;  // 12 hex digits

  private:
    uint64_t k0_ = 0, k1_ = 0;
};

// SipHash-2-4 of `data` under the 128-bit key (k0, k1).
uint64_t SipHash24(uint64_t k0, uint64_t k1, std::string_view data);

}  // namespace tsrv::http
