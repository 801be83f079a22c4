/*
 * Loads the dark and light themes and keeps tagged texts, images and digit fonts in the colours
 * and art of the active one. UIThemeManager selects the theme and fires OnUIThemeChangedEvent;
 * enabled elements respond by reading the current theme through Active. Art is identified by its
 * authored path, from which each theme may map to a replacement. ThemeTags attaches the elements
 * to a built tree by recognising known colours and art, and Stale lists objects still wearing the
 * other theme. The hooks at the end expose this state and the switch to scripts.
 */
#include "ui/ThemeManager.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <set>

#include "foundations/PrefKeys.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/Singleton.h"
#include "platform/render/Sprite.h"
#include "platform/script/Dump.h"
#include "platform/script/ScriptRunner.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/InputManager.h"
#include "ui/NumberFont.h"
#include "ui/UiBuild.h"

using namespace tl;
using Json = nlohmann::json;

// ---- the theme asset ----

const UIThemeTag* UITheme::Find(const std::string& tag) const {
    // The first of several equal tags wins. The pointer leads into UIStyle, so it holds only while
    // that list is unchanged.
    for (const UIThemeTag& t : UIStyle)
        if (t.tagName == tag) return &t;
    return nullptr;
}

const std::string& UITheme::ArtFor(const std::string& authored) const {
    for (const auto& [from, to] : art)
        if (from == authored) return to;
    // Unmapped art returns the argument itself, so the reference lives no longer than the string
    // passed in.
    return authored;
}

UITheme UITheme::Parse(const std::string& name, const std::string& text) {
    UITheme theme;
    theme.name = name;
    // The false turns exceptions off: malformed text yields a discarded value, which fails the
    // object test below. The caller then gets a theme with its name and no entries, and elements
    // keep the colours they have.
    Json doc = Json::parse(text, nullptr, false);
    if (!doc.is_object()) {
        Debug::LogError("Theme '{0}': not a JSON object", name);
        return theme;
    }
    if (auto style = doc.find("UIStyle"); style != doc.end() && style->is_array()) {
        for (const Json& entry : *style) {
            if (!entry.is_object() || !entry.contains("tagName") || !entry["tagName"].is_string()) continue;
            UIThemeTag tag{entry["tagName"].get<std::string>(), Color::white()};
            // The value returned here is a temporary; binding it to a const reference keeps it
            // alive through the branches below. A missing key gives a null value, which ends in
            // the warning.
            const Json& c = entry.value("UIColor", Json());
            if (c.is_string()) {
                tag.UIColor = Color::FromHex(c.get<std::string>().c_str(), Color::white());
            } else if (c.is_array() && c.size() == 4 &&
                       std::all_of(c.begin(), c.end(), [](const Json& v) { return v.is_number(); })) {
                tag.UIColor = {c[0].get<float>(), c[1].get<float>(), c[2].get<float>(), c[3].get<float>()};
            } else {
                Debug::LogWarning("Theme '{0}': tag '{1}' has no colour", name, tag.tagName);
                continue;
            }
            theme.UIStyle.push_back(std::move(tag));
        }
    }
    if (auto art = doc.find("art"); art != doc.end() && art->is_object())
        for (const auto& [from, to] : art->items())
            if (to.is_string()) theme.art.emplace_back(from, to.get<std::string>());
    return theme;
}

const UITheme& UITheme::Load(const std::string& name) {
    // Map entries do not move when others are added, so the references returned here and the
    // manager's currentUITheme stay valid. A missing theme is cached as an empty one, so its error
    // is logged only on the first request.
    static std::map<std::string, UITheme> loaded;
    if (auto it = loaded.find(name); it != loaded.end()) return it->second;
    std::optional<std::string> text = Resources::LoadText("themes/" + name + ".json");
    if (!text) Debug::LogError("Theme '{0}' is missing", name);
    return loaded.emplace(name, text ? Parse(name, *text) : UITheme{name, {}, {}}).first->second;
}

// ---- the manager ----

namespace {
Ref<UIThemeManager>& ActiveRef() {
    static Ref<UIThemeManager> ref;
    return ref;
}
}  // namespace

UIThemeManager* UIThemeManager::Instance() {
    return Singleton<UIThemeManager>::Instance();
}

UIThemeManager* UIThemeManager::Active() {
    return ActiveRef().get();
}

void UIThemeManager::OnEnable() {
    ActiveRef() = this;
    initThemeStatus();
}

