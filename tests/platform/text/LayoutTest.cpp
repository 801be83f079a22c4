/*
 * Follows text from font choice to pixels: a language key or family name resolves to a face,
 * LayoutText turns UTF-8 and a style into placed runs, and Rasterize turns those runs into alpha
 * masks. Expectations rest on run order, positions and widths where these are enough, and on
 * counted or summed alpha where the drawing itself matters. Rasterize takes the layout together
 * with its style, so a test that changes the style lays the text out again first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "platform/text/FontLibrary.h"
#include "platform/text/TextLayout.h"

using namespace tl;
using namespace tl::text;

namespace {

TextStyle Style(const char* font, int px = 32) {
    TextStyle s;
    s.font = font;
    s.pixelSize = px;
    return s;
}

// Counts pixels more than half covered, so the faint edges of antialiased strokes add nothing.
int Ink(const std::vector<uint8_t>& mask) {
    return static_cast<int>(std::count_if(mask.begin(), mask.end(), [](uint8_t a) { return a > 128; }));
}

// Alpha summed down each column of [x0, x0 + w).
std::vector<int> ColumnProfile(const TextBitmap& b, int x0, int w) {
    // One entry per requested column even if the bitmap ends sooner: columns past its right edge
    // stay 0, so profiles of equal `w` compare index by index. Only the right edge is checked;
    // `x0` must not be negative.
    std::vector<int> out(static_cast<size_t>(w), 0);
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < w && x0 + x < b.width; ++x)
            out[static_cast<size_t>(x)] += b.fill[static_cast<size_t>(y * b.width + x0 + x)];
    return out;
}

}  // namespace

TEST(Fonts, LanguagesResolveToTheirNotoFamilies) {
    FontLibrary& lib = FontLibrary::Get();
    struct Case {
        const char* key;
        const char* family;
    };
    for (Case c : {Case{"en", "Noto Sans"}, Case{"ru", "Noto Sans"}, Case{"ar", "Noto Sans Arabic"},
                   Case{"ja", "Noto Sans CJK JP"}, Case{"ko", "Noto Sans CJK KR"},
                   Case{"zh", "Noto Sans CJK SC"}, Case{"", "Noto Sans"}}) {
        int face = lib.Resolve(c.key, FontStyle::Normal);
        // The result indexes face() on the next line, so a negative one has to end the test here.
        ASSERT_GE(face, 0) << c.key;
        EXPECT_EQ(lib.face(face).family, c.family) << c.key;
    }
    // Japanese and Korean share one collection file but are different faces of it.
    int ja = lib.Resolve("ja", FontStyle::Normal), ko = lib.Resolve("ko", FontStyle::Normal);
    EXPECT_NE(lib.face(ja).index, lib.face(ko).index);
    EXPECT_TRUE(FontLibrary::IsRtlLanguage("ar"));
    EXPECT_TRUE(FontLibrary::IsRtlLanguage("fa-IR"));
    EXPECT_FALSE(FontLibrary::IsRtlLanguage("Noto Sans Arabic"));
}

TEST(Fonts, MissingFamilyFallsBackAndCacheStaysBounded) {
    FontLibrary& lib = FontLibrary::Get();
    int face = lib.Resolve("No Such Family Anywhere", FontStyle::Normal);
    ASSERT_GE(face, 0);
    EXPECT_EQ(lib.face(face).family, "Noto Sans");
    EXPECT_GE(lib.Resolve("/no/such/font.ttf", FontStyle::Normal), 0);
    // Opens ten more sizes than the limit, so the cache has to drop some. With a limit of 32 this
    // would run from 8 to 49 pixels.
    for (int px = 8; px < 8 + static_cast<int>(FontLibrary::kMaxOpenFonts) + 10; ++px)
        ASSERT_NE(lib.Open(face, px), nullptr);
    EXPECT_LE(lib.openFontCount(), FontLibrary::kMaxOpenFonts);
    // The same key gives the same open font.
    EXPECT_EQ(lib.Open(face, 30, 2), lib.Open(face, 30, 2));
}

TEST(Layout, ArabicWithNumberPutsTheDigitsBetweenTheWordsInReadingOrder) {
    // "لديك 120 نقطة" (you have 120 points): right to left, the number inside.
    const std::string word1 = "\u0644\u062F\u064A\u0643", word2 = "\u0646\u0642\u0637\u0629";
    TextStyle style = Style("ar", 40);
    TextLayout l = LayoutText(word1 + " 120 " + word2, style);
    ASSERT_EQ(l.lineCount, 1);
    // Points into `l.runs`, which must stay unchanged while these are used. Runs of spaces alone
    // are left out, so the count is three wherever the spaces end up.
    std::vector<const PlacedRun*> ink;
    for (auto& r : l.runs)
        if (r.utf8.find_first_not_of(' ') != std::string::npos) ink.push_back(&r);
    ASSERT_EQ(ink.size(), 3u);
    // Left to right on screen: the last word, the number, the first word.
    EXPECT_NE(ink[0]->utf8.find(word2), std::string::npos);
    // Exact match: the number's run carries no space. The words are searched for instead, since
    // their runs may include one.
    EXPECT_EQ(ink[1]->utf8, "120");
    EXPECT_FALSE(ink[1]->rtl);
    EXPECT_NE(ink[2]->utf8.find(word1), std::string::npos);
    EXPECT_TRUE(ink[0]->rtl && ink[2]->rtl);
    EXPECT_LT(ink[0]->x, ink[1]->x);
    EXPECT_LT(ink[1]->x, ink[2]->x);

    // The pixels where the number sits are the number drawn on its own: "120", not "021".
    TextBitmap whole = Rasterize(l, style);
    TextLayout alone = LayoutText("120", style);
    TextBitmap digits = Rasterize(alone, style);
    ASSERT_GT(Ink(digits.fill), 50);
    // The run's x serves directly as a bitmap column, which holds only without an outline, whose
    // padding would shift the ink.
    std::vector<int> a = ColumnProfile(whole, ink[1]->x, digits.width);
    std::vector<int> b = ColumnProfile(digits, 0, digits.width);
    long diff = 0, total = 0;
    // Column sums ignore height, so the number may sit on a different row in the whole line than
    // when drawn alone.
    for (size_t i = 0; i < a.size(); ++i) {
        diff += std::abs(a[i] - b[i]);
        total += b[i];
    }
    EXPECT_LT(diff, total / 10) << "the digit columns differ from \"120\" drawn alone";
    // If "021" laid out to nothing, `digits` stands in, both differences become equal and the last
    // check fails instead of passing on an empty drawing.
    std::vector<int> reversed = ColumnProfile(
        LayoutText("021", style).runs.empty() ? digits : Rasterize(LayoutText("021", style), style), 0,
        digits.width);
    long diffReversed = 0;
    for (size_t i = 0; i < a.size(); ++i)
        diffReversed += std::abs(a[i] - reversed[i]);
    EXPECT_GT(diffReversed, diff * 3);
}

TEST(Layout, EveryScriptDrawsGlyphsFromItsOwnFace) {
    FontLibrary& lib = FontLibrary::Get();
    struct Case {
        const char* font;
        const char* text;
        const char* family;
    };
    const Case cases[] = {
        {"ja", "\u3053\u3093\u306B\u3061\u306F\u4E16\u754C", "Noto Sans CJK JP"},  // こんにちは世界
        {"ru", "\u041F\u0440\u0438\u0432\u0435\u0442", "Noto Sans"},               // Привет
        {"ko", "\uC548\uB155", "Noto Sans CJK KR"},                                // 안녕
        {"en", "\u65E5\u672C", "Noto Sans CJK JP"},  // ideographs in Latin text fall back
        {"en", "\u0645\u0631\u062D\u0628\u0627", "Noto Sans Arabic"},
    };
    for (const Case& c : cases) {
        TextStyle style = Style(c.font);
        TextLayout l = LayoutText(c.text, style);
        // With a single run, the face of runs[0] speaks for the whole string.
        ASSERT_EQ(l.runs.size(), 1u) << c.text;
        EXPECT_EQ(lib.face(l.runs[0].face).family, c.family) << c.text;
        // The ink required grows with the text: more than 80 pixels for two Korean syllables, more
        // than 280 for seven Japanese characters.
        TextBitmap b = Rasterize(l, style);
        // A missing glyph draws an empty box: a few outline pixels, not real strokes.
        EXPECT_GT(Ink(b.fill), 40 * static_cast<int>(DecodeUtf8(c.text).size())) << c.text;
    }
}

TEST(Layout, WrapsWithinTheWidthAndAlignsLines) {
    TextStyle style = Style("en", 24);
    const std::string text = "The quick brown fox jumps over the lazy dog again and again";
    // Measured before a wrap width is set. Two lines of a third each cannot hold it, hence at
    // least three.
    int natural = LayoutText(text, style).width;
    style.wrapWidth = natural / 3;
    style.align = LineAlign::Center;
    TextLayout l = LayoutText(text, style);
    EXPECT_GE(l.lineCount, 3);
    EXPECT_LE(l.width, style.wrapWidth);
    // Centred: every line's middle is the block's middle.
    std::vector<int> lo(static_cast<size_t>(l.lineCount), 1 << 30), hi(static_cast<size_t>(l.lineCount), 0);
    for (auto& r : l.runs) {
        lo[static_cast<size_t>(r.line)] = std::min(lo[static_cast<size_t>(r.line)], r.x);
        hi[static_cast<size_t>(r.line)] = std::max(hi[static_cast<size_t>(r.line)], r.x + r.width);
    }
    // One pixel of tolerance covers whole-pixel positions: a 151 wide line in a 200 block starts
    // at 24 or 25, its middle at 99.5 or 100.5.
    for (int i = 0; i < l.lineCount; ++i)
        EXPECT_NEAR((lo[static_cast<size_t>(i)] + hi[static_cast<size_t>(i)]) / 2.0, l.width / 2.0, 1.0);

    // Japanese has no spaces and still wraps; a lone long word is cut.
    TextStyle ja = Style("ja", 24);
    // Room for about four full-width characters, so thirteen cannot fit on two lines.
    ja.wrapWidth = 24 * 4;
    TextLayout jl =
        LayoutText("\u3053\u3093\u306B\u3061\u306F\u4E16\u754C\u3001\u5143\u6C17\u3067\u3059\u304B", ja);
    EXPECT_GE(jl.lineCount, 3);
    EXPECT_LE(jl.width, ja.wrapWidth);
    TextStyle narrow = Style("en", 24);
    narrow.wrapWidth = 40;
    EXPECT_GE(LayoutText("Supercalifragilistic", narrow).lineCount, 3);
    // Explicit line breaks, and an empty line between.
    EXPECT_EQ(LayoutText("a\n\nb", Style("en")).lineCount, 3);
}

TEST(Layout, BestFitFindsTheLargestSizeThatFits) {
    TextStyle style = Style("en");
    const std::string text = "Best score 12345";
    int size = BestFitSize(text, style, 200, 60, 8, 120);
    EXPECT_GT(size, 8);
    EXPECT_LT(size, 120);
    style.pixelSize = size;
    EXPECT_LE(LayoutText(text, style).width, 200);
    // One size up must be too wide, which proves the result is the largest. This relies on width,
    // not the height of 60, being the limit here.
    style.pixelSize = size + 1;
    EXPECT_GT(LayoutText(text, style).width, 200);
    EXPECT_EQ(BestFitSize("x", Style("en"), 1000, 1000, 8, 50), 50);
    // When even the minimum does not fit it is still returned, so the result alone does not prove
    // a fit.
    EXPECT_EQ(BestFitSize(text, Style("en"), 2, 2, 8, 50), 8);
}

TEST(Layout, OutlineSurroundsTheFill) {
    TextStyle style = Style("en", 40);
    style.outline = 3;
    TextLayout l = LayoutText("Hi", style);
    TextBitmap b = Rasterize(l, style);
    EXPECT_EQ(b.padding, 3);
    // The layout width leaves the stroke out; the bitmap adds 3 pixels on each side.
    EXPECT_EQ(b.width, l.width + 6);
    ASSERT_EQ(b.outline.size(), b.fill.size());
    EXPECT_GT(Ink(b.outline), Ink(b.fill) / 2);
    // The stroke reaches past the fill on the left: centred, not shifted.
    auto firstInk = [&](const std::vector<uint8_t>& m) {
        // A mask without ink yields the full width.
        int best = b.width;
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x)
                if (m[static_cast<size_t>(y * b.width + x)] > 64) best = std::min(best, x);
        return best;
    };
    EXPECT_NEAR(firstInk(b.fill) - firstInk(b.outline), 3, 1);
}

TEST(Layout, EmptyAndControlOnlyTextLaysOutToNothing) {
    EXPECT_EQ(LayoutText("", Style("en")).width, 0);
    TextBitmap b = Rasterize(LayoutText("   ", Style("en")), Style("en"));
    EXPECT_EQ(Ink(b.fill), 0);
    EXPECT_EQ(LayoutText("\x01\x02", Style("en")).runs.size(), 0u);
}
