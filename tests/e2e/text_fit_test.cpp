// Every text of every screen fits its box in every language: the program starts in each
// language and its dump lists the texts that do not fit even shrunk to their floor.
#include "PlayHarness.h"
#include "ui/LocalizationManager.h"

namespace e2e {
namespace {

class TextFit : public Play {};

TEST_F(TextFit, NoTextOverflowsItsBoxInAnyLanguage) {
    for (const Langauge& lang : LocalizationManager::DefaultLanguageList()) {
        SCOPED_TRACE(lang.LangaugeCode);
        RunResult r =
            Tessaloom("pref currentLangCode text " + lang.LangaugeCode + "\nwait 3\ndump texts.json\nquit\n");
        ASSERT_EQ(r.exitCode, 0) << r.output;
        Json texts = Dump("texts")["texts"];
        ASSERT_TRUE(texts.is_object());
        EXPECT_GT(texts.value("checked", 0), 50);
        // The screens took the language's font.
        EXPECT_GT(texts["fonts"].value(lang.font, 0), 10);
        for (const Json& t : texts["overflowing"])
            ADD_FAILURE() << t.value("path", "") << ": \"" << t.value("text", "") << "\" at " << t["size"]
                          << " in a box of " << t["box"] << " (font " << t.value("font", "") << ")";
    }
}

}  // namespace
}  // namespace e2e
