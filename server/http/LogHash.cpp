/*
 * Turns text into a short keyed token, which lets logs and fetched boards tell devices apart
 * without showing their ids. The constructor sets a 128-bit key, random for an empty salt and
 * otherwise derived from it, and each call runs SipHash-2-4 under that key. Tokens agree between
 * processes only if both use the same nonempty salt.
 */
#include "LogHash.h"

#include <cstdio>
#include <cstring>
#include <random>

namespace tsrv::http {

namespace {

uint64_t Rotl(uint64_t x, int b) {
    return (x << b) | (x >> (64 - b));
}

void Round(uint64_t& v0, uint64_t& v1, uint64_t& v2, uint64_t& v3) {
    v0 += v1;
    v1 = Rotl(v1, 13);
    v1 ^= v0;
    v0 = Rotl(v0, 32);
    v2 += v3;
    v3 = Rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = Rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = Rotl(v1, 17);
    v1 ^= v2;
    v2 = Rotl(v2, 32);
}

// Reads bytes as little-endian whatever the machine's byte order or the pointer's alignment.
uint64_t Load64(const unsigned char* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

}  // namespace

uint64_t SipHash24(uint64_t k0, uint64_t k1, std::string_view data) {
    uint64_t v0 = 0x736f6d6570736575ULL ^ k0;
    uint64_t v1 = 0x646f72616e646f6dULL ^ k1;
    uint64_t v2 = 0x6c7967656e657261ULL ^ k0;
    uint64_t v3 = 0x7465646279746573ULL ^ k1;
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    size_t n = data.size();
    size_t full = n - n % 8;
    for (size_t i = 0; i < full; i += 8) {
        uint64_t m = Load64(p + i);
        v3 ^= m;
        Round(v0, v1, v2, v3);
        Round(v0, v1, v2, v3);
        v0 ^= m;
    }
    // The last block holds the length modulo 256 in its top byte and the leftover bytes below: for
    // 10 bytes, bytes 8 and 9 fill bits 0 to 15. It is mixed in even when nothing is left over.
    uint64_t last = static_cast<uint64_t>(n & 0xff) << 56;
    for (size_t i = 0; i < n % 8; ++i)
        last |= static_cast<uint64_t>(p[full + i]) << (8 * i);
    v3 ^= last;
    Round(v0, v1, v2, v3);
    Round(v0, v1, v2, v3);
    v0 ^= last;
    v2 ^= 0xff;
    for (int i = 0; i < 4; ++i)
        Round(v0, v1, v2, v3);
    return v0 ^ v1 ^ v2 ^ v3;
}

LogHash::LogHash(std::string_view salt) {
    if (salt.empty()) {
        std::random_device rd;
        k0_ = (static_cast<uint64_t>(rd()) << 32) ^ rd();
        k1_ = (static_cast<uint64_t>(rd()) << 32) ^ rd();
    } else {
        // A text salt of any length becomes the key through two fixed-key hashes.
        k0_ = SipHash24(0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL, salt);
        k1_ = SipHash24(0x1716151413121110ULL, 0x1f1e1d1c1b1a1918ULL, salt);
    }
}

std::string LogHash::operator()(std::string_view text) const {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(SipHash24(k0_, k1_, text)));
    // Keeps the first 12 of 16 hex digits, the upper 48 bits.
    return std::string(buf, 12);
}

}  // namespace tsrv::http
