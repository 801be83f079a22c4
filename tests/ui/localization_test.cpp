// The interface language: every shipped table carries every tag; lookups, the fallback to
// English, the stored choice and the system language; texts that follow a change of language.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "../platform/ui/UiTestSupport.h"
#include "../support/FreshStore.h"
#include "foundations/PrefKeys.h"
#include "platform/core/Resources.h"
#include "platform/core/Time.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Text.h"
#include "ui/LocalizationManager.h"
#include "ui/LocalizedText.h"

using namespace tl;

namespace {

// Checks the language tables and the code that serves them at three levels. The first test loads
// the tables through LoadTable and compares each with the English one, tag by tag, using
// Placeholders to match the numbered marks. The fixture's tests point the resources root at a
// temporary folder of small tables, open a private store and pin the locale, then create managers
// and labels and watch what a change of language does to them. The last test only sets locale
// variables and reads back the resulting code.
std::set<std::string> Placeholders(const std::string& text) {
    std::set<std::string> out;
    static const std::regex mark(R"(\{\d+\})");
    // A set ignores order and repeats, so a translation may put {1} before {0} and still match;
    // "day {0} of {1}" yields {0} and {1}.
    for (auto it = std::sregex_iterator(text.begin(), text.end(), mark); it != std::sregex_iterator(); ++it)
        out.insert(it->str());
    return out;
}

TEST(StringTables, EveryTableHoldsEveryEnglishTagWithItsPlaceholdersAndNoOther) {
    auto english = LocalizationManager::LoadTable("en");
    // Stops a failed or near-empty load here, since with no English tags the loop for missing tags
    // would have nothing to check.
    ASSERT_GT(english.size(), 50u);
    std::map<std::string, std::string> en(english.begin(), english.end());
    for (const std::string& code : LocalizationManager::TableCodes()) {
        SCOPED_TRACE(code);
        auto entries = LocalizationManager::LoadTable(code);
        std::map<std::string, std::string> table;
        for (const auto& [tag, text] : entries) {
            // emplace refuses a tag already present, so a repeat fails here and the first text is
            // the one checked below.
            EXPECT_TRUE(table.emplace(tag, text).second) << "repeated " << tag;
            EXPECT_TRUE(en.count(tag)) << "not an English tag: " << tag;
        }
        // The loop above finds tags English lacks and this one finds tags the table lacks;
        // together they require equal tag sets.
        for (const auto& [tag, text] : en) {
            auto it = table.find(tag);
            if (it == table.end()) {
                ADD_FAILURE() << "missing " << tag;
                continue;
            }
            // A suffix may be nothing in a language that marks no such thing.
            if (!tag.ends_with("-suffix")) {
                EXPECT_FALSE(it->second.empty()) << tag;
            }
            EXPECT_EQ(Placeholders(it->second), Placeholders(text)) << tag;
        }
    }
}

// A resources folder of small tables, and a store of the test's own.
class LocalizationTest : public test::UiTest {
  protected:
    void SetUp() override {
        ASSERT_EQ(store.Open(), PrefStore::OpenStatus::Opened);
        // Saved before SetRoot replaces it, so that TearDown can put it back for later tests in
        // the process.
        previousRoot = Resources::Root();
        // The repeated txt-a, the nested txt-deep and the accented txt-mixed are deliberate: the
        // tests for lookup order, depth and case conversion depend on them.
        Write("strings-en.xml", R"(<Resources>
  <string name="txt-a" text="First"/>
  <string name="txt-a" text="Second"/>
  <group><deeper><string name="txt-deep" text="Nested"/></deeper></group>
  <string name="txt-day" text="day {0} of {1}"/>
  <string name="txt-mixed" text="Déjà vu, ça"/>
</Resources>)");
        // The Vietnamese and French tables hold txt-a alone, each with its own word, so the text
        // shown tells which table was read.
        Write("strings-vn.xml", R"(<Resources><string name="txt-a" text="Một"/></Resources>)");
        Write("strings-fr.xml", R"(<Resources><string name="txt-a" text="Un"/></Resources>)");
        Resources::SetRoot(resources.path);
        SetSystemLocale("en_US.UTF-8");
        LocalizationManager::OnLanguageChangedEvent.RemoveAllListeners();
    }
    void TearDown() override {
        Resources::SetRoot(previousRoot);
        // The event is static and outlives the test, while a listener may hold a reference to a
        // local of the test body, as the one writing to announced does.
        LocalizationManager::OnLanguageChangedEvent.RemoveAllListeners();
        Time::timeScale = 1;
    }
    // The temporary stream closes at the end of the statement, so the file is complete before
    // anything loads it.
    void Write(const char* name, const char* text) { std::ofstream(resources.path / name) << text; }
    static void SetSystemLocale(const char* lang) {
        // These variables take precedence over LANG, so a value from the machine would otherwise
        // decide the language.
        for (const char* var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
            unsetenv(var);
        setenv("LANG", lang, 1);
    }
    LocalizationManager* NewManager() {
        return GameObject::Create("LocalizationManager")->AddComponent<LocalizationManager>();
    }
    Text* NewText(const std::string& tag) {
        Text* text = GameObject::Create("Label")->AddComponent<Text>();
        auto* loc = text->gameObject()->AddComponent<LocalizedText>();
        loc->txtTag = tag;
        return text;
    }

    FreshStore store;
    TempDir resources;
    std::filesystem::path previousRoot;
};

TEST_F(LocalizationTest, LookupsTakeTheFirstOccurrenceAtAnyDepthAndMissTagsAsNoText) {
    LocalizationManager* m = NewManager();
    EXPECT_EQ(m->GetLocalizedTextForTag("txt-a"), "First");
    EXPECT_EQ(m->GetLocalizedTextForTag("txt-deep"), "Nested");
    EXPECT_EQ(m->GetLocalizedTextForTag("txt-missing"), std::nullopt);
    EXPECT_EQ(m->GetLocalizedTextForTag("TXT-A"), std::nullopt);  // tags are case-sensitive
}

TEST_F(LocalizationTest, TheSystemLanguageDecidesUntilAChoiceIsStoredAndIsNeverStoredItself) {
    SetSystemLocale("vi_VN.UTF-8");
    LocalizationManager* m = NewManager();
    EXPECT_EQ(m->getCurrentLanguageCode(), "vn");
    EXPECT_EQ(m->GetLocalizedTextForTag("txt-a"), "Một");
    EXPECT_FALSE(PlayerPrefs::HasKey(PrefKeys::KEY_CURRENT_LANG_CODE));

    // The system locale stays Vietnamese, so the second manager can get "fr" only from the store.
    m->SetLanguage("fr");
    EXPECT_EQ(PlayerPrefs::GetString(PrefKeys::KEY_CURRENT_LANG_CODE), "fr");
    // The next scene (or the next start) reads the choice, whatever the system says.
    LocalizationManager* next = NewManager();
    EXPECT_EQ(next->getCurrentLanguageCode(), "fr");
    EXPECT_EQ(next->GetLocalizedTextForTag("txt-a"), "Un");
}

TEST_F(LocalizationTest, ACodeWithoutATableBecomesCurrentWithEnglishTextsAndTheFirstFont) {
    LocalizationManager* m = NewManager();
    std::string announced;
    LocalizationManager::OnLanguageChangedEvent.AddListener([&](const std::string& c) { announced = c; });
    // No strings file exists for "xx", yet the code is still announced, made current and stored;
    // only the texts fall back to English.
    m->SetLanguage("xx");
    EXPECT_EQ(announced, "xx");
    EXPECT_EQ(m->getCurrentLanguageCode(), "xx");
    EXPECT_EQ(PlayerPrefs::GetString(PrefKeys::KEY_CURRENT_LANG_CODE), "xx");
    EXPECT_EQ(m->GetLocalizedTextForTag("txt-a"), "First");
    EXPECT_EQ(m->GetLocalizedFont(), m->LanguageList.front().font);
    // SetUp writes no Arabic table either, so the font and the reading direction must follow the
    // code and not a loaded table.
    m->SetLanguage("ar");
    EXPECT_EQ(m->GetLocalizedFont(), "ar");
    EXPECT_TRUE(m->IsRightToLeft());
}

TEST_F(LocalizationTest, TextsFollowAChangeAtOnceAndAHiddenOneCatchesUpWhenShownAtTimeScaleZero) {
    LocalizationManager* m = NewManager();
    Text* shown = NewText("txt-a");
    Text* hidden = NewText("txt-a");
    engine.Step();
    EXPECT_EQ(shown->text(), "First");
    hidden->gameObject()->SetActive(false);

    m->SetLanguage("fr");
    EXPECT_EQ(shown->text(), "Un");
    EXPECT_EQ(shown->font(), m->GetLocalizedFont());
    // An inactive label keeps its old text through the change and is brought up to date only after
    // it is shown again.
    EXPECT_EQ(hidden->text(), "First");

    Time::timeScale = 0;  // a full-screen advertisement holds game time
    hidden->gameObject()->SetActive(true);
    engine.Step();
    EXPECT_EQ(hidden->text(), "Un");
}

TEST_F(LocalizationTest, CaseTransformsAndValuesApplyToTheLookedUpText) {
    NewManager();
    struct Case {
        const char* tag;
        bool upper, lower;
        std::vector<std::string> values;
        const char* shown;
    } cases[] = {
        {"txt-mixed", true, false, {}, "DÉJÀ VU, ÇA"},       {"txt-mixed", false, true, {}, "déjà vu, ça"},
        {"txt-mixed", true, true, {}, "DÉJÀ VU, ÇA"},  // upper wins
        {"txt-day", false, false, {"3", "7"}, "day 3 of 7"}, {"txt-missing", false, false, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        Text* text = GameObject::Create("Label")->AddComponent<Text>();
        // A label left untouched would still read "before", so the missing tag's case proves that
        // the text is cleared.
        text->SetText("before");
        auto* loc = text->gameObject()->AddComponent<LocalizedText>();
        // The flags are set before SetTag because the result is read straight after it, with no
        // engine step between. Values fill the marks by position: "3" and "7" turn "day {0} of
        // {1}" into "day 3 of 7".
        loc->isUpper = c.upper;
        loc->isLower = c.lower;
        loc->SetTag(c.tag, c.values);
        EXPECT_EQ(text->text(), c.shown);
    }
}

TEST(SystemLanguage, LocaleNamesMapToTheGamesCodes) {
    struct Case {
        const char* language;  // LANGUAGE, when set, comes first
        const char* lang;
        const char* code;
    } cases[] = {
        {"", "fr_FR.UTF-8", "fr"},
        {"", "de_AT", "de"},
        {"", "id_ID.UTF-8", "id"},
        {"", "it_IT", "it"},
        {"", "ja_JP.UTF-8", "ja"},
        {"", "ko_KR", "ko"},
        {"", "pt_BR.UTF-8", "pt"},
        {"", "ru_RU.UTF-8", "ru"},
        {"", "es_MX", "es"},
        {"", "tr_TR", "tr"},
        {"", "ar_EG.UTF-8", "ar"},
        {"", "en_GB.UTF-8", "en"},
        {"", "vi_VN.UTF-8", "vn"},  // Vietnamese is "vn", not "vi"
        {"", "zh_TW.UTF-8", "zh"},  // Traditional Chinese
        {"", "zh_HK", "zh"},
        {"", "zh_CN.UTF-8", "en"},  // Simplified Chinese reads English
        {"", "zh_SG", "en"},
        {"", "nl_NL.UTF-8", "en"},  // no table: English
        {"", "C", "en"},
        {"", "", "en"},
        {"ja:en", "fr_FR.UTF-8", "ja"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.lang);
        // Cleared for each case, so that neither the machine's settings nor an earlier row can
        // override LANG.
        for (const char* var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
            unsetenv(var);
        // An empty entry leaves LANGUAGE unset. In the last row "ja:en" is a priority list, and
        // its first entry beats the French LANG.
        if (*c.language) setenv("LANGUAGE", c.language, 1);
        setenv("LANG", c.lang, 1);
        EXPECT_EQ(LocalizationManager::GetSystemLanguageCode(), c.code);
    }
    // The environment belongs to the whole process, so the last row's values would otherwise
    // remain after this test.
    unsetenv("LANGUAGE");
    unsetenv("LANG");
}

}  // namespace
