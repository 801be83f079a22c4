#include "platform/render/SvgSize.h"

#include <cmath>
#include <string>

namespace tl {

namespace {

constexpr float kDpi = 96.0f;
constexpr float kLargestSide = 16384.0f;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A plain number at the start of `s` (sign, digits, fraction, exponent); its length, 0 when none.
size_t NumberLength(std::string_view s) {
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t digits = 0;
    while (i < s.size() && IsDigit(s[i]))
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i]))
            ++i, ++digits;
    }
    if (digits == 0) return 0;
    // An exponent only when digits follow: "2em" is two em.
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < s.size() && IsDigit(s[j])) {
            while (j < s.size() && IsDigit(s[j]))
                ++j;
            i = j;
        }
    }
    return i;
}

float ToFloat(std::string_view number) {
    return static_cast<float>(std::strtod(std::string(number).c_str(), nullptr));
}

// One side: pixels, 0 for a side left to the viewBox (a percentage, or zero), empty when
// the value cannot be read here.
std::optional<float> Side(std::string_view value) {
    size_t n = NumberLength(value);
    if (n == 0) return std::nullopt;
    float v = ToFloat(value.substr(0, n));
    std::string_view unit = value.substr(n);
    // The same arithmetic, in float, as the rasteriser, so sizes round up alike.
    if (unit.empty() || unit == "px") return v;
    if (unit == "%") return 0.0f;
    if (unit == "pt") return v / 72.0f * kDpi;
    if (unit == "pc") return v / 6.0f * kDpi;
    if (unit == "mm") return v / 25.4f * kDpi;
    if (unit == "cm") return v / 2.54f * kDpi;
    if (unit == "in") return v * kDpi;
    return std::nullopt;  // em and ex hang on fonts; anything else is not a length
}

// The viewBox's width and height: four numbers apart by spaces or commas.
std::optional<Vector2> ViewBoxSize(std::string_view value) {
    float numbers[4];
    size_t i = 0;
    for (int k = 0; k < 4; ++k) {
        while (i < value.size() && (IsSpace(value[i]) || value[i] == ','))
            ++i;
        size_t n = NumberLength(value.substr(i));
        if (n == 0) return std::nullopt;
        numbers[k] = ToFloat(value.substr(i, n));
        i += n;
    }
    while (i < value.size() && IsSpace(value[i]))
        ++i;
    if (i != value.size()) return std::nullopt;
    return Vector2{numbers[2], numbers[3]};
}

// The position just after `terminator`, found from `from`, or npos.
size_t After(std::string_view s, size_t from, std::string_view terminator) {
    size_t at = s.find(terminator, from);
    return at == std::string_view::npos ? at : at + terminator.size();
}

// Skips the prolog (spaces, a byte order mark, <?...?>, comments, a doctype without an
// internal subset); the position of the root's '<', or npos.
size_t RootStart(std::string_view s) {
    size_t i = s.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    while (i != std::string_view::npos) {
        while (i < s.size() && IsSpace(s[i]))
            ++i;
        if (i >= s.size() || s[i] != '<') return std::string_view::npos;
        std::string_view rest = s.substr(i);
        if (rest.starts_with("<?")) {
            i = After(s, i, "?>");
        } else if (rest.starts_with("<!--")) {
            i = After(s, i, "-->");
        } else if (rest.starts_with("<!DOCTYPE")) {
            size_t end = After(s, i, ">");
            if (end != std::string_view::npos && s.substr(i, end - i).find('[') != std::string_view::npos)
                return std::string_view::npos;
            i = end;
        } else {
            return i;
        }
    }
    return i;
}

}  // namespace

std::optional<Vector2> SvgDeclaredSize(std::string_view svg) {
    size_t i = RootStart(svg);
    if (i == std::string_view::npos || !svg.substr(i).starts_with("<svg")) return std::nullopt;
    i += 4;
    if (i >= svg.size() || !(IsSpace(svg[i]) || svg[i] == '/' || svg[i] == '>')) return std::nullopt;

    // The root's attributes; a repeated one counts as its last value, as the rasteriser reads it.
    std::optional<std::string_view> width, height, viewBox;
    for (;;) {
        while (i < svg.size() && IsSpace(svg[i]))
            ++i;
        if (i >= svg.size()) return std::nullopt;
        if (svg[i] == '>' || svg[i] == '/') break;
        size_t nameStart = i;
        while (i < svg.size() && !IsSpace(svg[i]) && svg[i] != '=' && svg[i] != '>' && svg[i] != '/')
            ++i;
        std::string_view name = svg.substr(nameStart, i - nameStart);
        while (i < svg.size() && IsSpace(svg[i]))
            ++i;
        if (i >= svg.size() || svg[i] != '=') return std::nullopt;
        ++i;
        while (i < svg.size() && IsSpace(svg[i]))
            ++i;
        if (i >= svg.size() || (svg[i] != '"' && svg[i] != '\'')) return std::nullopt;
        const char quote = svg[i++];
        size_t close = svg.find(quote, i);
        if (close == std::string_view::npos) return std::nullopt;
        std::string_view value = svg.substr(i, close - i);
        i = close + 1;
        if (name == "width")
            width = value;
        else if (name == "height")
            height = value;
        else if (name == "viewBox")
            viewBox = value;
    }

    std::optional<float> w = width ? Side(*width) : 0.0f;
    std::optional<float> h = height ? Side(*height) : 0.0f;
    if (!w || !h) return std::nullopt;
    if (*w == 0 || *h == 0) {
        if (!viewBox) return std::nullopt;
        std::optional<Vector2> box = ViewBoxSize(*viewBox);
        if (!box) return std::nullopt;
        if (*w == 0) w = box->x;
        if (*h == 0) h = box->y;
    }
    auto fits = [](float v) { return std::isfinite(v) && v > 0 && std::ceil(v) <= kLargestSide; };
    if (!fits(*w) || !fits(*h)) return std::nullopt;
    return Vector2{std::ceil(*w), std::ceil(*h)};
}

}  // namespace tl
