/*
 * Builds a scene that shows the UI widgets, text scripts, particles and tweens together, and
 * registers it under the name "gallery". Build sets the sprite borders first, then lays out titled
 * cards from top to bottom and fills them through the Make helpers, which rest on Node, Sliced and
 * Label. Two small components add behaviour over time: GalleryPopup fades its card in and out, and
 * BurstAtStart fires the particles once. The Play button triggers both effects again, and the
 * popup's own button hides it; the listeners hold Refs and test them before use.
 */
#include "scenes/gallery/GalleryScene.h"

#include <memory>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/Sprite.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace tl {
namespace {

// Palette: deep blue-violet ground, lighter violet cards, one warm accent.
const Color kCard = Color::FromRGBA8(58, 46, 138);
const Color kCardTitle = Color::FromRGBA8(190, 180, 255);
const Color kAccent = Color::FromRGBA8(255, 196, 72);
const Color kGreen = Color::FromRGBA8(64, 200, 128);
const Color kViolet = Color::FromRGBA8(124, 92, 255);
const Color kText = Color::white();

// 9-slice borders of the gallery art, in the sprites' own pixels.
void Borders() {
    struct B {
        const char* path;
        float border;
    };
    // Build runs this before Sliced puts the same paths on images, since sliced drawing depends on
    // the borders. A sprite that does not load is skipped.
    for (B b : {B{"art/ui/panel.svg", 32}, B{"art/ui/button.svg", 40}, B{"art/ui/input_box.svg", 32},
                B{"art/ui/shadow.svg", 48}})
        if (auto s = Sprite::Load(b.path)) s->SetBorder({b.border, b.border, b.border, b.border});
}

GameObject* Node(const char* name, Transform* parent, Vector2 pos, Vector2 size) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetAnchoredPosition(pos);
    go->transform()->SetSizeDelta(size);
    return go;
}

// raycast says whether the image takes the pointer: true for the art of controls and for surfaces
// that must catch taps or drags, false for decoration, which would otherwise block what lies
// behind it.
Image* Sliced(GameObject* go, const char* sprite, Color color, bool raycast) {
    auto* img = go->AddComponent<Image>();
    img->SetSprite(std::string(sprite));
    img->SetType(Image::Type::Sliced);
    img->SetColor(color);
    img->SetRaycastTarget(raycast);
    return img;
}

Text* Label(const char* name, Transform* parent, Vector2 pos, Vector2 size, const std::string& text,
            const char* font, float fontSize, TextAnchor align = TextAnchor::MiddleCenter,
            Color color = kText) {
    Text* t = Node(name, parent, pos, size)->AddComponent<Text>();
    t->SetRaycastTarget(false);
    t->SetFont(font);
    t->SetFontSize(fontSize);
    t->SetAlignment(align);
    t->SetColor(color);
    t->SetText(text);
    return t;
}

// A rounded card with a soft shadow and a small title; returns the card.
Transform* Card(const char* name, Transform* parent, Vector2 pos, Vector2 size, const char* title) {
    // The shadow is 20 units larger than the card on each side and sits 10 lower, so it reaches 30
    // below the card but only 10 above it. It is a sibling of the card, which keeps it out of the
    // transform returned to the caller.
    Image* shadow = Sliced(Node("Shadow", parent, pos + Vector2{0, -10}, size + Vector2{40, 40}),
                           "art/ui/shadow.svg", Color::white(), false);
    (void)shadow;
    GameObject* card = Node(name, parent, pos, size);
    Sliced(card, "art/ui/panel.svg", kCard, false);
    // The title's centre lies 44 below the top edge: on a card 330 high that is 165 - 44 = 121
    // above the middle. The width leaves a margin of 40 on either side.
    Label("Title", card->transform(), {0, size.y / 2 - 44}, {size.x - 80, 60}, title, "en", 34,
          TextAnchor::MiddleLeft, kCardTitle)
        ->SetFontStyle(FontStyle::Bold);
    // Callers parent their widgets to this transform, so their positions count from the card's
    // centre and move along with it.
    return card->transform();
}