void UIThemeManager::OnDisable() {
    // The check matters when another manager has been enabled in the meantime: disabling the older
    // one must not clear the newer one's entry.
    if (ActiveRef().get() == this) ActiveRef() = nullptr;
}

void UIThemeManager::LoadTheme() {
    currentUITheme = &UITheme::Load(isDarkThemeEnabled ? kDarkTheme : kLightTheme);
}

void UIThemeManager::initThemeStatus() {
    // The stored number runs against its key's name: 0 means dark and 1 means light. With nothing
    // saved the default 0 gives the dark theme. ToggleThemeStatus writes the same encoding, so the
    // two must change together.
    isDarkThemeEnabled = PlayerPrefs::GetInt(PrefKeys::KEY_IS_DARK_THEME_ENABLED, 0) == 0;
    LoadTheme();
    // Only a light start is announced. On a dark start elements pick up the theme from their own
    // OnEnable updates.
    if (!isDarkThemeEnabled) OnUIThemeChangedEvent.Invoke(false);
}

void UIThemeManager::ToggleThemeStatus() {
    isDarkThemeEnabled = !isDarkThemeEnabled;
    // The theme must be loaded before the event fires, because listeners read currentUITheme while
    // handling it.
    LoadTheme();
    PlayerPrefs::SetInt(PrefKeys::KEY_IS_DARK_THEME_ENABLED, isDarkThemeEnabled ? 0 : 1);
    Debug::Log("Theme: {0}", currentUITheme->name);
    OnUIThemeChangedEvent.Invoke(isDarkThemeEnabled);
}

const std::vector<std::string>& UIThemeManager::ThemedArt() {
    // Built once, on first use. The set removes paths listed by both themes and sorts the rest,
    // and art mapped to itself does not count as themed.
    static const std::vector<std::string> art = [] {
        std::set<std::string> paths;
        for (const char* name : {kDarkTheme, kLightTheme})
            for (const auto& [from, to] : UITheme::Load(name).art)
                if (from != to) paths.insert(from);
        return std::vector<std::string>(paths.begin(), paths.end());
    }();
    return art;
}

std::string UIThemeManager::ArtFor(const std::string& authored) {
    UIThemeManager* m = Active();
    return m && m->currentUITheme ? m->currentUITheme->ArtFor(authored) : authored;
}

std::shared_ptr<Sprite> UIThemeManager::SpriteFor(const std::string& authored) {
    std::string path = ArtFor(authored);
    std::shared_ptr<Sprite> sprite = Sprite::Load(path);
    // A replacement without borders takes over those of the authored sprite, so a sliced image
    // still has its borders after the swap.
    if (sprite && path != authored && !sprite->border().any())
        if (auto original = Sprite::Load(authored)) sprite->SetBorder(original->border());
    return sprite;
}

namespace {

// The authored path a sprite name stands for (itself, or the art a theme draws for it); empty
// when no theme draws it otherwise.
std::string AuthoredArtOf(const std::string& name) {
    // A reverse lookup through both themes, so art is recognised whichever theme it was drawn for.
    // If the light theme maps "a" to "b", both "a" and "b" lead back to "a". This relies on a
    // sprite's name matching the path used in the theme.
    for (const std::string& authored : UIThemeManager::ThemedArt()) {
        if (authored == name) return authored;
        for (const char* theme : {UIThemeManager::kDarkTheme, UIThemeManager::kLightTheme})
            if (UITheme::Load(theme).ArtFor(authored) == name) return authored;
    }
    return {};
}

const UITheme* CurrentTheme() {
    UIThemeManager* m = UIThemeManager::Active();
    return m ? m->currentUITheme : nullptr;
}

}  // namespace

// ---- tagged elements ----

void UIThemeElement::OnEnable() {
    // The lambda holds a plain this, so OnDisable has to remove it; passing this as the owner is
    // what lets RemoveListenersOf find it.
    UIThemeManager::OnUIThemeChangedEvent.AddListener([this](bool) { UpdateTheme(); }, this);
    // At once, so a popup opening in the light theme never shows a frame of the dark one.
    UpdateTheme();
    // The second pass serves an element enabled before the manager, when the first found no theme,
    // and one whose tag was filled in only after AddComponent, as TagObject does.
    Invoke("UpdateTheme", 0.1f, [this] { UpdateTheme(); });
}

void UIThemeElement::OnDisable() {
    UIThemeManager::OnUIThemeChangedEvent.RemoveListenersOf(this);
    // The name must match the one given to Invoke, or the delayed update would still be pending
    // after disabling.
    CancelInvoke("UpdateTheme");
}

