// The interface language through the real program: the system language decides a first start
// (and is not stored), a language chosen in the popup opened from the pause card changes the
// screens at once and is the language of every later start; --lang decides one run only.
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "PlayHarness.h"

namespace e2e {
namespace {

const std::string kSetup = std::string(kGiftSeen) + "pref IsShowHelpNew int 1\n";

class Language : public Play {
  protected:
    // The device's language for the runs of this test.
    void SetUp() override {
        Play::SetUp();
        for (const char* var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* v = std::getenv(var);
            saved.emplace_back(var, v ? std::optional<std::string>(v) : std::nullopt);
            unsetenv(var);
        }
    }
    void TearDown() override {
        for (auto& [var, value] : saved)
            if (value)
                setenv(var, value->c_str(), 1);
            else
                unsetenv(var);
    }
    static const Json& Lang(const Json& d) { return d["language"]; }
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
};

TEST_F(Language, TheSystemLanguageDecidesUntilTheChoiceInThePopupWhichOutlastsARestart) {
    setenv("LANG", "vi_VN.UTF-8", 1);
    RunResult r = Tessaloom(kSetup +
                            "wait 4.5\n"
                            "dump first.json\n"
                            "tap PauseButton\nwait 0.6\n"
                            "tap PauseLanguage\nwait 0.6\n"
                            "dump open.json\n"
                            "tap Language-ja\nwait 0.2\n"
                            "dump chosen.json\n"
                            "dump texts.json\n"
                            "quit\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Json first = Dump("first");
    EXPECT_EQ(Lang(first).value("code", ""), "vn");
    EXPECT_TRUE(Lang(first)["stored"].is_null()) << "the system's language is never stored";

    Json open = Dump("open");
    EXPECT_TRUE(open["popups"].value("PopupLanguage", false));
    ASSERT_EQ(Lang(open)["buttons"].size(), 14u);
    for (const Json& b : Lang(open)["buttons"])
        EXPECT_EQ(b.value("selected", false), b.value("code", "") == "vn") << b;

    Json chosen = Dump("chosen");
    EXPECT_EQ(Lang(chosen).value("code", ""), "ja");
    EXPECT_EQ(Lang(chosen).value("stored", ""), "ja");
    EXPECT_EQ(Lang(chosen).value("font", ""), "ja");
    EXPECT_TRUE(chosen["popups"].value("PopupLanguage", false)) << "the popup stays open";
    for (const Json& b : Lang(chosen)["buttons"])
        EXPECT_EQ(b.value("selected", false), b.value("code", "") == "ja") << b;
    // The screens built before the choice took the new language's font at once.
    EXPECT_GT(Dump("texts")["texts"]["fonts"].value("ja", 0), 10);

    // The next start: the stored choice, whatever the system says.
    r = Tessaloom("wait 1\ndump again.json\nquit\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(Lang(Dump("again")).value("code", ""), "ja");
}

TEST_F(Language, TheCommandLineLanguageLastsOneRunAndIsNotStored) {
    setenv("LANG", "zh_CN.UTF-8", 1);  // Simplified Chinese has no table: English
    extraArgs = "--lang ar";
    RunResult r = Tessaloom(kSetup + "wait 1\ndump run.json\nquit\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Json run = Dump("run");
    EXPECT_EQ(Lang(run).value("code", ""), "ar");
    EXPECT_TRUE(Lang(run).value("rtl", false));
    EXPECT_TRUE(Lang(run)["stored"].is_null());

    extraArgs.clear();
    r = Tessaloom("wait 1\ndump next.json\nquit\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(Lang(Dump("next")).value("code", ""), "en");
}

}  // namespace
}  // namespace e2e
