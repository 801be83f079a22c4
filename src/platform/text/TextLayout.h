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
    std::vector<PlacedRun> runs;  // left to right within each line
};

TextLayout LayoutText(std::string_view utf8, const TextStyle& style);

// Largest pixel size in [minSize, maxSize] whose layout fits width x height
// (wrapping at width when style.wrapWidth > 0); minSize when none fits.
int BestFitSize(std::string_view utf8, TextStyle style, int width, int height, int minSize, int maxSize);

struct TextBitmap {
    int width = 0, height = 0;  // layout size plus the outline padding on every side
    int padding = 0;
    std::vector<uint8_t> fill;     // alpha, row-major, width * height
    std::vector<uint8_t> outline;  // empty without an outline
};

TextBitmap Rasterize(const TextLayout& layout, const TextStyle& style);

}  // namespace tl::text