Button* MakeButton(const char* name, Transform* parent, Vector2 pos, Vector2 size, const char* caption,
                   Color color) {
    GameObject* go = Node(name, parent, pos, size);
    Image* art = Sliced(go, "art/ui/button.svg", color, true);
    auto* b = go->AddComponent<Button>();
    b->SetTargetGraphic(art);
    // The caption is 40 narrower and 20 lower than the button and raised by 4. Label turns its
    // raycasts off, so a tap on the letters reaches the button's art.
    Label("Caption", go->transform(), {0, 4}, size - Vector2{40, 20}, caption, "en", 44)
        ->SetFontStyle(FontStyle::Bold);
    return b;
}

Toggle* MakeToggle(Transform* parent, Vector2 pos, const char* caption, bool on) {
    GameObject* go = Node("Toggle", parent, pos, {420, 90});
    // The whole row takes the tap; the box and mark only draw.
    auto* hit = go->AddComponent<Image>();
    hit->SetColor(Color::clear());
    // The row is 420 wide, so it runs from -210 to 210. The box covers -201 to -129 and the label
    // -100 to 200, which leaves a gap of 29 between them.
    GameObject* box = Node("Box", go->transform(), {-165, 0}, {72, 72});
    auto* boxImg = box->AddComponent<Image>();
    boxImg->SetSprite(std::string("art/ui/toggle_box.svg"));
    boxImg->SetRaycastTarget(false);
    auto* mark = Node("Checkmark", box->transform(), {0, 0}, {72, 72})->AddComponent<Image>();
    mark->SetSprite(std::string("art/ui/checkmark.svg"));
    mark->SetRaycastTarget(false);
    Label("Label", go->transform(), {50, 0}, {300, 80}, caption, "en", 42, TextAnchor::MiddleLeft);
    auto* t = go->AddComponent<Toggle>();
    t->SetTargetGraphic(boxImg);
    t->SetGraphic(mark);
    // Sets the starting state without raising the change event, as nothing has been toggled by the
    // player.
    t->SetIsOnWithoutNotify(on);
    return t;
}

InputField* MakeInput(Transform* parent, Vector2 pos, Vector2 size, const char* placeholder, const char* text,
                      bool readOnly) {
    GameObject* go = Node(readOnly ? "ReadOnlyField" : "NameField", parent, pos, size);
    Image* frame = Sliced(go, "art/ui/input_box.svg", Color::white(), true);
    Text* hint = Label("Placeholder", go->transform(), {0, 0}, size - Vector2{60, 10}, placeholder, "en", 40,
                       TextAnchor::MiddleLeft, Color::FromRGBA8(150, 140, 210));
    // Created blank and with the same place and size as the hint. The field fills it through
    // SetText below, so later changes should go through the field as well.
    Text* value =
        Label("Text", go->transform(), {0, 0}, size - Vector2{60, 10}, "", "en", 40, TextAnchor::MiddleLeft);
    auto* f = go->AddComponent<InputField>();
    f->SetTargetGraphic(frame);
    f->SetTextComponent(value);
    f->SetPlaceholder(hint);
    f->SetCharacterLimit(16);
    f->SetText(text);
    f->SetReadOnly(readOnly);
    f->caretColor = kAccent;
    return f;
}

