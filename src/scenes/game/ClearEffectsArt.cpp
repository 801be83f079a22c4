#include "scenes/game/ClearEffectsArt.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Resources.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/Display.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "puzzle/board/Block.h"
#include "puzzle/effects/BlockEffect.h"
#include "puzzle/effects/BreakLinesEffect.h"
#include "puzzle/effects/ScoreControl.h"
#include "puzzle/play/GamePlay.h"
#include "puzzle/play/ScoreManager.h"
#include "scenes/game/GameSceneArt.h"
#include "sound/GameSounds.h"
#include "ui/LocalizationManager.h"
#include "ui/LocalizedText.h"
#include "ui/UiBuild.h"

namespace {

// Above the board and tray (bursts), then banners and floating scores; popups stay above all.
constexpr int kBurstOrder = 1;
constexpr int kEffectsOrder = 2;
// A banner is 800 x 240, grows to 1.1 of that and may shake 100 up or down.
constexpr tl::Vector2 kBannerBand{880, 464};
const char* kScoreNormal = "TLM/ScorePopup/Normal";
const char* kScoreCombo = "TLM/ScorePopup/Combo";

// A banner is its art with its word in the banner's lettering, in the player's language; a
// language with a picture of its own for a banner ("LocalizedImages/CODE/banner-N") shows that.
struct Praise {
    const char* art;
    const char* image;  // the banner's localized-image tag
    const char* word;   // the word's text tag
};
constexpr Praise kPraise[BreakLinesEffect::kBanners] = {
    {"art/effects/banner-0.svg", "banner-0", "txt-praise-good"},
    {"art/effects/banner-1.svg", "banner-1", "txt-praise-nice"},
    {"art/effects/banner-2.svg", "banner-2", "txt-praise-great"},
    {"art/effects/banner-3.svg", "banner-3", "txt-praise-superb"},
    {"art/effects/banner-4.svg", "banner-4", "txt-praise-amazing"},
};

tl::GameObject* Layer(const char* name, tl::Transform* parent, int order) {
    tl::GameObject* go = tl::GameObject::Create(name, parent);
    go->transform()->SetAnchors({0, 0}, {1, 1});
    go->transform()->SetSizeDelta({0, 0});
    auto* canvas = go->AddComponent<tl::Canvas>();
    canvas->SetOverrideSorting(true);
    canvas->SetSortingOrder(order);
    return go;
}

// Sizes and speeds in the cell's own units (a cell is 56 across).
tl::ParticleSystem* Emitter(tl::GameObject* go, const char* material) {
    auto* ps = go->AddComponent<tl::ParticleSystem>();
    if (material) ps->SetMaterial(tl::Sprite::Load(material));
    ps->trails = false;
    ps->gravity = 0;
    ps->maxParticles = 32;
    return ps;
}

tl::GameObject* BuildScorePopup(tl::Transform* parent, bool combo) {
    tl::GameObject* go = tl::GameObject::Create(combo ? "ScorePopupCombo" : "ScorePopup", parent);
    go->transform()->SetSizeDelta({0, 0});
    auto* control = go->AddComponent<ScoreControl>();
    control->templatePath = combo ? kScoreCombo : kScoreNormal;
    control->scaleTaget = combo ? tl::Vector3{1.25f, 1.25f, 1} : tl::Vector3{1, 1, 1};
    // A clear's score comes with its banner; a plain drop's only meets one still showing.
    control->avoidAlways = combo;
    control->txtAnimatedText =
        MakeNumberFont("Points", go->transform(), {0, 0}, combo ? 110 : 84,
                       combo ? DigitStyle::Gold : DigitStyle::White, NumberFont::Alignment::Center);
    return go;
}

// One cell's burst stands for them all: every board cell is the same size.
tl::Ref<tl::GameObject>& SomeBurst() {
    static tl::Ref<tl::GameObject> burst;
    return burst;
}

void RegisterScorePopups() {
    if (tl::Resources::HasTemplate(kScoreNormal)) return;
    tl::Resources::RegisterTemplate(kScoreNormal, [](tl::Transform* p) { return BuildScorePopup(p, false); });
    tl::Resources::RegisterTemplate(kScoreCombo, [](tl::Transform* p) { return BuildScorePopup(p, true); });
}

}  // namespace

