/*
 * Duplicates how an object tree looks, without its behaviour. Copy makes a new root and CopyInto
 * walks the source recursively, recreating rectangles, images, texts, group alpha and clipping
 * masks. Values are read once, so later changes to the source do not reach the copy.
 */
#include "ui/VisualCopy.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

using namespace tl;

namespace VisualCopy {

namespace {

// Anchors and sizes are relative to the parent, so a stretched source takes the size of the parent
// it is copied under.
void CopyRect(const Transform* from, Transform* to) {
    to->SetAnchors(from->anchorMin(), from->anchorMax());
    to->SetPivot(from->pivot());
    to->SetSizeDelta(from->sizeDelta());
    to->SetAnchoredPosition(from->anchoredPosition());
    to->SetLocalScale(from->localScale());
    to->SetLocalRotation(from->localRotation());
}

void CopyImage(const Image* from, GameObject* to) {
    auto* img = to->AddComponent<Image>();
    img->SetSprite(from->sprite());
    img->SetColor(from->color());
    img->SetType(from->type());
    img->SetFillMethod(from->fillMethod());
    img->SetFillOrigin(from->fillOrigin());
    img->SetFillClockwise(from->fillClockwise());
    img->SetFillAmount(from->fillAmount());
    img->SetFillCenter(from->fillCenter());
    img->SetPreserveAspect(from->preserveAspect());
    img->SetPixelsPerUnitMultiplier(from->pixelsPerUnitMultiplier());
    // Set whatever the source had, so a copied button picture cannot intercept presses.
    img->SetRaycastTarget(false);
}

void CopyText(const Text* from, GameObject* to) {
    auto* t = to->AddComponent<Text>();
    t->SetFont(from->font());
    t->SetFontStyle(from->fontStyle());
    t->SetFontSize(from->fontSize());
    t->SetLineSpacing(from->lineSpacing());
    t->SetAlignment(from->alignment());
    t->SetWrap(from->wrap());
    t->SetOutlineColor(from->outlineColor());
    t->SetOutlineWidth(from->outlineWidth());
    t->SetResizeTextMinSize(from->resizeTextMinSize());
    t->SetResizeTextMaxSize(from->resizeTextMaxSize());
    t->SetResizeTextForBestFit(from->resizeTextForBestFit());
    t->SetShrinkToFit(from->shrinkToFit());
    t->SetColor(from->color());
    t->SetText(from->text());
    t->SetRaycastTarget(false);
}

// Looks at this object alone, and a disabled Canvas does not count.
bool HasOwnLayer(const GameObject* go) {
    for (const auto& c : go->components())
        if (auto* layer = dynamic_cast<const Canvas*>(c.get()); layer && layer->enabled()) return true;
    return false;
}

// Components of other kinds, such as scripts and buttons, are dropped; of a CanvasGroup only the
// alpha is carried over.
void CopyInto(const GameObject* from, GameObject* to) {
    CopyRect(from->transform(), to->transform());
    for (const auto& owned : from->components()) {
        const Component* c = owned.get();
        if (!c->enabled()) continue;
        if (auto* img = dynamic_cast<const Image*>(c))
            CopyImage(img, to);
        else if (auto* text = dynamic_cast<const Text*>(c))
            CopyText(text, to);
        else if (auto* group = dynamic_cast<const CanvasGroup*>(c))
            to->AddComponent<CanvasGroup>()->SetAlpha(group->alpha());
        else if (dynamic_cast<const RectMask2D*>(c))
            to->AddComponent<RectMask2D>();
    }
    for (const auto& child : from->children()) {
        // Skipping a child drops its whole subtree, including active objects below it.
        if (!child->activeSelf() || HasOwnLayer(child.get())) continue;
        CopyInto(child.get(), GameObject::Create(child->name, to->transform()));
    }
}

}  // namespace

GameObject* Copy(const GameObject* source, Transform* parent, const std::string& name) {
    if (!source) return nullptr;
    // Stays alive until the return, so the whole copy is created within this one scope.
    BuildScope scope;
    GameObject* root = GameObject::Create(name, parent);
    // The child test is not applied to the source itself, so an inactive source, or one with its
    // own Canvas, is still copied.
    CopyInto(source, root);
    return root;
}

}  // namespace VisualCopy
