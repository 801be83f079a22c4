/*
 * Turns an integer into a row of digit images. SetNumber stores the value and RebuildText extracts
 * its digits, has GetImages match the number of elements, gives each its sprite and size and adds
 * up textWidth_. UpdatePosition runs last because it needs both the finished sizes and the total
 * width. Surplus elements go to trashs_ and are taken from there before new ones are created.
 */
#include "ui/NumberFont.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"

using namespace tl;

void NumberFont::SetNumber(int value) {
    number_ = value;
    RebuildText();
}

void NumberFont::RebuildText() {
    // Digits only: a negative value shows its magnitude.
    char digits[16];
    int count = 0;
    {
        std::string text = std::to_string(number_);
        for (char ch : text)
            if (ch >= '0' && ch <= '9' && count < 16) digits[count++] = ch;
    }
    GetImages(static_cast<size_t>(count));

    // The anchor fixes which point of the component's own rectangle the row is measured from: left
    // edge, centre or right edge, each at half height.
    Vector2 anchor{0, 0};
    switch (alignment) {
        case Alignment::Left:
            anchor = {0, 0.5f};
            break;
        case Alignment::Center:
            anchor = {0.5f, 0.5f};
            break;
        case Alignment::Right:
            anchor = {1, 0.5f};
            break;
    }

    textWidth_ = 0;
    for (int i = 0; i < count; ++i) {
        Image* img = imgTexts_[i].get();
        if (!img) continue;
        const auto& sprite = bitmaps[digits[i] - '0'];
        img->SetSprite(sprite);
        Transform* t = img->transform();
        t->SetAnchors(anchor, anchor);
        // With the pivot on the left edge, UpdatePosition can place each digit by its left side
        // and advance by its width.
        t->SetPivot({0, 0.5f});
        float width = 0;
        if (sprite && sprite->size().y > 0) {
            img->gameObject()->name = Debug::FormatIndexed(FORMAT_NAME, {sprite->name()});
            // The height is fixed and the width follows the sprite's proportions: a 40 by 80
            // sprite at height 60 becomes 60 / 80 * 40 = 30 wide. Without a usable sprite the
            // width stays 0.
            width = static_cast<float>(sizeHight) / sprite->size().y * sprite->size().x;
        } else {
            Debug::LogWarning("NumberFont '{0}': no image for digit {1}", gameObject()->name, digits[i]);
        }
        t->SetSizeDelta({width, static_cast<float>(sizeHight)});
        textWidth_ += width;
        if (i > 0) textWidth_ += static_cast<float>(space);
    }
    UpdatePosition();
}

void NumberFont::GetImages(size_t count) {
    while (imgTexts_.size() > count) {
        // This copy keeps hold of the element after the erase has removed its entry.
        Ref<Image> first = imgTexts_.front();
        imgTexts_.erase(imgTexts_.begin());
        Pooling_DestroyImage(first.get());
    }
    while (imgTexts_.size() < count) {
        Image* img = Pooling_CreateImage();
        if (!img) return;
        imgTexts_.push_back(img);
    }
}

void NumberFont::UpdatePosition() {
    float x = 0;
    // The start is the row's left end. Three digits of 30 with a space of 4 are 98 wide: centred
    // they start at -49, -15 and 19 and end at 49; right-aligned they start at -98 and end at 0.
    if (alignment == Alignment::Right) x = -textWidth_;
    if (alignment == Alignment::Center) x = -textWidth_ / 2;
    for (auto& ref : imgTexts_) {
        Image* img = ref.get();
        if (!img) continue;
        img->transform()->SetAnchoredPosition({x, 0});
        x += img->transform()->sizeDelta().x + static_cast<float>(space);
    }
}

Image* NumberFont::Pooling_CreateImage() {
    Image* img = nullptr;
    // Entries whose image no longer exists are dropped on the way to a usable one.
    while (!trashs_.empty() && !img) {
        img = trashs_.front().get();
        trashs_.erase(trashs_.begin());
    }
    if (!img) {
        GameObject* go = GameObject::Create("BitmapFont", transform());
        img = go->AddComponent<Image>();
        // The template's look is copied only on creation; a recycled element keeps what it was
        // given then.
        if (Image* tmpl = digitTemplate.get()) {
            img->SetColor(tmpl->color());
            img->SetRaycastTarget(tmpl->raycastTarget());
            Transform* src = tmpl->transform();
            go->transform()->SetLocalScale(src->localScale());
            go->transform()->SetLocalRotation(src->localRotation());
        } else {
            img->SetRaycastTarget(false);
        }
    }
    img->gameObject()->SetActive(true);
    return img;
}

void NumberFont::Pooling_DestroyImage(Image* image) {
    if (!image) return;
    if (static_cast<int>(trashs_.size()) > kMaxPooled - 1) {
        Destroy(image->gameObject());
        return;
    }
    image->gameObject()->SetActive(false);
    trashs_.push_back(image);
}
