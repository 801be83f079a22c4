// Line breaks and scripts: the Unicode data the layout stands on.
#include <gtest/gtest.h>

#include "platform/text/FontLibrary.h"
#include "platform/text/TextLayout.h"
#include "platform/text/Unicode.h"

using namespace tl;
using namespace tl::text;

namespace {
// The text with a '|' wherever a line may end before its last character.
std::string Marked(const std::string& utf8, const char* lang) {
    std::u32string s = DecodeUtf8(utf8);
    std::vector<bool> breaks = LineBreaks(s, lang);
    std::u32string out;
    for (size_t i = 0; i < s.size(); ++i) {
        out.push_back(s[i]);
        if (breaks[i] && i + 1 < s.size()) out.push_back(U'|');
    }
    return EncodeUtf8(out);
}
}  // namespace

TEST(LineBreaks, Table) {
    struct Case {
        const char* name;
        const char* lang;
        std::string text, marked;
    };
    const Case cases[] = {
        {"words break after their space", "en", "Hello big world", "Hello |big |world"},
        {"after a hyphen", "en", "well-known", "well-|known"},
        {"url-ish", "en", "tessaloom.example/scores", "tessaloom.example/|scores"},
        {"a number stays whole", "en", "12,345 points", "12,345 |points"},
        {"a price stays whole", "en", "$1,299.50!", "$1,299.50!"},
        {"non-breaking space", "fr", "Score\u00A0: 10", "Score\u00A0: |10"},
        {"kanji and kana between characters", "ja", "日本語の文章です。", "日|本|語|の|文|章|で|す。"},
        {"never before small kana", "ja", "ちょっと", "ちょっ|と"},
        {"never before the prolonged mark", "ja", "コーヒー", "コー|ヒー"},
        {"never before closing, after opening", "ja", "「はい」と", "「は|い」|と"},
        {"a number inside japanese", "ja", "12,345点です", "12,345|点|で|す"},
        {"chinese", "zh", "你好，世界。", "你|好，|世|界。"},
        {"korean between syllables", "ko", "한국어 문장", "한|국|어 |문|장"},
        {"arabic at spaces", "ar", "مرحبا بالعالم 2024", "مرحبا |بالعالم |2024"},
        {"cyrillic", "ru", "Новая игра", "Новая |игра"},
        {"vietnamese", "vn", "Chơi lại", "Chơi |lại"},
        // Thai words have no spaces; without a dictionary they are never split.
        {"thai", "th", "สวัสดีครับ", "สวัสดีครับ"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Marked(c.text, c.lang), c.marked) << c.name;
    EXPECT_TRUE(LineBreaks(U"", "en").empty());
    EXPECT_EQ(LineBreaks(U"a", "").size(), 1u);
}

TEST(Scripts, Table) {
    struct Case {
        char32_t c;
        Script script;
    };
    const Case cases[] = {
        {U'A', Script::Latin},           {U'\u1EA1', Script::Latin},  // Vietnamese ạ
        {U'\u0416', Script::Cyrillic},   {U'\u0628', Script::Arabic},
        {U'\u0661', Script::Arabic},     {U'\u05D0', Script::Hebrew},
        {U'\u4E2D', Script::Han},        {U'\u3005', Script::Han},
        {U'\u3042', Script::Hiragana},   {U'\u30A2', Script::Katakana},
        {U'\uD55C', Script::Hangul},     {U'\u0E01', Script::Thai},
        {U'1', Script::Common},          {U'\u3001', Script::Common},
        {U'\u30FC', Script::Common},     {U' ', Script::Common},
        {U'\U0001F600', Script::Common}, {U'\u0301', Script::Inherited},
        {U'\u064B', Script::Inherited},  {U'\u10D0', Script::Other},  // Georgian
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScriptOf(c.c), c.script) << std::hex << static_cast<uint32_t>(c.c);
}

TEST(Scripts, DigitsAndPunctuationTakeTheScriptOfTheirText) {
    struct Case {
        const char* font;
        std::string text;
        Script script;  // of every run
    };
    const Case cases[] = {
        {"ru", "Привет, 42!", Script::Cyrillic},
        {"ja", "日本、123です。", Script::Han},  // kana and kanji shape as one run
        {"ar", "لديك 120 نقطة", Script::Arabic},
        {"en", "12 (ok)", Script::Latin},
    };
    for (const Case& c : cases) {
        TextStyle style;
        style.font = c.font;
        TextLayout l = LayoutText(c.text, style);
        ASSERT_FALSE(l.runs.empty()) << c.text;
        for (const PlacedRun& r : l.runs)
            EXPECT_EQ(r.script, c.script) << c.text << " run '" << r.utf8 << "'";
    }
}

TEST(ShrinkToFit, ShrinksOnlyWhatDoesNotFitDownToTheFloor) {
    TextStyle style;
    style.font = "en";
    style.pixelSize = 40;
    style.wrapWidth = 1;
    // Fits: the authored size, never larger however big the box.
    FitResult roomy = ShrinkToFit("Play", style, 2000, 2000, 24);
    EXPECT_TRUE(roomy.fits);
    EXPECT_EQ(roomy.pixelSize, 40);

    // A sentence too long at 40 in 300 x 100: the largest size whose lines fit.
    const std::string sentence = "Watch a short video for three more turns";
    FitResult fit = ShrinkToFit(sentence, style, 300, 100, 24);
    EXPECT_TRUE(fit.fits);
    EXPECT_LT(fit.pixelSize, 40);
    EXPECT_GE(fit.pixelSize, 24);
    EXPECT_TRUE(FitsBox(fit.layout, 300, 100));
    style.pixelSize = fit.pixelSize + 1;
    style.wrapWidth = 300;
    EXPECT_FALSE(FitsBox(LayoutText(sentence, style), 300, 100));

    // A word too long for the box even at the floor: drawn at the floor, cut between
    // characters, and reported.
    style.pixelSize = 40;
    FitResult word = ShrinkToFit("Rotationsbeschleunigung", style, 120, 400, 24);
    EXPECT_FALSE(word.fits);
    EXPECT_EQ(word.pixelSize, 24);
    EXPECT_GT(word.layout.cutWords, 0);
    EXPECT_LE(word.layout.width, 120);

    // A number is never cut: it overflows whole.
    FitResult number = ShrinkToFit("12,345,678", style, 60, 400, 24);
    EXPECT_FALSE(number.fits);
    EXPECT_EQ(number.layout.lineCount, 1);
    EXPECT_EQ(number.layout.cutWords, 0);

    // Without wrapping only the width and one line's height count.
    style.wrapWidth = 0;
    FitResult line = ShrinkToFit("DOUBLE-SCORE BOOSTERS", style, 300, 40, 12);
    EXPECT_TRUE(line.fits);
    EXPECT_LE(line.layout.width, 300);
    EXPECT_EQ(line.layout.lineCount, 1);
}
