// Lays text out in pixels (bidi runs, font fallback, wrapping, line alignment) and
// rasterises it into alpha masks. Pure CPU work: the Text component turns the masks
// into textures and draws them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/FontLibrary.h"

namespace tl::text {

enum class LineAlign { Left, Center, Right };

struct TextStyle {
    std::string font;  // font key (see FontLibrary)
    FontStyle fontStyle = FontStyle::Normal;
    int pixelSize = 16;     // em height in pixels
    int outline = 0;        // outline width in pixels, 0 for none
    float lineSpacing = 1;  // multiplier of the font's line height
    int wrapWidth = 0;      // pixels; 0 never wraps
    LineAlign align = LineAlign::Left;
};

// One shaped piece: one face, one direction, one script, placed in the block.
struct PlacedRun {
    int face = -1;
    bool rtl = false;
    Script script = Script::Common;
    std::string utf8;
    int x = 0, y = 0;  // top left of the run's font box (ascent above the baseline), pixels
    int width = 0;
    int line = 0;
};

struct TextLayout {
    int width = 0, height = 0;  // the block, without outline padding
    int lineCount = 0;
    // From the top of the first line to one em below the top of the last: the height the
    // glyphs of the lines take, without the last line's gap.
    int emHeight = 0;
    int cutWords = 0;             // words cut between characters because the line was too narrow
    std::vector<PlacedRun> runs;  // left to right within each line
};

TextLayout LayoutText(std::string_view utf8, const TextStyle& style);

// Largest pixel size in [minSize, maxSize] whose layout fits width x height
// (wrapping at width when style.wrapWidth > 0); minSize when none fits.
int BestFitSize(std::string_view utf8, TextStyle style, int width, int height, int minSize, int maxSize);

// A layout fits a box (a side of 0 or less is unbounded) when it is no wider, its emHeight
// is no taller and no word had to be cut.
bool FitsBox(const TextLayout& layout, int width, int height);

struct FitResult {
    int pixelSize = 0;
    bool fits = false;  // false: even floorSize does not fit, and the layout is at floorSize
    TextLayout layout;  // at pixelSize
};
// Shrink to fit: style.pixelSize (the authored size) when the text fits width x height there
// (wrapping at width when style.wrapWidth > 0), else the largest smaller size down to
// floorSize that fits.
FitResult ShrinkToFit(std::string_view utf8, TextStyle style, int width, int height, int floorSize);

struct TextBitmap {
    int width = 0, height = 0;  // layout size plus the outline padding on every side
    int padding = 0;
    std::vector<uint8_t> fill;     // alpha, row-major, width * height
    std::vector<uint8_t> outline;  // empty without an outline
};

TextBitmap Rasterize(const TextLayout& layout, const TextStyle& style);

}  // namespace tl::text
