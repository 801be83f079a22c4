// Bidirectional text through fribidi: embedding levels of a paragraph and the visual
// order of its runs. SDL2_ttf shapes one direction at a time, so mixed text (digits
// or Latin words inside Arabic) is cut into runs of one level, each shaped on its own
// and placed left to right in the order computed here.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tl::text {

struct BidiParagraph {
    std::vector<uint8_t> levels;  // one per character; odd = right to left
    bool rtl = false;             // the paragraph's base direction
};

// Levels of one paragraph (no line breaks inside). The base direction follows the
// first strong character; text without one (digits only) takes preferRtl.
BidiParagraph ResolveLevels(std::u32string_view paragraph, bool preferRtl);

// Rule L2: given the levels of consecutive runs in logical order, the run indices
// from left to right.
std::vector<int> VisualOrder(const std::vector<uint8_t>& runLevels);

struct LevelRun {
    int start = 0, end = 0;  // character range [start, end) in logical order
    int level = 0;
    bool rtl() const { return (level & 1) != 0; }
};
// The line [start, end) of a paragraph cut into runs of one level, left to right.
std::vector<LevelRun> VisualRuns(const std::vector<uint8_t>& levels, int start, int end);

}  // namespace tl::text