Dropdown* MakeDropdown(Transform* parent, Vector2 pos, Vector2 size) {
    GameObject* go = Node("ThemeDropdown", parent, pos, size);
    Image* art = Sliced(go, "art/ui/button.svg", kViolet, true);
    // Leaves room for the arrow: in a dropdown 420 wide the caption covers -180 to 120, and the
    // arrow, 48 wide and centred at 210 - 56 = 154, starts at 130.
    Text* caption = Label("Caption", go->transform(), {-30, 4}, size - Vector2{120, 20}, "", "en", 40,
                          TextAnchor::MiddleLeft);
    auto* arrow = Node("Arrow", go->transform(), {size.x / 2 - 56, 2}, {48, 48})->AddComponent<Image>();
    arrow->SetSprite(std::string("art/ui/dropdown_arrow.svg"));
    arrow->SetRaycastTarget(false);
    auto* d = go->AddComponent<Dropdown>();
    d->SetTargetGraphic(art);
    d->SetCaptionText(caption);
    d->listSprite = "art/ui/panel.svg";
    d->listColor = Color::FromRGBA8(44, 34, 110);
    d->selectedItemColor = Color::FromRGBA8(255, 255, 255, 36);
    d->SetOptions({"Dark theme", "Light theme", "Follow system"});
    return d;
}

void MakeScrollList(Transform* parent, Vector2 pos, Vector2 size) {
    GameObject* view = Node("ScrollList", parent, pos, size);
    Sliced(view, "art/ui/input_box.svg", Color::white(), true);  // also takes the drags between rows
    view->AddComponent<RectMask2D>();
    auto* scroll = view->AddComponent<ScrollRect>();

    GameObject* content = GameObject::Create("Content", view);
    Transform* ct = content->transform();
    // Anchored along the top edge of the view with its pivot at the top, so the content takes the
    // view's width and grows downwards as rows are added. With a centred pivot, extra height would
    // push the first rows up out of the view.
    ct->SetAnchors({0, 1}, {1, 1});
    ct->SetPivot({0.5f, 1});
    ct->SetSizeDelta({0, 0});
    auto* layout = content->AddComponent<VerticalLayoutGroup>();
    // Ten rows of 84, nine gaps of 10 and the padding of 16 above and below come to 840 + 90 + 32
    // = 962. That is more than the view's 310, so the list has something to scroll.
    layout->padding = {16, 16, 16, 16};
    layout->spacing = 10;
    content->AddComponent<ContentSizeFitter>();
    scroll->SetContent(ct);

    const char* names[] = {"Amber", "Basalt", "Cobalt", "Dune", "Ember",
                           "Fjord", "Garnet", "Harbor", "Iris", "Jade"};
    int i = 0;
    for (const char* n : names) {
        // The width of 0 is a placeholder, because the row is placed by the layout group; only the
        // height of 84 is chosen here.
        GameObject* row = Node("Row", ct, {0, 0}, {0, 84});
        Image* bg = row->AddComponent<Image>();
        // Tests i before the increment below: the first row sees 0 and gets the stronger tint, the
        // second sees 1 and gets the weaker one. The same counter then numbers the labels from 1,
        // as in "1.  Amber".
        bg->SetColor(i % 2 ? Color::FromRGBA8(255, 255, 255, 18) : Color::FromRGBA8(255, 255, 255, 34));
        auto* b = row->AddComponent<Button>();
        b->SetTargetGraphic(bg);
        std::string label = std::to_string(++i) + ".  " + n;
        Text* text =
            Label("Label", row->transform(), {0, 0}, {0, 0}, label, "en", 38, TextAnchor::MiddleLeft);
        text->transform()->Stretch();
        // Applied after Stretch, the negative width insets the label by 24 on each side of the
        // row.
        text->transform()->SetSizeDelta({-48, 0});
        std::string name = n;
        b->onClick.AddListener([name] { Debug::Log("Gallery: row {0}", name); });
    }
}

