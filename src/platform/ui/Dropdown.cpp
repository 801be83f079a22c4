/*
 * Keeps a list of options with one chosen index, and builds the pop-up from scene objects each
 * time it opens. An index change goes through Apply, except in ClearOptions, which sets 0 itself;
 * both then rewrite the caption. Show puts a blocker under the root canvas and a list under the
 * dropdown, and Hide destroys the two. Rows and blocker hold a Ref back to the dropdown, so their
 * clicks end in Choose or Hide.
 */
#include "platform/ui/Dropdown.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace tl {

// One row of the opened list. It takes the press itself (a down handler), or the
// dropdown above it would, and the click would never reach the row.
class DropdownItem : public Component, public IPointerDownHandler, public IPointerClickHandler {
  public:
    Ref<Dropdown> owner;
    int index = 0;
    void OnPointerDown(PointerEventData&) override {}
    void OnPointerClick(PointerEventData& e) override {
        if (e.button != PointerEventData::InputButton::Left) return;
        if (Dropdown* d = owner.get()) d->Choose(index);
    }
};

namespace {

// Full-screen catcher under the list: a click outside the list closes it.
class DropdownBlocker : public Component, public IPointerDownHandler, public IPointerClickHandler {
  public:
    Ref<Dropdown> owner;
    // Claims the press, so that no down handler further up the canvas becomes pointerPress and the
    // click stays with the blocker.
    void OnPointerDown(PointerEventData&) override {}
    void OnPointerClick(PointerEventData&) override {
        if (Dropdown* d = owner.get()) d->Hide();
    }
};

void AddLayer(GameObject* go, int order) {
    auto* c = go->AddComponent<Canvas>();
    c->SetOverrideSorting(true);
    c->SetSortingOrder(order);
}

}  // namespace

// The old index is kept where it still fits and clamped where not, without an event: value 4 with
// two new options becomes 1.
void Dropdown::SetOptions(std::vector<std::string> options) {
    options_ = std::move(options);
    Apply(value_, false);
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& options) {
    options_.insert(options_.end(), options.begin(), options.end());
    RefreshShownValue();
}

void Dropdown::ClearOptions() {
    options_.clear();
    value_ = 0;
    RefreshShownValue();
}

void Dropdown::SetValue(int index) {
    Apply(index, true);
}

void Dropdown::SetValueWithoutNotify(int index) {
    Apply(index, false);
}

// The comparison comes after clamping: with three options and value 2, index 9 becomes 2 and
// raises nothing. Value and caption are set before the event, so its handlers read the new state.
void Dropdown::Apply(int index, bool notify) {
    int clamped = options_.empty() ? 0 : std::clamp(index, 0, static_cast<int>(options_.size()) - 1);
    bool changed = clamped != value_;
    value_ = clamped;
    RefreshShownValue();
    if (changed && notify) onValueChanged.Invoke(value_);
}

void Dropdown::SetCaptionText(Text* t) {
    caption_ = t;
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    if (Text* t = caption_.get())
        t->SetText(options_.empty() ? std::string() : options_[static_cast<size_t>(value_)]);
}

void Dropdown::OnPointerClick(PointerEventData& eventData) {
    if (!IsInteractable() || eventData.button != PointerEventData::InputButton::Left) return;
    if (IsExpanded()) {
        Hide();
    } else {
        Show();
    }
}