void UIFontColor::Awake() {
    if (!currentText) currentText = GetComponent<Text>();
}

void UIFontColor::UpdateTheme() {
    const UITheme* theme = CurrentTheme();
    if (!theme || !currentText) return;
    // A tag the theme does not define leaves the text's colour as it is.
    if (const UIThemeTag* tag = theme->Find(UIColorTag)) currentText->SetColor(tag->UIColor);
}

void UIImageColor::Awake() {
    if (!currentImage) currentImage = GetComponent<Image>();
}

void UIImageColor::UpdateTheme() {
    const UITheme* theme = CurrentTheme();
    if (!theme || !currentImage) return;
    if (const UIThemeTag* tag = theme->Find(UIColorTag)) currentImage->SetColor(tag->UIColor);
}

void UIImageSprite::Awake() {
    if (!currentImage) currentImage = GetComponent<Image>();
    // An authored path that is already set is kept; otherwise it is derived from the sprite shown
    // now, and stays empty for art no theme redraws, which turns UpdateTheme off.
    if (authoredArt.empty() && currentImage && currentImage->sprite())
        authoredArt = AuthoredArtOf(currentImage->sprite()->name());
}

void UIImageSprite::UpdateTheme() {
    if (!CurrentTheme() || !currentImage || authoredArt.empty()) return;
    const auto& now = currentImage->sprite();
    std::string name = now ? now->name() : std::string();
    // Only the tagged art follows the theme; another face the game shows stays as it is.
    if (name != shown_ && AuthoredArtOf(name) != authoredArt) return;
    std::string target = UIThemeManager::ArtFor(authoredArt);
    // Remembered so the next update knows this art as its own. With "a" drawn as "b" in the light
    // theme, the image goes from "a" to "b" and back on a toggle, while a face "c" set by the game
    // makes the update return early.
    shown_ = target;
    if (name != target) currentImage->SetSprite(UIThemeManager::SpriteFor(authoredArt));
}

void UINumberFontArt::Awake() {
    if (!font) font = GetComponent<NumberFont>();
    if (!font) return;
    // Both arrays are indexed by digit value, so each digit is themed on its own and one without
    // themed art keeps its sprite.
    for (size_t d = 0; d < authoredArt.size(); ++d)
        if (authoredArt[d].empty() && font->bitmaps[d])
            authoredArt[d] = AuthoredArtOf(font->bitmaps[d]->name());
}

void UINumberFontArt::UpdateTheme() {
    if (!CurrentTheme() || !font) return;
    bool changed = false;
    for (size_t d = 0; d < authoredArt.size(); ++d) {
        if (authoredArt[d].empty()) continue;
        std::string target = UIThemeManager::ArtFor(authoredArt[d]);
        // Digits already showing the right art are skipped, so a repeated update, such as the
        // delayed one, does not rebuild the row.
        if (font->bitmaps[d] && font->bitmaps[d]->name() == target) continue;
        font->bitmaps[d] = Sprite::Load(target);
        changed = true;
    }
    // One rebuild after the loop covers all replaced digits; it also renews the widths, since the
    // new art may have other proportions.
    if (changed) font->RebuildText();
}

void UIThemeCallback::UpdateTheme() {
    if (CurrentTheme() && onTheme) onTheme();
}

// ---- the switch ----

void ThemeButton::Start() {
    if (!btnTheme) btnTheme = GetComponent<Button>();
    if (!btnThemeImage) btnThemeImage = GetComponent<Image>();
    if (!btnTheme) return;
    Ref<ThemeButton> ref = this;
    // The click listener is added in Start and not in OnEnable, so hiding and showing the button
    // again does not add another.
    btnTheme->onClick.AddListener([ref] {
        if (ref) ref->OnClick_Theme();
    });
}

void ThemeButton::OnClick_Theme() {
    if (!InputManager::Instance()->canInput()) return;
    if (onClickSound) onClickSound();
    UIThemeManager::Instance()->ToggleThemeStatus();
}

void ThemeButton::OnEnable() {
    UIThemeManager::OnUIThemeChangedEvent.AddListener([this](bool dark) { ShowFace(dark); }, this);
    UIThemeManager* m = UIThemeManager::Active();
    // Without an active manager the button shows its dark face.
    ShowFace(m ? m->isDarkThemeEnabled : true);
}

void ThemeButton::OnDisable() {
    UIThemeManager::OnUIThemeChangedEvent.RemoveListenersOf(this);
}