// The popup card: fades and grows in; its button fades it out again.
class GalleryPopup : public Component {
  public:
    Ref<CanvasGroup> group;
    // Puts the popup in its starting state at once, then runs a fade and a growth of 0.35 s side
    // by side after the delay. The group must have been assigned beforehand; without it the call
    // does nothing. It can be called again after Hide, because alpha, scale and raycasts are all
    // reset here.
    void Show(float delay) {
        CanvasGroup* g = group.get();
        if (!g) return;
        gameObject()->SetActive(true);
        g->SetAlpha(0);
        // Undoes what Hide leaves behind; without it a popup shown a second time would be visible
        // but deaf to taps.
        g->SetBlocksRaycasts(true);
        transform()->SetLocalScale({0.85f, 0.85f, 1});
        Ref<CanvasGroup> ref = g;
        // The tween can outlast the popup, so its functions hold a Ref instead of the raw pointer.
        // Once the group is gone the getter answers with the end value and the setter does
        // nothing.
        Tween::To([ref] { return ref ? ref->alpha() : 1.0f; },
                  [ref](float a) {
                      if (ref) ref->SetAlpha(a);
                  },
                  1.0f, 0.35f)
            .SetTarget(g)
            .SetDelay(delay);
        // OutBack carries the scale slightly past 1 before it settles, which gives the popup a
        // small bounce. The fade above is a separate tween, so the overshoot does not touch the
        // alpha.
        Tween::Scale(transform(), 1.0f, 0.35f).SetEase(Ease::OutBack).SetDelay(delay);
    }
    void Hide() {
        CanvasGroup* g = group.get();
        if (!g) return;
        // Raycasts go off before the fade begins, so the popup takes no second tap while it
        // disappears and does not cover what lies behind it. The object itself stays active at
        // alpha 0.
        g->SetBlocksRaycasts(false);
        Ref<CanvasGroup> ref = g;
        Tween::To([ref] { return ref ? ref->alpha() : 0.0f; },
                  [ref](float a) {
                      if (ref) ref->SetAlpha(a);
                  },
                  0.0f, 0.25f)
            .SetTarget(g);
    }
};

// Bursts the particles once shortly after the scene starts, so a still frame shows them.
class BurstAtStart : public Component {
  public:
    Ref<ParticleSystem> particles;
    void Start() override { StartRoutine(Run()); }
    Routine Run() {
        co_await Wait(0.4f);
        // The Ref is read only after the wait, which lets Build assign it after AddComponent and
        // covers a particle system destroyed in the meantime.
        if (ParticleSystem* p = particles.get()) p->Play();
    }
};