void AddCellBurst(tl::GameObject* cell, Block* block) {
    tl::GameObject* burst = tl::GameObject::Create("Burst", cell->transform());
    burst->transform()->SetSizeDelta({0, 0});
    auto* layer = burst->AddComponent<tl::Canvas>();
    layer->SetOverrideSorting(true);
    layer->SetSortingOrder(kBurstOrder);

    // Fragments of the piece itself (its block sprite is swapped in at every clear),
    // thrown up and out, falling and shrinking, with short trails in the clear colour.
    tl::ParticleSystem* bits = Emitter(burst, nullptr);
    bits->burstCount = 6;
    bits->radius = 14;
    bits->direction = 90;
    bits->spreadDegrees = 200;
    bits->startSpeed = {110, 260};
    bits->startSize = {14, 22};
    bits->startLifetime = {0.45f, 0.7f};
    bits->angularVelocity = {-360, 360};
    bits->gravity = 70;
    bits->endSizeMultiplier = 0.35f;
    bits->fadeOut = true;
    bits->trails = true;
    bits->trailTime = 0.06f;
    bits->trailSegments = 3;

    auto child = [&](const char* name) {
        tl::GameObject* go = tl::GameObject::Create(name, burst->transform());
        go->transform()->SetSizeDelta({0, 0});
        return go;
    };
    tl::ParticleSystem* ring = Emitter(child("Ring"), "art/effects/particle-ring.svg");
    ring->burstCount = 1;
    ring->startSpeed = 0;
    ring->startSize = 44;
    ring->startRotation = 0;
    ring->angularVelocity = 0;
    ring->startLifetime = 0.4f;
    ring->endSizeMultiplier = 2.6f;

    tl::ParticleSystem* rays = Emitter(child("Rays"), "art/effects/particle-rays.svg");
    rays->burstCount = 1;
    rays->startSpeed = 0;
    rays->startSize = 70;
    rays->angularVelocity = {60, 120};
    rays->startLifetime = 0.3f;
    rays->endSizeMultiplier = 1.5f;

    tl::ParticleSystem* sparkles = Emitter(child("Sparkles"), "art/effects/particle-star.svg");
    sparkles->burstCount = 5;
    sparkles->radius = 20;
    sparkles->startSpeed = {40, 140};
    sparkles->startSize = {10, 18};
    sparkles->startLifetime = {0.5f, 0.8f};
    sparkles->gravity = -4;  // they drift up
    sparkles->endSizeMultiplier = 0.2f;

    auto* effect = burst->AddComponent<BlockEffect>();
    effect->particleRing = ring;
    effect->particleRay = rays;
    effect->particleSparkles = sparkles;
    burst->SetActive(false);
    // The bursts are hidden until a clear: their art is made ahead, at the size a cell has on
    // this screen, so a clear's first frame does not rasterise it.
    if (!SomeBurst()) {
        SomeBurst() = burst;
        if (tl::Display* display = tl::Display::Current()) display->Warm({{burst, {1, 1}}});
    }

    tl::Ref<BlockEffect> ref(effect);
    block->onCleared = [ref](Block* b) {
        if (ref && b) ref->Play(b->currentBlockImage, b->blockEffect_Color);
    };
}