void Dropdown::Show() {
    if (IsExpanded() || !IsInteractable() || options_.empty()) return;
    Canvas* canvas = GetComponentInParent<Canvas>();
    Canvas* root = canvas ? canvas->rootCanvas() : nullptr;
    if (!root) {
        Debug::LogWarning("Dropdown {0}: not under a Canvas, cannot open", gameObject()->name);
        return;
    }
    Transform* self = transform();
    Vector2 size = self->size();
    float rowH = itemHeight > 0 ? itemHeight : size.y;
    // Five options with 60-unit rows and padding 8 give 60 * 5 + 16 = 316.
    float listH = rowH * static_cast<float>(options_.size()) + listPadding * 2;

    // The blocker covers the whole root canvas, one layer below the list.
    GameObject* blocker = GameObject::Create("Blocker", root->transform());
    blocker->transform()->Stretch();
    AddLayer(blocker, sortingOrder - 1);
    // Hit tests look for Graphics, so the blocker needs an Image even though its clear colour
    // leaves nothing to see.
    auto* catcher = blocker->AddComponent<Image>();
    catcher->SetColor(Color::clear());
    blocker->AddComponent<DropdownBlocker>()->owner = this;
    blocker_ = blocker;

    // The list hangs below the dropdown, or above it when the screen ends first.
    GameObject* list = GameObject::Create("Dropdown List", self);
    Transform* lt = list->transform();
    AddLayer(list, sortingOrder);
    // The top edge is pinned to the dropdown's bottom edge, at the same width; padding 8 leaves a
    // gap of 4.
    lt->SetAnchors({0, 0}, {1, 0});
    lt->SetPivot({0.5f, 1});
    lt->SetSizeDelta({0, listH});
    lt->SetAnchoredPosition({0, -listPadding * 0.5f});
    Vector3 rootCorners[4], listCorners[4];
    root->transform()->GetWorldCorners(rootCorners);
    lt->GetWorldCorners(listCorners);
    if (listCorners[0].y < rootCorners[0].y) {
        lt->SetAnchors({0, 1}, {1, 1});
        lt->SetPivot({0.5f, 0});
        lt->SetAnchoredPosition({0, listPadding * 0.5f});
    }
    auto* bg = list->AddComponent<Image>();
    if (!listSprite.empty()) {
        bg->SetSprite(listSprite);
        bg->SetType(Image::Type::Sliced);
    }
    bg->SetColor(listColor);
    list_ = list;

    // Rows copy the caption's font and size; without a caption, a 60-unit row gets size 27.
    float fontSize = caption_ ? caption_->fontSize() : rowH * 0.45f;
    std::string font = caption_ ? caption_->font() : std::string();
    items_.clear();
    for (size_t i = 0; i < options_.size(); ++i) {
        GameObject* item = GameObject::Create("Item " + std::to_string(i), lt);
        Transform* it = item->transform();
        it->SetAnchors({0, 1}, {1, 1});
        it->SetPivot({0.5f, 1});
        it->SetSizeDelta({-listPadding * 2, rowH});
        // With padding 8 and 60-unit rows, row 4 starts at -248 and ends at -308, which leaves 8
        // free at the bottom of a five-row list.
        it->SetAnchoredPosition({0, -listPadding - rowH * static_cast<float>(i)});
        auto* back = item->AddComponent<Image>();
        back->SetColor(static_cast<int>(i) == value_ ? selectedItemColor : itemColor);
        auto* row = item->AddComponent<DropdownItem>();
        row->owner = this;
        row->index = static_cast<int>(i);

        GameObject* label = GameObject::Create("Item Label", it);
        label->transform()->Stretch();
        label->transform()->SetSizeDelta({-rowH * 0.5f, 0});
        auto* text = label->AddComponent<Text>();
        text->SetRaycastTarget(false);
        text->SetFont(font);
        text->SetFontSize(fontSize);
        text->SetAlignment(TextAnchor::MiddleLeft);
        text->SetColor(itemTextColor);
        text->SetText(options_[i]);
        items_.emplace_back(item);
    }
    Changes::Mark();
}

// Does nothing when closed. The refs are cleared at once, so IsExpanded is false on return,
// whenever the objects themselves go.
void Dropdown::Hide() {
    if (GameObject* l = list_.get()) Destroy(l);
    if (GameObject* b = blocker_.get()) Destroy(b);
    list_ = nullptr;
    blocker_ = nullptr;
    items_.clear();
}

void Dropdown::Choose(int index) {
    // Closing comes first, so onValueChanged handlers find the dropdown closed. Picking the
    // current row closes it without an event.
    Hide();
    SetValue(index);
}

// The blocker is not a child of the dropdown, so without this it would stay and keep catching
// clicks.
void Dropdown::OnDisable() {
    Hide();
    Selectable::OnDisable();
}

void Dropdown::OnDestroy() {
    // The list is our child and goes with us; the blocker lives under the root canvas.
    if (GameObject* b = blocker_.get(); b && !b->IsDestroyPending() && Engine::Current()) Destroy(b);
    list_ = nullptr;
    blocker_ = nullptr;
    items_.clear();
}

}  // namespace tl
