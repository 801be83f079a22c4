/*
 * Stacks child objects vertically and can fit the parent's height to them. On LateUpdate the group
 * first lets an enabled ContentSizeFitter set the height, then hashes the sizes that matter and
 * calls Layout only if the hash differs from the stored one. Layout measures the children, shares
 * out spare height, places them from the top and stores a new hash. The fitter takes its target
 * from the group's preferredHeight, so both must count the same children.
 */
#include "platform/ui/LayoutGroup.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace tl {

namespace {

bool Participates(const GameObject* child) {
    if (!child->activeSelf()) return false;
    auto* le = child->GetComponent<LayoutElement>();
    // An inactive or disabled LayoutElement cannot take its child out of the layout.
    return !(le && le->isActiveAndEnabled() && le->ignoreLayout);
}

float PreferredHeight(const GameObject* child) {
    auto* le = child->GetComponent<LayoutElement>();
    // Zero is a real preference; only negative values fall back to the current size.
    if (le && le->preferredHeight >= 0) return le->preferredHeight;
    return child->transform()->size().y;
}

float PreferredWidth(const GameObject* child) {
    auto* le = child->GetComponent<LayoutElement>();
    if (le && le->preferredWidth >= 0) return le->preferredWidth;
    return child->transform()->size().x;
}

void Mix(uint64_t& h, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    // Multiplying after each xor makes order count, so the same values in another order normally
    // give another hash.
    h = (h ^ bits) * 1099511628211ull;
}

}  // namespace

float VerticalLayoutGroup::preferredHeight() const {
    float h = padding.top + padding.bottom;
    int n = 0;
    for (auto& child : gameObject()->children()) {
        if (!Participates(child.get())) continue;
        h += PreferredHeight(child.get());
        ++n;
    }
    // Gaps lie only between children: three of 40 with spacing 5 and padding of 10 at each end
    // need 20 + 120 + 10 = 150.
    if (n > 1) h += spacing * static_cast<float>(n - 1);
    return h;
}

// Padding, spacing, alignment and child positions are not hashed, so changing those alone needs
// SetDirty or a direct Layout call.
uint64_t VerticalLayoutGroup::Signature() const {
    uint64_t h = 1469598103934665603ull;
    Vector2 own = transform()->size();
    Mix(h, own.x);
    Mix(h, own.y);
    for (auto& child : gameObject()->children()) {
        if (!Participates(child.get())) continue;
        Mix(h, static_cast<float>(child->GetInstanceID()));
        Mix(h, PreferredWidth(child.get()));
        Mix(h, PreferredHeight(child.get()));
    }
    return h | 1;  // never 0, which means dirty
}

void VerticalLayoutGroup::LateUpdate() {
    // Must come before the hash, so a new height is laid out in this same call.
    if (auto* fitter = GetComponent<ContentSizeFitter>(); fitter && fitter->isActiveAndEnabled())
        fitter->Fit();
    uint64_t s = Signature();
    if (s == signature_) return;
    Layout();
}

void VerticalLayoutGroup::Layout() {
    Transform* self = transform();
    Vector2 size = self->size();
    float innerW = std::max(0.0f, size.x - padding.left - padding.right);
    float innerH = std::max(0.0f, size.y - padding.top - padding.bottom);

    struct Item {
        Transform* t;
        float w, h, flex;
    };
    std::vector<Item> items;
    float total = 0, flexTotal = 0;
    for (auto& child : gameObject()->children()) {
        if (!Participates(child.get())) continue;
        auto* le = child->GetComponent<LayoutElement>();
        Item it{child->transform(), PreferredWidth(child.get()), PreferredHeight(child.get()),
                le ? std::max(0.0f, le->flexibleHeight) : 0.0f};
        if (childControlWidth && childForceExpandWidth) it.w = innerW;
        // Children with no flex of their own get 1, so an element with 2 still takes twice their
        // share.
        if (childControlHeight && childForceExpandHeight && it.flex == 0) it.flex = 1;
        total += it.h;
        flexTotal += it.flex;
        items.push_back(it);
    }
    if (!items.empty()) total += spacing * static_cast<float>(items.size() - 1);

    // Spare height goes to flexible children when heights are controlled, else to alignment.
    float spare = innerH - total;
    // With 60 spare and flex values of 1 and 2, the children gain 20 and 40. Negative spare
    // shrinks nothing; the stack runs past the bottom.
    if (childControlHeight && spare > 0 && flexTotal > 0) {
        for (auto& it : items)
            it.h += spare * it.flex / flexTotal;
        spare = 0;
    }
    int row = static_cast<int>(childAlignment) / 3;  // 0 upper, 1 middle, 2 lower
    int col = static_cast<int>(childAlignment) % 3;  // 0 left, 1 centre, 2 right
    // Leftover height of 60 moves the stack down by 0, 30 or 60 for upper, middle or lower.
    float y = padding.top + (spare > 0 ? spare * 0.5f * static_cast<float>(row) : 0.0f);

    for (auto& it : items) {
        Transform* t = it.t;
        float x = padding.left + std::max(0.0f, innerW - it.w) * 0.5f * static_cast<float>(col);
        // Anchor each child to the top-left corner so positions read as insets from it.
        t->SetAnchors({0, 1}, {0, 1});
        Vector2 sd = t->sizeDelta();
        if (childControlWidth) sd.x = it.w;
        if (childControlHeight) sd.y = it.h;
        t->SetSizeDelta(sd);
        // Read back because an axis the group does not control keeps the child's own size.
        float w = t->size().x, h = t->size().y;
        Vector2 pv = t->pivot();
        // Converts the top-left inset to the pivot's position, with y negative going down: inset
        // 10, height 40 and pivot 0.5 give -30.
        t->SetAnchoredPosition({x + pv.x * w, -(y + (1 - pv.y) * h)});
        y += h + spacing;
    }
    // Hashed again because the layout may have resized children; the earlier hash would trigger
    // another layout next frame.
    signature_ = Signature();
}

void ContentSizeFitter::Fit() {
    if (verticalFit != FitMode::PreferredSize) return;
    auto* group = GetComponent<VerticalLayoutGroup>();
    if (!group) return;
    float want = group->preferredHeight();
    Transform* t = transform();
    float have = t->size().y;
    // Adds the difference instead of assigning the height, since sizeDelta need not equal the
    // size. The tolerance stops rounding noise from causing rewrites.
    if (std::fabs(want - have) > 1e-3f) t->SetSizeDelta({t->sizeDelta().x, t->sizeDelta().y + (want - have)});
}

}  // namespace tl
