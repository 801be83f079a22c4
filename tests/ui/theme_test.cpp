// Themes: the stored, inverted switch, what a switch recolours and what it leaves alone, and the
// shipped theme assets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "../support/FreshStore.h"
#include "foundations/PrefKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/render/Sprite.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/ThemeManager.h"
#include "ui/UiBuild.h"

using namespace tl;

namespace {

// Serves both as the sprite to load and as the key that ArtFor maps to the light theme's art. The
// tests also compare it with the sprite's name.
constexpr const char* kBackground = "art/ui/background.svg";

// Combines a fresh preference store, a scene and a record of the theme events. Tests build and tag
// their elements, create the manager, then Step once so that it starts up before they check
// anything.
class ThemeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a store
        // that did not open.
        ASSERT_EQ(store.Open(), PrefStore::OpenStatus::Opened);
        SceneManager::Register("theme-test", [] {});
        SceneManager::LoadScene("theme-test");
        // The event is static and outlives the fixture. Passing this as the owner lets TearDown
        // remove the listener, which would otherwise write to a destroyed events vector.
        UIThemeManager::OnUIThemeChangedEvent.AddListener([this](bool dark) { events.push_back(dark); },
                                                          this);
    }
    void TearDown() override { UIThemeManager::OnUIThemeChangedEvent.RemoveListenersOf(this); }

    UIThemeManager* Manager() { return GameObject::Create("Themes")->AddComponent<UIThemeManager>(); }
    Text* SoftText() {
        GameObject* go = GameObject::Create("Caption");
        Text* t = go->AddComponent<Text>();
        // This is the dark theme's TextSoft colour, so a text built this way already looks right
        // in the dark theme and can be tagged by its colour.
        t->SetColor(UiBuild::kSoftWhite);
        return t;
    }
    Image* Backdrop() {
        GameObject* go = GameObject::Create("Backdrop");
        Image* img = go->AddComponent<Image>();
        img->SetSprite(std::string(kBackground));
        return img;
    }
    // A missing tag gives the clear colour, so a comparison with a visible text fails instead of
    // reading through null.
    static Color Tag(const char* theme, const char* tag) {
        const UIThemeTag* t = UITheme::Load(theme).Find(tag);
        return t ? t->UIColor : Color::clear();
    }

    FreshStore store;
    Engine engine{1.0 / 60.0};
    std::vector<bool> events;
};

TEST_F(ThemeTest, FreshStoreIsDarkAndEachToggleStoresTheInvertedFlagAndRecoloursTaggedElements) {
    Text* text = SoftText();
    Image* art = Backdrop();
    // TagTree returns how many elements it tagged, here one for the text and one for the image.
    EXPECT_EQ(ThemeTags::TagTree(text->gameObject()) + ThemeTags::TagTree(art->gameObject()), 2);
    UIThemeManager* m = Manager();
    engine.Step();
    EXPECT_TRUE(m->isDarkThemeEnabled);
    EXPECT_EQ(m->currentUITheme->name, UIThemeManager::kDarkTheme);
    EXPECT_TRUE(events.empty()) << "nothing is raised at a dark start";
    EXPECT_FALSE(PlayerPrefs::HasKey(PrefKeys::KEY_IS_DARK_THEME_ENABLED));

    // No Step follows either toggle, so storing, raising the event and recolouring must all be
    // done before the call returns.
    m->ToggleThemeStatus();
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::KEY_IS_DARK_THEME_ENABLED), 1) << "1: the dark theme is off";
    EXPECT_EQ(events, std::vector<bool>{false});
    EXPECT_EQ(text->color(), Tag(UIThemeManager::kLightTheme, "TextSoft"));
    EXPECT_EQ(art->sprite()->name(), UITheme::Load(UIThemeManager::kLightTheme).ArtFor(kBackground));
    EXPECT_NE(art->sprite()->name(), kBackground);
    EXPECT_TRUE(ThemeTags::Stale().empty());

    m->ToggleThemeStatus();
    // The fallback of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::KEY_IS_DARK_THEME_ENABLED, -1), 0);
    EXPECT_EQ(events, (std::vector<bool>{false, true}));
    EXPECT_EQ(text->color(), UiBuild::kSoftWhite);
    EXPECT_EQ(art->sprite()->name(), kBackground);
}

