/*
 * Parses hex colour strings, returning the fallback for a null pointer, a missing '#', a wrong
 * length or a non-hex digit.
 */
#include "platform/core/Math.h"

#include <cstring>

namespace tl {

Color Color::FromHex(const char* hex, Color fallback) {
    if (!hex || hex[0] != '#') return fallback;
    size_t len = std::strlen(hex + 1);
    if (len != 6 && len != 8) return fallback;
    uint32_t v = 0;
    for (size_t i = 1; i <= len; ++i) {
        char ch = hex[i];
        int d = ch >= '0' && ch <= '9'   ? ch - '0'
                : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                         : -1;
        if (d < 0) return fallback;
        v = v * 16 + static_cast<uint32_t>(d);
    }
    // Six digits carry no alpha, so an opaque one is appended: FF8000 becomes FF8000FF, the same
    // layout as eight digits.
    if (len == 6) v = (v << 8) | 0xFF;
    return FromRGBA8(static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                     static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v));
}

}  // namespace tl