void ThemeButton::ShowFace(bool isDarkThemeEnabled) {
    // OnEnable can call this before Start has filled the field, so the image is looked up here
    // too.
    if (!btnThemeImage) btnThemeImage = GetComponent<Image>();
    if (!btnThemeImage) return;
    const auto& face = isDarkThemeEnabled ? nightModeOnSprite : nightModeOffSprite;
    if (btnThemeImage->sprite() != face) btnThemeImage->SetSprite(face);
}

// ---- tagging ----

namespace ThemeTags {

namespace {

// Text colours of the look and the tag each stands for.
struct ColourRule {
    // Matched by exact equality, so an element is recognised only if it was built with this very
    // constant; a slightly different shade goes untagged.
    Color colour;
    const char* tag;
};
constexpr ColourRule kTextRules[] = {
    {UiBuild::kSoftWhite, "TextSoft"},
    {UiBuild::kGold, "TextGold"},
};
constexpr ColourRule kImageRules[] = {
    {UiBuild::kDim, "Dim"},
};

template <typename T>
bool Has(GameObject* go) {
    return go->GetComponent<T>() != nullptr;
}

// Whether the nearest picture under go (its parents' images) is art a theme redraws.
bool OnThemedArt(GameObject* go) {
    // The walk begins at the parent, so the object's own image is not considered. The first
    // ancestor image with a sprite decides, even if themed art lies further up.
    for (Transform* t = go->transform()->parent(); t; t = t->parent())
        if (Image* image = t->gameObject()->GetComponent<Image>(); image && image->sprite())
            return !AuthoredArtOf(image->sprite()->name()).empty();
    return false;
}

// Tags one object and then its children, inactive ones included, and returns how many elements
// were added. The Has checks make a second run over the same tree harmless: it adds only what is
// still untagged. One object can count more than once, for instance with both a text and an image.
int TagObject(GameObject* go) {
    int tagged = 0;
    if (Text* text = go->GetComponent<Text>(); text && !Has<UIFontColor>(go)) {
        const char* tag = nullptr;
        for (const ColourRule& r : kTextRules)
            if (text->color() == r.colour) {
                tag = r.tag;
                break;
            }
        // Plain white text drawn straight on art the theme lightens (a popup's title, the
        // loading screen's percentage); white on a coloured button stays white.
        if (!tag && text->color() == Color::white() && text->outlineWidth() == 0 && OnThemedArt(go))
            tag = "TextWhite";
        if (tag) {
            go->AddComponent<UIFontColor>()->UIColorTag = tag;
            ++tagged;
        }
    }
    if (Image* image = go->GetComponent<Image>()) {
        // An image with a sprite is matched by its art, one without by its colour, so a tinted
        // sprite gets no colour tag here.
        if (image->sprite() && !Has<UIImageSprite>(go)) {
            std::string authored = AuthoredArtOf(image->sprite()->name());
            if (!authored.empty()) {
                auto* s = go->AddComponent<UIImageSprite>();
                s->currentImage = image;
                s->authoredArt = authored;
                ++tagged;
            }
        } else if (!image->sprite() && !Has<UIImageColor>(go)) {
            for (const ColourRule& r : kImageRules)
                if (image->color() == r.colour) {
                    go->AddComponent<UIImageColor>()->UIColorTag = r.tag;
                    ++tagged;
                    break;
                }
        }
    }
    if (NumberFont* font = go->GetComponent<NumberFont>(); font && !Has<UINumberFontArt>(go)) {
        // Digit 0 stands in for the whole set; UINumberFontArt then looks at each digit
        // separately.
        if (font->bitmaps[0] && !AuthoredArtOf(font->bitmaps[0]->name()).empty()) {
            auto* art = go->AddComponent<UINumberFontArt>();
            art->font = font;
            ++tagged;
        }
    }
    for (const auto& child : go->children())
        tagged += TagObject(child.get());
    return tagged;
}

void Walk(GameObject* go, const std::function<void(GameObject*)>& fn) {
    // An inactive object ends the walk for its whole subtree, so Stale judges only what is
    // switched on.
    if (!go->activeSelf()) return;
    fn(go);
    for (const auto& child : go->children())
        Walk(child.get(), fn);
}

void WalkScenes(const std::function<void(GameObject*)>& fn) {
    for (Scene* scene : {SceneManager::ActiveScene(), SceneManager::PersistentScene()})
        if (scene)
            for (const auto& root : scene->roots())
                Walk(root.get(), fn);
}

std::string PathOf(GameObject* go) {
    std::string path = go->name;
    for (Transform* t = go->transform()->parent(); t; t = t->parent())
        path = t->gameObject()->name + "/" + path;
    return path;
}

}  // namespace

int TagTree(GameObject* root) {
    return root ? TagObject(root) : 0;
}

std::vector<std::string> Stale() {
    std::vector<std::string> stale;
    UIThemeManager* m = UIThemeManager::Active();
    if (!m || !m->currentUITheme) return stale;
    const UITheme& current = *m->currentUITheme;
    const UITheme& other =
        UITheme::Load(m->isDarkThemeEnabled ? UIThemeManager::kLightTheme : UIThemeManager::kDarkTheme);
    // Colours only the other theme uses: a tag whose colour differs between the two (but white,
    // which both themes give the captions on coloured buttons).
    std::vector<Color> foreign;
    for (const UIThemeTag& t : other.UIStyle)
        if (const UIThemeTag* mine = current.Find(t.tagName);
            (!mine || !(mine->UIColor == t.UIColor)) && !(t.UIColor == Color::white()))
            foreign.push_back(t.UIColor);
    // An exact comparison, used where no tag says which colour is expected.
    auto isForeign = [&](Color c) { return std::find(foreign.begin(), foreign.end(), c) != foreign.end(); };
    WalkScenes([&](GameObject* go) {
        if (Text* text = go->GetComponent<Text>(); text && text->enabled()) {
            const UIFontColor* tag = go->GetComponent<UIFontColor>();
            const UIThemeTag* want = tag ? current.Find(tag->UIColorTag) : nullptr;
            // A text whose tag the current theme defines must have exactly that colour. An
            // untagged text, or one with an unknown tag, is reported only if it wears a foreign
            // colour.
            if (want ? !(text->color() == want->UIColor) : isForeign(text->color()))
                stale.push_back(PathOf(go));
        }
        if (Image* image = go->GetComponent<Image>(); image && image->enabled()) {
            if (image->sprite()) {
                const std::string& name = image->sprite()->name();
                std::string authored = AuthoredArtOf(name);
                // Themed art must be the piece the current theme draws for it. If "a" becomes "b"
                // in the light theme, an image still showing "a" there is stale. An object can be
                // listed twice, once for its text and once for its image.
                if (!authored.empty() && current.ArtFor(authored) != name) stale.push_back(PathOf(go));
            } else if (isForeign(image->color())) {
                stale.push_back(PathOf(go));
            }
        }
    });
    return stale;
}

}  // namespace ThemeTags

