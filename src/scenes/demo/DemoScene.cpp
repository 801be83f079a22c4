/*
 * Builds a small scene in code and registers it under the name "demo". RegisterDemoScene only
 * hands Build to the SceneManager; Build creates the event system, a scaled canvas and the objects
 * under it, with Panel making coloured rectangles and Label making texts. Once built, two things
 * change the scene: the button's listener, which rewrites its caption, and Swinger, which moves
 * its block on each Update.
 */
#include "scenes/demo/DemoScene.h"

#include <cmath>
#include <string>

#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace tl {
namespace {

// Swings its object left and right across the canvas.
class Swinger : public Component {
  public:
    float amplitude = 380;
    float period = 3;
    void Update() override {
        // One full swing takes period seconds: after a quarter of it, 0.75 s, the phase is pi/2
        // and x reaches 380, the right-hand end.
        float phase = Time::time * 2 * kPi / period;
        transform()->SetAnchoredPosition({amplitude * std::sin(phase), y});
        transform()->SetLocalRotation(Time::time * 90);
    }
    // Update writes the whole position, so the height has to be kept here; left at 0, the block
    // would jump to the middle of the canvas.
    float y = 0;
};

GameObject* Panel(const char* name, Transform* parent, Vector2 pos, Vector2 size, Color color) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetAnchoredPosition(pos);
    go->transform()->SetSizeDelta(size);
    go->AddComponent<Image>()->SetColor(color);
    return go;
}

Text* Label(const char* name, Transform* parent, Vector2 pos, Vector2 size, std::string text,
            std::string font, float fontSize, TextAnchor align = TextAnchor::MiddleCenter) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetAnchoredPosition(pos);
    go->transform()->SetSizeDelta(size);
    Text* t = go->AddComponent<Text>();
    // Keeps a text from taking taps meant for the object beneath it, such as the button under its
    // caption.
    t->SetRaycastTarget(false);
    t->SetFont(std::move(font));
    t->SetFontSize(fontSize);
    t->SetAlignment(align);
    t->SetText(text);
    return t;
}

void Build() {
    GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    GameObject* canvasGo = GameObject::Create("Canvas");
    canvasGo->AddComponent<Canvas>();
    CanvasScaler* scaler = canvasGo->AddComponent<CanvasScaler>();
    scaler->SetReferenceResolution({1080, 1920});
    scaler->SetMatchWidthOrHeight(0.5f);
    Transform* root = canvasGo->transform();

    GameObject* bg = Panel("Background", root, {0, 0}, {0, 0}, Color::FromRGBA8(36, 28, 84));
    // With the anchors at opposite corners, the zero size given above means no difference from the
    // parent's size, so the panel fills the canvas.
    bg->transform()->SetAnchors({0, 0}, {1, 1});
    bg->GetComponent<Image>()->SetRaycastTarget(false);

    Text* title = Label("Title", root, {0, 760}, {1000, 160}, "Tessaloom", "en", 120);
    title->SetFontStyle(FontStyle::Bold);
    title->SetColor(Color::FromRGBA8(255, 214, 102));
    title->SetOutlineWidth(5);
    title->SetOutlineColor(Color::FromRGBA8(90, 40, 20));
    Label("Subtitle", root, {0, 640}, {1000, 80}, "engine demo", "en", 48)
        ->SetColor(Color::FromRGBA8(200, 200, 255));

    GameObject* card = Panel("Card", root, {0, 120}, {960, 860}, Color::FromRGBA8(58, 48, 128));
    card->GetComponent<Image>()->SetRaycastTarget(false);
    struct Line {
        const char* name;
        const char* font;
        const char* text;
    };
    const Line lines[] = {
        {"English", "en", "Best score: 12,480"},
        {"Russian", "ru", "\u041B\u0443\u0447\u0448\u0438\u0439 \u0441\u0447\u0451\u0442: 12 480"},
        {"Arabic", "ar",
         "\u0623\u0641\u0636\u0644 \u0646\u062A\u064A\u062C\u0629: 12480 \u0646\u0642\u0637\u0629"},
        {"Japanese", "ja", "\u30D9\u30B9\u30C8\u30B9\u30B3\u30A2\uFF1A12480"},
        {"Korean", "ko", "\uCD5C\uACE0 \uC810\uC218: 12480"},
        {"Chinese", "zh", "\u6700\u9AD8\u5206\uFF1A12480"},
    };
    // Heights are measured from the card's centre. The six lines land at 330, 200, 70, -60, -190
    // and -320; each is 110 high, so they stay within the card's half height of 430.
    float y = 330;
    for (const Line& l : lines) {
        Label(l.name, card->transform(), {0, y}, {900, 110}, l.text, l.font, 56);
        y -= 130;
    }

    GameObject* button = Panel("DemoButton", root, {0, -520}, {560, 150}, Color::FromRGBA8(72, 190, 120));
    Button* b = button->AddComponent<Button>();
    b->SetTargetGraphic(button->GetComponent<Image>());
    Text* caption = Label("Caption", button->transform(), {0, 0}, {540, 140}, "Tap me", "en", 64);
    caption->SetFontStyle(FontStyle::Bold);
    Ref<Text> captionRef(caption);
    // The count sits behind a shared pointer because the listener's captures are const: it may
    // change the int pointed to but not a captured one, and copies of the listener share the same
    // count.
    auto clicks = std::make_shared<int>(0);
    b->onClick.AddListener([captionRef, clicks] {
        if (Text* t = captionRef.get()) t->SetText("Taps: " + std::to_string(++*clicks));
    });

    GameObject* block = Panel("MovingBlock", root, {0, -760}, {120, 120}, Color::FromRGBA8(255, 96, 120));
    block->GetComponent<Image>()->SetRaycastTarget(false);
    Swinger* swing = block->AddComponent<Swinger>();
    // Repeats the height passed to Panel, which the first Update overwrites.
    swing->y = -760;
}

}  // namespace

void RegisterDemoScene() {
    SceneManager::Register("demo", Build);
}

}  // namespace tl