ClearEffectsParts BuildClearEffects(tl::Transform* root, tl::Transform* board, GamePlay* play,
                                    ScoreManager* score) {
    RegisterScorePopups();
    tl::GameObject* layer = Layer("Effects", root, kEffectsOrder);
    tl::GameObject* dimGo = tl::GameObject::Create("Dim", layer->transform());
    dimGo->transform()->SetAnchors({0, 0}, {1, 1});
    dimGo->transform()->SetSizeDelta({0, 0});
    auto* dim = dimGo->AddComponent<tl::Image>();
    dim->SetColor(tl::Color(0.02f, 0.01f, 0.08f, 0));
    dim->SetRaycastTarget(false);

    auto* effect = layer->AddComponent<BreakLinesEffect>();
    effect->img_effect_background = dim;
    effect->showScale = {1.1f, 1.1f};
    // Centred on the board by the game-play layout; its rectangle is the band the banners take
    // when grown (floating scores keep out of it).
    tl::GameObject* holder = tl::GameObject::Create("Banners", layer->transform());
    holder->transform()->SetSizeDelta(kBannerBand);
    for (int i = 0; i < BreakLinesEffect::kBanners; ++i) {
        tl::GameObject* banner = tl::GameObject::Create("Banner" + std::to_string(i), holder->transform());
        banner->transform()->SetSizeDelta({800, 240});
        auto* group = banner->AddComponent<tl::CanvasGroup>();
        group->SetBlocksRaycasts(false);
        tl::GameObject* art = tl::GameObject::Create("Art", banner->transform());
        art->transform()->SetSizeDelta({800, 240});
        auto* img = art->AddComponent<tl::Image>();
        img->SetSprite(std::string(kPraise[i].art));
        img->SetRaycastTarget(false);
        art->AddComponent<LocalizedImage>()->txtTag = kPraise[i].image;
        tl::GameObject* wordGo = tl::GameObject::Create("Word", art->transform());
        wordGo->transform()->SetAnchoredPosition({0, 10});
        wordGo->transform()->SetSizeDelta({560, 150});
        auto* word = wordGo->AddComponent<tl::Text>();
        word->SetRaycastTarget(false);
        word->SetFont(UiBuild::kInterfaceFont);
        word->SetFontStyle(tl::FontStyle::Bold);
        word->SetFontSize(i == 4 ? 96 : 104);
        // One line: a long word shrinks to the banner.
        word->SetWrap(false);
        word->SetResizeTextMaxSize(i == 4 ? 96 : 104);
        word->SetResizeTextMinSize(48);
        word->SetResizeTextForBestFit(true);
        word->SetAlignment(tl::TextAnchor::MiddleCenter);
        word->SetColor(tl::Color::white());
        word->SetOutlineColor(tl::Color(0.12f, 0.06f, 0.3f, 0.9f));
        word->SetOutlineWidth(5);
        Localize(word, kPraise[i].word);
        banner->SetActive(false);
        effect->img_BreakLines[i] = group;
        effect->clip_BreakLines[i] = GameSounds::Praise(i + 1);
    }
    if (play) play->breakLinesEffect = effect;
    // A banner grows in from nothing to its shown scale: its art and word are made ahead at
    // that scale (drawn scaled down while it grows), so its first frames rasterise nothing.
    if (tl::Display* display = tl::Display::Current()) {
        std::vector<tl::Display::WarmRoot> grown;
        for (const auto& banner : effect->img_BreakLines)
            grown.push_back({banner->gameObject(), effect->showScale});
        display->Warm(grown);
        // A new language gives the banners new words: made ahead again.
        auto id = std::make_shared<int>(0);
        *id = LocalizationManager::OnLanguageChangedEvent.AddListener([grown, id](const std::string&) {
            if (grown.empty() || !grown.front().root.get()) {
                LocalizationManager::OnLanguageChangedEvent.RemoveListener(*id);  // the scene is gone
                return;
            }
            if (tl::Display* now = tl::Display::Current()) now->Warm(grown);
        });
    }

    tl::GameObject* popups = tl::GameObject::Create("ScorePopups", layer->transform());
    popups->transform()->SetAnchors({0, 0}, {1, 1});
    popups->transform()->SetSizeDelta({0, 0});
    tl::GameObject* normal = BuildScorePopup(popups->transform(), false);
    tl::GameObject* combo = BuildScorePopup(popups->transform(), true);
    normal->SetActive(false);
    combo->SetActive(false);
    for (tl::GameObject* go : {normal, combo}) {
        auto* control = go->GetComponent<ScoreControl>();
        control->bounds = board;
        control->avoid = holder->transform();
    }
    if (score) {
        score->scoreControl_normal = normal->GetComponent<ScoreControl>();
        score->scoreControl_combo = combo->GetComponent<ScoreControl>();
    }
    return {holder->transform()};
}