// ---- test hooks ----

void RegisterThemeHooks() {
    tl::script::Dump::RegisterField("theme", []() -> Json {
        UIThemeManager* m = UIThemeManager::Active();
        // Without an active manager the field is null instead of an object.
        if (!m) return nullptr;
        int tagged = 0;
        // The true includes inactive elements, so tagged also covers closed popups, whereas stale
        // looks only at active objects.
        for (Scene* scene : {SceneManager::ActiveScene(), SceneManager::PersistentScene()})
            if (scene)
                for (const auto& root : scene->roots())
                    tagged += static_cast<int>(root->GetComponentsInChildren<UIThemeElement>(true).size());
        return {{"isDarkThemeEnabled", m->isDarkThemeEnabled},
                {"theme", m->currentUITheme ? m->currentUITheme->name : ""},
                {"tagged", tagged},
                {"stale", ThemeTags::Stale()}};
    });
    using tl::script::ScriptCall;
    tl::script::ScriptRunner::RegisterCommand(
        "theme", {"s",
                  [](const ScriptCall& c) {
                      UIThemeManager* m = UIThemeManager::Active();
                      if (!m) return tl::script::CommandResult::Fail("theme: the scene has no theme manager");
                      bool dark = c.Str(0) == "dark";
                      // Asking for the theme already in use does nothing: no save and no event.
                      // "light" needs no test of its own, as it leaves dark false and toggles only
                      // when the dark theme is on.
                      if (c.Str(0) == "toggle" || dark != m->isDarkThemeEnabled) m->ToggleThemeStatus();
                      return tl::script::CommandResult::Done();
                  },
                  [](const ScriptCall& c) -> std::string {
                      // The check answers with an empty string for an accepted word and with the
                      // message to show for any other.
                      const std::string& w = c.Str(0);
                      return w == "dark" || w == "light" || w == "toggle"
                                 ? ""
                                 : "theme: dark, light or toggle, not '" + w + "'";
                  }});
}
