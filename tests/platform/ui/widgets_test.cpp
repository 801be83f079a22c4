#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

using namespace tl;
using namespace tl::test;

namespace {

Vector2 Center(Transform* t) {
    Vector3 c[4];
    t->GetWorldCorners(c);
    return ((c[0] + c[2]) * 0.5f).xy();
}

using WidgetTest = UiTest;

TEST_F(WidgetTest, ButtonClicksOnlyWhileInteractableAndTintsItsGraphic) {
    Box* art = MakeBox("button", {0, 0}, {2, 1});
    art->SetColor(Color(1, 0.5f, 0, 1));  // its own colour: the base the tint multiplies
    auto* button = art->gameObject()->AddComponent<Button>();
    ColorBlock colors;
    colors.fadeDuration = 0;
    colors.pressedColor = {0.5f, 0.5f, 0.5f, 1};
    colors.disabledColor = {1, 1, 1, 0.5f};
    button->SetColors(colors);
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });

    Down({0, 0});
    engine.Step();
    EXPECT_TRUE(button->isPressed());
    EXPECT_EQ(art->color(), Color(0.5f, 0.25f, 0, 1));  // pressed look
    Up({0, 0});
    engine.Step();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(art->color(), Color(1, 0.5f, 0, 1));

    button->SetInteractable(false);
    EXPECT_EQ(art->color(), Color(1, 0.5f, 0, 0.5f));
    Tap({0, 0});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->isPressed());

    // Recoloured by someone else (a theme): that colour becomes the new base.
    button->SetInteractable(true);
    art->SetColor(Color(0, 0, 1, 1));
    Down({0, 0});
    engine.Step();
    EXPECT_EQ(art->color(), Color(0, 0, 0.5f, 1));
    Up({0, 0});
    engine.Step();
    EXPECT_EQ(clicks, 2);

    // A CanvasGroup that is not interactable switches its subtree's buttons off.
    auto* group = art->gameObject()->AddComponent<CanvasGroup>();
    group->SetInteractable(false);
    Tap({0, 0});
    EXPECT_EQ(clicks, 2);
}

TEST_F(WidgetTest, ToggleFlipsAndShowsItsCheckmark) {
    Box* box = MakeBox("toggle", {0, 0}, {1, 1});
    Box* check = MakeBox("check", {0, 0}, {0.6f, 0.6f}, box->transform());
    check->SetRaycastTarget(false);
    auto* toggle = box->gameObject()->AddComponent<Toggle>();
    toggle->SetGraphic(check);
    std::vector<bool> seen;
    toggle->onValueChanged.AddListener([&](bool on) { seen.push_back(on); });
    EXPECT_FALSE(check->enabled());

    Tap({0, 0});
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(check->enabled());
    Tap({0.3f, 0.3f});
    toggle->SetIsOn(false);  // no change: no event
    toggle->SetIsOnWithoutNotify(true);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    EXPECT_TRUE(check->enabled());
}

TEST_F(WidgetTest, InputFieldTypesWhileFocusedAndNotWhenReadOnly) {
    Box* frame = MakeBox("input", {0, 0}, {4, 1});
    auto* label = GameObject::Create("text", frame->gameObject())->AddComponent<Text>();
    label->transform()->Stretch();
    label->SetFontSize(0.5f);
    Box* hint = MakeBox("placeholder", {0, 0}, {4, 1}, frame->transform());
    hint->SetRaycastTarget(false);
    auto* field = frame->gameObject()->AddComponent<InputField>();
    field->SetTextComponent(label);
    field->SetPlaceholder(hint);
    field->SetCharacterLimit(5);
    std::vector<std::string> ends;
    field->onEndEdit.AddListener([&](const std::string& s) { ends.push_back(s); });

    Input::PushText("ignored");  // not focused yet
    engine.Step();
    EXPECT_EQ(field->text(), "");
    Tap({0, 0});
    ASSERT_TRUE(field->isFocused());
    Input::PushText("Жук");
    Input::PushText("\n12");
    Input::PushText("345");  // past the limit of 5 characters
    engine.Step();
    EXPECT_EQ(field->text(), "Жук12");
    EXPECT_EQ(label->text(), "Жук12");
    EXPECT_FALSE(hint->enabled());
    Input::PushKey("Backspace");
    Input::PushKey("Backspace");
    Input::PushKey("Backspace");
    engine.Step();
    EXPECT_EQ(field->text(), "Жу");  // whole characters, not bytes
    Input::PushKey("Return");
    engine.Step();
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends, (std::vector<std::string>{"Жу"}));

    field->SetReadOnly(true);
    Tap({0, 0});
    EXPECT_TRUE(field->isFocused());
    Input::PushText("x");
    Input::PushKey("Backspace");
    engine.Step();
    EXPECT_EQ(field->text(), "Жу");
    Tap({0, 3});  // a press elsewhere ends the edit
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends.size(), 2u);
}