// The cards are placed by hand with gaps of 20: Scripts covers 765 to 435, Controls 415 to 35,
// Text entry 15 to -235 and Scroll list -255 to -665. Making one of them taller means moving those
// below it. The popup takes the space from -690 to -890.
void Build() {
    Borders();
    GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    GameObject* canvasGo = GameObject::Create("Canvas");
    canvasGo->AddComponent<Canvas>();
    auto* scaler = canvasGo->AddComponent<CanvasScaler>();
    scaler->SetReferenceResolution({1080, 1920});
    scaler->SetMatchWidthOrHeight(0.5f);
    Transform* root = canvasGo->transform();

    GameObject* bg = GameObject::Create("Background", root);
    bg->transform()->Stretch();
    auto* bgImg = bg->AddComponent<Image>();
    bgImg->SetSprite(std::string("art/ui/background.svg"));
    bgImg->SetRaycastTarget(false);

    Text* title = Label("Title", root, {0, 840}, {1000, 120}, "Widget gallery", "en", 84);
    title->SetFontStyle(FontStyle::Bold);
    title->SetColor(kAccent);

    // Scripts: Latin and Cyrillic, Arabic with a number inside, Japanese.
    Transform* scripts = Card("ScriptsCard", root, {0, 600}, {980, 330}, "Scripts");
    Label("Latin", scripts, {0, 70}, {900, 70},
          "Best score \u2014 \u041B\u0443\u0447\u0448\u0438\u0439 \u0441\u0447\u0451\u0442", "ru", 46);
    Label("Arabic", scripts, {0, -10}, {900, 70},
          "\u0623\u0641\u0636\u0644 \u0646\u062A\u064A\u062C\u0629 12480 \u0646\u0642\u0637\u0629", "ar", 46);
    Label("Japanese", scripts, {0, -90}, {900, 70}, "\u30D9\u30B9\u30C8\u30B9\u30B3\u30A2\uFF1A12480", "ja",
          46);

    // Buttons, toggle, dropdown.
    Transform* controls = Card("ControlsCard", root, {0, 225}, {980, 380}, "Controls");
    Button* play = MakeButton("PlayButton", controls, {-235, 30}, {420, 130}, "Play", kGreen);
    Button* off = MakeButton("DisabledButton", controls, {235, 30}, {420, 130}, "Disabled", kViolet);
    off->SetInteractable(false);
    MakeToggle(controls, {-235, -115}, "Sound", true);
    MakeDropdown(controls, {235, -115}, {420, 110});

    // Text entry.
    Transform* inputs = Card("InputsCard", root, {0, -110}, {980, 250}, "Text entry");
    MakeInput(inputs, {-235, -30}, {420, 110}, "Your name", "", false);
    MakeInput(inputs, {235, -30}, {420, 110}, "", "Read-only", true);

    // Scroll list.
    Transform* list = Card("ListCard", root, {0, -460}, {980, 410}, "Scroll list");
    // Shifted down by 30 to clear the title: the list's top edge is at 155 - 30 = 125, while the
    // title, centred at 161 and 60 high, ends at 131.
    MakeScrollList(list, {0, -30}, {900, 310});

    // Particles over everything but the popup.
    GameObject* fx = Node("Burst", root, {-235, 255}, {10, 10});
    auto* ps = fx->AddComponent<ParticleSystem>();
    ps->burstCount = 60;
    ps->startSpeed = {500, 1100};
    ps->startSize = {14, 30};
    ps->startLifetime = {0.9f, 1.6f};
    ps->gravity = 120;
    ps->startColor = kAccent;
    ps->trailColor = Color::FromRGBA8(255, 120, 200, 140);
    fx->AddComponent<BurstAtStart>()->particles = ps;

    // The popup: its own layer above the rest, fading in after a moment.
    GameObject* popup = Node("Popup", root, {0, -790}, {900, 200});
    auto* layer = popup->AddComponent<Canvas>();
    // The sorting order takes effect only with overriding switched on; otherwise the nested canvas
    // would keep its place in the parent's order.
    layer->SetOverrideSorting(true);
    layer->SetSortingOrder(10);
    auto* group = popup->AddComponent<CanvasGroup>();
    Sliced(Node("Shadow", popup->transform(), {0, -10}, {940, 240}), "art/ui/shadow.svg", Color::white(),
           false);
    // Unlike the shadow, the panel takes raycasts, so taps beside the OK button stop at the popup.
    Sliced(Node("Panel", popup->transform(), {0, 0}, {900, 200}), "art/ui/panel.svg", Color::white(), true);
    Label("Message", popup->transform(), {-120, 0}, {600, 120}, "A popup fades in", "en", 46,
          TextAnchor::MiddleLeft, Color::FromRGBA8(40, 30, 100))
        ->SetFontStyle(FontStyle::Bold);
    Button* ok = MakeButton("OkButton", popup->transform(), {290, 0}, {240, 120}, "OK", kViolet);
    auto* pop = popup->AddComponent<GalleryPopup>();
    // Must come before Show, which returns without doing anything while the group is unset.
    pop->group = group;
    pop->Show(0.6f);

    Ref<GalleryPopup> popRef = pop;
    Ref<ParticleSystem> psRef = ps;
    ok->onClick.AddListener([popRef] {
        if (popRef) popRef->Hide();
    });
    // Each press fires another burst and restarts the popup from its hidden state with no delay,
    // whether or not it was dismissed before.
    play->onClick.AddListener([popRef, psRef] {
        if (psRef) psRef->Play();
        if (popRef) popRef->Show(0);
    });
}

}  // namespace

// Passes Build on without calling it, so registering creates no objects.
void RegisterGalleryScene() {
    SceneManager::Register("gallery", Build);
}

}  // namespace tl
