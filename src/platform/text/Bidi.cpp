/*
 * Wraps fribidi and works out in which order the pieces of a mixed-direction line are drawn.
 * ResolveLevels runs once on a whole paragraph. VisualRuns then cuts one line out of its levels
 * and has VisualOrder arrange the runs from left to right. Nothing is kept between calls.
 */
#include "platform/text/Bidi.h"

#include <fribidi.h>

#include <algorithm>

namespace tl::text {

BidiParagraph ResolveLevels(std::u32string_view text, bool preferRtl) {
    BidiParagraph out;
    out.rtl = preferRtl;
    const auto n = static_cast<FriBidiStrIndex>(text.size());
    if (n == 0) return out;
    // FriBidiChar is a 32-bit integer like char32_t, so the text is read in place without a copy.
    const auto* chars = reinterpret_cast<const FriBidiChar*>(text.data());
    std::vector<FriBidiCharType> types(text.size());
    std::vector<FriBidiBracketType> brackets(text.size());
    std::vector<FriBidiLevel> levels(text.size());
    fribidi_get_bidi_types(chars, n, types.data());
    fribidi_get_bracket_types(chars, n, types.data(), brackets.data());
    // The weak paragraph types only suggest a direction. fribidi overwrites base with the one it
    // settles on, which is why out.rtl is read from base afterwards.
    FriBidiParType base = preferRtl ? FRIBIDI_PAR_WRTL : FRIBIDI_PAR_WLTR;
    FriBidiLevel max =
        fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base, levels.data());
    out.levels.resize(text.size());
    if (max == 0) {
        // fribidi failed (out of memory): show the text unreordered rather than not at all.
        std::fill(out.levels.begin(), out.levels.end(), preferRtl ? 1 : 0);
        return out;
    }
    out.rtl = FRIBIDI_IS_RTL(base);
    for (size_t i = 0; i < text.size(); ++i)
        out.levels[i] = static_cast<uint8_t>(levels[i]);
    return out;
}

// For levels {0, 1, 2, 1}, the pass at level 2 reverses a single run and changes nothing. The pass
// at level 1 reverses the last three, giving {0, 3, 2, 1}.
std::vector<int> VisualOrder(const std::vector<uint8_t>& runLevels) {
    std::vector<int> order(runLevels.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    if (runLevels.empty()) return order;
    uint8_t highest = *std::max_element(runLevels.begin(), runLevels.end());
    uint8_t lowestOdd = 255;
    for (uint8_t l : runLevels)
        if (l & 1) lowestOdd = std::min(lowestOdd, l);
    if (lowestOdd == 255) return order;  // all left to right
    // From the highest level down to the lowest odd one, reverse every maximal
    // sequence of runs at that level or higher.
    std::vector<uint8_t> lv = runLevels;
    for (int level = highest; level >= lowestOdd; --level) {
        size_t i = 0;
        while (i < lv.size()) {
            if (lv[i] < level) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < lv.size() && lv[j] >= level)
                ++j;
            std::reverse(order.begin() + static_cast<long>(i), order.begin() + static_cast<long>(j));
            // lv is reversed along with order, so lv[k] remains the level of run order[k].
            std::reverse(lv.begin() + static_cast<long>(i), lv.begin() + static_cast<long>(j));
            i = j;
        }
    }
    return order;
}

// Levels {1, 1, 2, 2, 1} over [0, 5) give [4, 5), [2, 4), [0, 2). Only whole runs move: each range
// stays in logical order. A range that is empty after clamping gives no runs.
std::vector<LevelRun> VisualRuns(const std::vector<uint8_t>& levels, int start, int end) {
    std::vector<LevelRun> runs;
    start = std::max(start, 0);
    end = std::min(end, static_cast<int>(levels.size()));
    for (int i = start; i < end;) {
        int j = i + 1;
        while (j < end && levels[static_cast<size_t>(j)] == levels[static_cast<size_t>(i)])
            ++j;
        runs.push_back({i, j, levels[static_cast<size_t>(i)]});
        i = j;
    }
    std::vector<uint8_t> runLevels;
    runLevels.reserve(runs.size());
    for (auto& r : runs)
        runLevels.push_back(static_cast<uint8_t>(r.level));
    std::vector<LevelRun> visual;
    visual.reserve(runs.size());
    for (int i : VisualOrder(runLevels))
        visual.push_back(runs[static_cast<size_t>(i)]);
    return visual;
}

}  // namespace tl::text
