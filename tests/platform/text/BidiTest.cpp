#include <gtest/gtest.h>

#include "platform/text/Bidi.h"
#include "platform/text/Unicode.h"

using namespace tl::text;

namespace {
// The line as the eye reads it, left to right: each run's text, RTL runs reversed.
std::u32string VisualString(const std::u32string& s, bool preferRtl) {
    BidiParagraph p = ResolveLevels(s, preferRtl);
    std::u32string out;
    for (const LevelRun& r : VisualRuns(p.levels, 0, static_cast<int>(s.size()))) {
        std::u32string piece = s.substr(static_cast<size_t>(r.start), static_cast<size_t>(r.end - r.start));
        if (r.rtl()) std::reverse(piece.begin(), piece.end());
        out += piece;
    }
    return out;
}
}  // namespace

TEST(Bidi, DigitsInsideArabicKeepTheirOrderAndSitBetweenTheWords) {
    // "score 120 points": logical  [word1] space 120 space [word2]
    std::u32string word1 = DecodeUtf8("\u0646\u0642\u0627\u0637");  // نقاط
    std::u32string word2 = DecodeUtf8("\u0644\u0643");              // لك
    std::u32string s = word1 + U" 120 " + word2;
    BidiParagraph p = ResolveLevels(s, false);
    EXPECT_TRUE(p.rtl);  // the first strong character is Arabic
    auto runs = VisualRuns(p.levels, 0, static_cast<int>(s.size()));
    ASSERT_EQ(runs.size(), 3u);
    // Right to left reading puts word1 at the right end and word2 at the left.
    EXPECT_EQ(runs[0].start, static_cast<int>(word1.size() + 4));  // " " + word2
    EXPECT_FALSE(runs[1].rtl());
    EXPECT_EQ(s.substr(static_cast<size_t>(runs[1].start), 3), U"120");
    EXPECT_EQ(runs[2].start, 0);
    std::u32string rev1(word1.rbegin(), word1.rend()), rev2(word2.rbegin(), word2.rend());
    EXPECT_EQ(VisualString(s, false), rev2 + U" 120 " + rev1);
}

TEST(Bidi, VisualOrderTable) {
    struct Case {
        const char* name;
        std::string text;
        bool preferRtl;
        std::string visual;
    };
    const Case cases[] = {
        {"latin only", "Hello 42", false, "Hello 42"},
        {"digits only follow the language", "12 34", true, "34 12"},
        {"hebrew word inside latin", "a \u05D0\u05D1 b", false, "a \u05D1\u05D0 b"},
        {"latin word inside arabic", "\u0627\u0628 OK \u062C", false, "\u062C OK \u0628\u0627"},
        // The space between a number and a Latin word takes the paragraph's direction.
        {"arabic with a number and latin", "\u0627 10 km", false, "km 10 \u0627"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeUtf8(VisualString(DecodeUtf8(c.text), c.preferRtl)), c.visual) << c.name;
    }
}

TEST(Bidi, RuleL2ReversesNestedLevels) {
    // Levels 1 2 2 1 0: the level-2 pair keeps its order inside the reversed level-1 span.
    EXPECT_EQ(VisualOrder({1, 2, 2, 1, 0}), (std::vector<int>{3, 1, 2, 0, 4}));
    EXPECT_EQ(VisualOrder({0, 0}), (std::vector<int>{0, 1}));
    EXPECT_EQ(VisualOrder({}), std::vector<int>{});
}

TEST(Unicode, Utf8RoundTripAndMalformedInput) {
    std::string s = "A\u00E9\u0416\u3042\U0001F600";
    EXPECT_EQ(EncodeUtf8(DecodeUtf8(s)), s);
    EXPECT_EQ(DecodeUtf8("\xE3\x81"), U"\uFFFD");  // truncated
    EXPECT_EQ(DecodeUtf8("a\xC0\xAF"
                         "b"),
              U"a\uFFFDb");  // overlong '/'
    EXPECT_EQ(DecodeUtf8("\xFF"
                         "x"),
              U"\uFFFDx");
}