TEST_F(WidgetTest, VerticalLayoutPlacesChildrenAndFollowsChanges) {
    auto* root = GameObject::Create("list");
    root->transform()->SetSizeDelta({400, 1000});
    root->transform()->SetPivot({0, 1});  // local origin at the top-left corner
    auto* layout = root->AddComponent<VerticalLayoutGroup>();
    layout->padding = {10, 20, 30, 40};
    layout->spacing = 5;
    layout->childControlWidth = true;
    layout->childForceExpandWidth = true;
    std::vector<Transform*> kids;
    for (float h : {100.0f, 50.0f, 80.0f}) {
        auto* c = GameObject::Create("c", root);
        c->transform()->SetSizeDelta({10, h});
        kids.push_back(c->transform());
    }
    engine.Step();
    auto top = [](Transform* t) { return t->localPosition().y + t->rect().y + t->rect().height; };
    auto left = [](Transform* t) { return t->localPosition().x + t->rect().x; };
    EXPECT_FLOAT_EQ(top(kids[0]), -30);
    EXPECT_FLOAT_EQ(top(kids[1]), -135);
    EXPECT_FLOAT_EQ(top(kids[2]), -190);
    EXPECT_FLOAT_EQ(left(kids[1]), 10);
    EXPECT_FLOAT_EQ(kids[1]->size().x, 370);  // 400 minus the side padding
    EXPECT_FLOAT_EQ(layout->preferredHeight(), 30 + 100 + 5 + 50 + 5 + 80 + 40);

    // Hiding a child and resizing another re-lays out on the next frame.
    kids[0]->gameObject()->SetActive(false);
    kids[1]->SetSizeDelta({kids[1]->sizeDelta().x, 60});
    engine.Step();
    EXPECT_FLOAT_EQ(top(kids[1]), -30);
    EXPECT_FLOAT_EQ(top(kids[2]), -95);

    // Centred, not controlling width: children keep their width, centred in the inner box.
    layout->childControlWidth = false;
    layout->childAlignment = TextAnchor::UpperCenter;
    kids[2]->SetSizeDelta({100, 80});
    engine.Step();
    EXPECT_FLOAT_EQ(left(kids[2]), 10 + (370 - 100) / 2.0f);
}

TEST_F(WidgetTest, ScrollListDragsClampsAndCoasts) {
    // A 4 x 4 viewport with a 4 x 12 content hanging from its top edge.
    Box* view = MakeBox("viewport", {0, 0}, {4, 4});
    auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
    auto* content = GameObject::Create("content", view->gameObject())->transform();
    content->SetAnchors({0, 1}, {1, 1});
    content->SetPivot({0.5f, 1});
    content->SetSizeDelta({0, 12});
    scroll->SetContent(content);
    scroll->movementType = ScrollRect::MovementType::Clamped;
    engine.Step();
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);

    // Drag up by 3 units: the content follows the finger.
    Down({0, -1});
    engine.Step();
    for (float y = -0.5f; y <= 2.01f; y += 0.5f) {
        Move({0, y});
        engine.Step();
    }
    EXPECT_NEAR(content->anchoredPosition().y, 3, 1e-4f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1 - 3.0f / 8, 1e-4f);
    Up({0, 2});
    engine.Step();
    // Released while moving: it coasts on, slowing, and stops at the bottom edge.
    float after = content->anchoredPosition().y;
    engine.Run(5);
    EXPECT_GT(content->anchoredPosition().y, after);
    engine.Run(300);
    EXPECT_NEAR(content->anchoredPosition().y, 8, 1e-3f);
    EXPECT_EQ(scroll->velocity(), Vector2(0, 0));

    // Elastic: pulled past the top, it springs back.
    scroll->movementType = ScrollRect::MovementType::Elastic;
    scroll->SetVerticalNormalizedPosition(1);
    engine.Step();
    Down({0, 1});
    engine.Step();
    Move({0, -1});
    engine.Step();
    EXPECT_LT(content->anchoredPosition().y, 0);
    EXPECT_GT(content->anchoredPosition().y, -2);  // rubber band: less than the finger moved
    Up({0, -1});
    engine.Run(120);
    EXPECT_NEAR(content->anchoredPosition().y, 0, 1e-2f);
}

TEST_F(WidgetTest, DropdownOpensAboveEverythingAndChooses) {
    auto* canvasGo = GameObject::Create("Canvas");
    canvasGo->transform()->SetSizeDelta({5.4f, 10});
    canvasGo->AddComponent<Canvas>();
    Box* frame = MakeBox("dropdown", {0, 2}, {3, 0.6f}, canvasGo->transform());
    auto* caption = GameObject::Create("caption", frame->gameObject())->AddComponent<Text>();
    auto* dd = frame->gameObject()->AddComponent<Dropdown>();
    dd->SetCaptionText(caption);
    dd->SetOptions({"Easy", "Normal", "Hard"});
    dd->listPadding = 0.05f;  // layout units are world units on this bare canvas
    // Something drawn later, under where the list opens.
    auto* other =
        MakeBox("other", {0, 0.4f}, {5, 1}, canvasGo->transform())->gameObject()->AddComponent<Button>();
    int otherClicks = 0;
    other->onClick.AddListener([&] { ++otherClicks; });
    std::vector<int> seen;
    dd->onValueChanged.AddListener([&](int v) { seen.push_back(v); });
    EXPECT_EQ(caption->text(), "Easy");

    Tap({0, 2});
    ASSERT_TRUE(dd->IsExpanded());
    ASSERT_EQ(dd->items().size(), 3u);
    Vector2 hard = Center(dd->items()[2]->transform());
    EXPECT_NEAR(hard.y, 1.7f - 0.025f - 0.05f - 0.6f * 2.5f, 1e-4f);  // below the dropdown, over "other"
    Tap(hard);
    EXPECT_FALSE(dd->IsExpanded());
    EXPECT_EQ(seen, (std::vector<int>{2}));
    EXPECT_EQ(caption->text(), "Hard");
    EXPECT_EQ(otherClicks, 0);
    engine.Step();  // the list is gone at the end of the frame
    EXPECT_EQ(canvasGo->transform()->Find("Blocker"), nullptr);

    // Outside click: closes, chooses nothing, and does not reach the button underneath.
    Tap({0, 2});
    ASSERT_TRUE(dd->IsExpanded());
    Tap({2.5f, -4});
    EXPECT_FALSE(dd->IsExpanded());
    EXPECT_EQ(seen.size(), 1u);
    Tap({0, 0.4f});
    EXPECT_EQ(otherClicks, 1);
}

}  // namespace