TEST_F(ThemeTest, TheStoredValueDecidesAtStartOnlyZeroIsDark) {
    struct Case {
        std::optional<int> stored;
        bool dark;
    };
    // Without a key the start is dark, like a stored 0. Any other number means light, which 7
    // checks beside the usual 1.
    const Case cases[] = {{std::nullopt, true}, {0, true}, {1, false}, {7, false}};
    for (const Case& c : cases) {
        SceneManager::LoadScene("theme-test");
        events.clear();
        // The store is shared by all cases, so the case without a value has to delete the key.
        // This comes before Manager(), because the value is read as the manager starts.
        if (c.stored)
            PlayerPrefs::SetInt(PrefKeys::KEY_IS_DARK_THEME_ENABLED, *c.stored);
        else
            PlayerPrefs::DeleteKey(PrefKeys::KEY_IS_DARK_THEME_ENABLED);
        Text* text = SoftText();
        ThemeTags::TagTree(text->gameObject());
        UIThemeManager* m = Manager();
        engine.Step();
        EXPECT_EQ(m->isDarkThemeEnabled, c.dark) << c.stored.value_or(-1);
        EXPECT_EQ(m->currentUITheme->name, c.dark ? UIThemeManager::kDarkTheme : UIThemeManager::kLightTheme);
        // The light theme is announced at start, so what was built dark follows it.
        EXPECT_EQ(events, c.dark ? std::vector<bool>{} : std::vector<bool>{false});
        EXPECT_EQ(text->color(), Tag(m->currentUITheme->name.c_str(), "TextSoft"));
    }
}

TEST_F(ThemeTest, AnUnknownTagAndArtTheGameSwappedInAreLeftAlone) {
    Text* text = SoftText();
    // The tag is attached by hand instead of through TagTree, to get a name that neither theme
    // knows.
    auto* tagged = text->gameObject()->AddComponent<UIFontColor>();
    tagged->UIColorTag = "NoSuchTag";
    Image* art = Backdrop();
    // Tagged while it still shows the background; the sprite is replaced only afterwards, so at
    // the toggle it no longer matches the art it was tagged with.
    ThemeTags::TagTree(art->gameObject());
    UIThemeManager* m = Manager();
    engine.Step();
    art->SetSprite(std::string("art/ui/panel.svg"));  // another face, shown by the game
    m->ToggleThemeStatus();
    EXPECT_EQ(text->color(), UiBuild::kSoftWhite);
    EXPECT_EQ(art->sprite()->name(), "art/ui/panel.svg");
    // An element enabled later takes the theme at once, not a frame later.
    Image* late = Backdrop();
    late->gameObject()->SetActive(false);
    ThemeTags::TagTree(late->gameObject());
    late->gameObject()->SetActive(true);
    EXPECT_NE(late->sprite()->name(), kBackground);
}

// WCAG contrast of two opaque colours.
double Contrast(Color a, Color b) {
    // Relative luminance: each channel is turned from sRGB to linear light, then weighted by how
    // bright the eye sees it. White gives 1 and black 0; alpha plays no part.
    auto lum = [](Color c) {
        auto ch = [](float v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * ch(c.r) + 0.7152 * ch(c.g) + 0.0722 * ch(c.b);
    };
    // The lighter colour goes on top, so the order of the arguments does not matter. The result
    // runs from 1 for equal colours to 1.05 / 0.05 = 21 for black on white.
    double x = lum(a), y = lum(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

TEST_F(ThemeTest, ShippedThemesShareTheirTagsTheLightArtExistsAndItsTextsReadOnItsCards) {
    const UITheme& dark = UITheme::Load(UIThemeManager::kDarkTheme);
    const UITheme& light = UITheme::Load(UIThemeManager::kLightTheme);
    ASSERT_FALSE(dark.UIStyle.empty());
    // Equal counts plus a lookup of each dark tag mean that neither theme has a tag the other
    // lacks, provided no name is listed twice.
    ASSERT_EQ(dark.UIStyle.size(), light.UIStyle.size());
    for (const UIThemeTag& t : dark.UIStyle)
        EXPECT_NE(light.Find(t.tagName), nullptr) << t.tagName;
    // The dark theme is the look as authored.
    EXPECT_EQ(dark.Find("TextSoft")->UIColor, UiBuild::kSoftWhite);
    EXPECT_EQ(dark.Find("TextGold")->UIColor, UiBuild::kGold);
    EXPECT_EQ(dark.Find("Dim")->UIColor, UiBuild::kDim);
    ASSERT_FALSE(light.art.empty());
    // Each pair maps dark art to its light replacement. Both must load, and their sizes must agree
    // so that a switch does not change an image's proportions.
    for (const auto& [from, to] : light.art) {
        auto a = Sprite::Load(from), b = Sprite::Load(to);
        ASSERT_TRUE(a && b) << from << " -> " << to;
        EXPECT_EQ(a->size(), b->size()) << to << " keeps its art's size";
    }
    // On the light card (white at its top) the body text reads as body text, the gold as a heading.
    EXPECT_GE(Contrast(light.Find("TextSoft")->UIColor, Color::white()), 7.0);
    // White has luminance 1, so a ratio of 3 allows the gold a luminance of up to 1.05 / 3 - 0.05
    // = 0.30, while the 7 above holds body text to 0.10.
    EXPECT_GE(Contrast(light.Find("TextGold")->UIColor, Color::white()), 3.0);
}

}  // namespace
