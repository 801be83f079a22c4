// The dump's `layout` field: where the game screen's parts and the shown popups are on the
// window, so tests can check that every screen fits any window.
#include "scenes/game/LayoutHooks.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "flow/GameManager.h"
#include "platform/core/Camera.h"
#include "platform/core/Scene.h"
#include "platform/script/Dump.h"
#include "platform/script/ScriptRunner.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "puzzle/effects/ScoreControl.h"
#include "rewards/PopupLeaderboardFake.h"
#include "scenes/game/DragOnTop.h"
#include "scenes/game/GameBackdrop.h"
#include "scenes/game/GamePlayLayout.h"
#include "ui/MenuAnim.h"

using namespace tl;
using Json = nlohmann::json;

namespace {

// Window pixels, x right and y down.
struct Box {
    float x0, y0, x1, y1;
    Box Join(const Box& o) const {
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
    std::optional<Box> Cut(const Box& o) const {
        Box b{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
        if (b.x1 <= b.x0 || b.y1 <= b.y0) return std::nullopt;
        return b;
    }
};

Box PixelBox(const Transform* t) {
    Vector3 c[4];
    t->GetWorldCorners(c);
    Vector2 p = Camera::WorldToPixel(c[0].xy());
    Box b{p.x, p.y, p.x, p.y};
    for (const Vector3& w : c) {
        Vector2 q = Camera::WorldToPixel(w.xy());
        b = b.Join({q.x, q.y, q.x, q.y});
    }
    return b;
}

// In the layout units of the reference screen, as `buttons` and the script commands take them.
Json ToJson(const Box& b) {
    Vector2 a = script::PixelToLayout({b.x0, b.y0});
    Vector2 z = script::PixelToLayout({b.x1, b.y1});
    return {{"x", a.x}, {"y", a.y}, {"w", z.x - a.x}, {"h", z.y - a.y}};
}

Json RectOf(const Transform* t) {
    return t ? ToJson(PixelBox(t)) : Json();
}

// Everything drawn in the active subtree (the object itself too unless told), each graphic cut
// to the clipping rectangles above it.
void Shown(const GameObject* go, std::optional<Box> clip, bool self, std::optional<Box>& out) {
    if (!go->activeSelf()) return;
    Box own = PixelBox(go->transform());
    if (auto* mask = go->GetComponent<RectMask2D>(); mask && mask->enabled()) {
        if (!clip) {
            clip = own;
        } else if (auto cut = clip->Cut(own)) {
            clip = cut;
        } else {
            return;
        }
    }
    if (self)
        if (auto* g = go->GetComponent<Graphic>(); g && g->enabled() && g->color().a > 0) {
            std::optional<Box> b = clip ? clip->Cut(own) : std::optional<Box>(own);
            if (b) out = out ? out->Join(*b) : *b;
        }
    for (const auto& child : go->children())
        Shown(child.get(), clip, true, out);
}

Json ShownRect(const GameObject* go, bool self = true) {
    std::optional<Box> out;
    if (go) Shown(go, std::nullopt, self, out);
    return out ? ToJson(*out) : Json();
}

Json Layout() {
    Json out = Json::object();
    out["window"] = {{"w", Screen::width}, {"h", Screen::height}};

    GameManager* gm = FindObjectOfType<GameManager>(true);
    GameObject* game = gm ? gm->currentGamePlay.get() : nullptr;
    if (game) {
        Transform* root = game->transform();
        if (auto* layout = game->GetComponent<GamePlayLayout>()) {
            out["arrangement"] = layout->isWide() ? "wide" : "portrait";
            out["playScale"] = layout->playScale();
        }
        out["board"] = RectOf(root->Find("PlayArea/BoardFrame"));
        Json tray;
        if (Transform* t = root->Find("PlayArea/Tray")) {
            std::optional<Box> all;
            for (int i = 0; i < t->childCount(); ++i)
                if (Transform* c = t->GetChild(i); c->gameObject()->name == "SlotFrame") {
                    Box b = PixelBox(c);
                    all = all ? all->Join(b) : b;
                }
            if (all) tray = ToJson(*all);
        }
        out["tray"] = tray;
        // Each tray slot's frame and the shape resting in it.
        Json slots = Json::array();
        if (Transform* t = root->Find("PlayArea/Tray")) {
            std::vector<Transform*> frames;
            for (int i = 0; i < t->childCount(); ++i)
                if (t->GetChild(i)->gameObject()->name == "SlotFrame") frames.push_back(t->GetChild(i));
            for (size_t i = 0; i < frames.size(); ++i) {
                Transform* slot = t->Find("Slot" + std::to_string(i));
                Transform* shape = slot && slot->childCount() > 0 ? slot->GetChild(0) : nullptr;
                slots.push_back({{"frame", RectOf(frames[i])},
                                 {"shape", shape ? ShownRect(shape->gameObject()) : Json()}});
            }
        }
        out["slots"] = slots;
        Transform* holdSlot = root->Find("PlayArea/HoldArea/HoldSlot");
        Transform* held = holdSlot && holdSlot->childCount() > 0 ? holdSlot->GetChild(0) : nullptr;
        out["held"] = held ? ShownRect(held->gameObject()) : Json();
        out["hold"] = RectOf(root->Find("PlayArea/HoldArea/HoldFrame"));
        out["rotation"] = RectOf(root->Find("PlayArea/RotationButton"));
        out["counter"] = RectOf(root->Find("PlayArea/RotationCounter"));
        out["pause"] = RectOf(root->Find("PauseButton"));
        Transform* score = root->Find("Score");
        Transform* best = root->Find("Best");
        out["score"] = ShownRect(score ? score->gameObject() : nullptr, false);
        out["best"] = ShownRect(best ? best->gameObject() : nullptr, false);
        // The praise banner showing now, and every floating score on its way.
        Json banner;
        if (Transform* banners = root->Find("Effects/Banners"))
            for (int i = 0; i < banners->childCount(); ++i)
                if (GameObject* b = banners->GetChild(i)->gameObject(); b->activeSelf())
                    banner = ShownRect(b);
        out["banner"] = banner;
        Json scores = Json::array();
        for (ScoreControl* s : game->GetComponentsInChildren<ScoreControl>())
            if (Json r = ShownRect(s->gameObject(), false); !r.is_null()) scores.push_back(r);
        out["floatingScores"] = scores;
        // Shapes drawn above the whole game screen (the one in hand, or on its way back), and
        // whether a hint's hand shows now.
        auto* onTop = game->GetComponent<DragOnTop>();
        out["raised"] = onTop ? static_cast<int>(onTop->raisedCount()) : 0;
        bool hands = false;
        for (const char* path : {"PlayArea/TutorialOverlay/TutorialHands", "HoldHintHand"})
            if (Transform* t = root->Find(path); t && t->gameObject()->activeInHierarchy()) {
                auto* g = t->gameObject()->GetComponent<CanvasGroup>();
                if ((!g || g->alpha() > 0) && !ShownRect(t->gameObject()).is_null()) hands = true;
            }
        out["handShown"] = hands;
        // The tutorial's ring around the rotation button, while it shows.
        Transform* ring = root->Find("PlayArea/TutorialOverlay/RotationHighlight");
        out["tutorialRing"] = ring && ring->gameObject()->activeInHierarchy() ? RectOf(ring) : Json();
    }

    // What the game canvas shows under the popups: the game, the last game's still copy, or
    // nothing at all.
    std::string shows = "none";
    auto* group = game ? game->GetComponent<CanvasGroup>() : nullptr;
    if (game && BoardBuilt(game) && (!group || group->alpha() > 0)) {
        shows = "game";
    } else {
        for (GameBackdrop* b : FindObjectsOfType<GameBackdrop>())
            if (b->gameObject()->activeInHierarchy()) shows = "backdrop";
    }
    out["shows"] = shows;

    // Each shown popup's card with everything drawn on it (a crown over its edge too).
    Json popups = Json::object();
    for (MenuAnim* anim : FindObjectsOfType<MenuAnim>(true)) {
        if (!anim->IsShow() || !anim->gameObject()->activeInHierarchy()) continue;
        Transform* card = anim->transform()->Find("CardFit");
        popups[anim->gameObject()->name] = ShownRect(card ? card->gameObject() : nullptr);
    }
    // The crown part of the new-best celebration: everything but its full-screen dimmer.
    if (auto* fake = FindObjectOfType<PopupLeaderboardFake>(true))
        if (GameObject* panel = fake->panelBestScore.get(); panel && panel->activeInHierarchy())
            popups[panel->name] = ShownRect(panel, false);
    out["popups"] = popups;

    Json buttons = Json::array();
    for (Button* b : FindObjectsOfType<Button>()) {
        if (!b->IsInteractable()) continue;
        Json r = RectOf(b->transform());
        r["name"] = b->gameObject()->name;
        buttons.push_back(r);
    }
    out["buttons"] = buttons;
    return out;
}

}  // namespace

void RegisterLayoutHooks() {
    script::Dump::RegisterField("layout", [] { return Layout(); });
}
