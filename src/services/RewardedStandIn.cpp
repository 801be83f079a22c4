#include "services/RewardedStandIn.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/FixResolutionCanvas.h"
#include "ui/LocalizedText.h"
#include "ui/UiBuild.h"

using namespace UiBuild;

namespace {

tl::Ref<RewardedStandIn>& Showing() {
    static tl::Ref<RewardedStandIn> current;
    return current;
}

}  // namespace

RewardedStandIn* RewardedStandIn::Current() {
    RewardedStandIn* s = Showing().get();
    return s && !s->finished_ ? s : nullptr;
}

RewardedStandIn* RewardedStandIn::Show(std::string where, std::function<void(bool)> onComplete,
                                       float seconds) {
    tl::BuildScope scope;
    tl::GameObject* root = tl::GameObject::Create("RewardedStandIn");
    auto* canvas = root->AddComponent<tl::Canvas>();
    canvas->SetSortingOrder(kSortingOrder);
    auto* scaler = root->AddComponent<tl::CanvasScaler>();
    scaler->SetReferenceResolution({1080, 1920});
    // Narrower than the 9:16 reference fits the width, wider fits the height: the whole card
    // shows on any window.
    auto* fix = root->AddComponent<FixResolutionCanvas>();
    fix->factors = {{"Portrait", 0.5625f, 0}, {"Wide", 0.75f, 1}};
    auto* ad = root->AddComponent<RewardedStandIn>();
    ad->where_ = std::move(where);
    ad->onComplete_ = std::move(onComplete);
    // A negative length becomes 0, and a length of 0 finishes as earned on the first Update.
    ad->seconds_ = ad->remaining_ = std::max(0.0f, seconds);

    tl::Transform* t = root->transform();
    // The backdrop takes every touch: nothing behind the video can be pressed.
    tl::Image* back = Stretched("Backdrop", t)->AddComponent<tl::Image>();
    back->SetSprite(std::string("art/ads/standin-backdrop.svg"));
    back->SetRaycastTarget(true);

    Localize(Label("Sponsor", t, {0, 780}, {900, 80}, "", 48, tl::Color::FromRGBA8(190, 180, 255)),
             "txt-ad-sponsor");
    Picture("Screen", t, "art/ads/standin-screen.svg", {0, 120}, {940, 1180});
    tl::Image* logo = Picture("Logo", t, "art/ui/logo.svg", {0, 330}, {440, 440});
    ad->imgLogo = logo->transform();
    Label("Title", t, {0, 20}, {900, 140}, "Tessaloom", 120, tl::Color::FromRGBA8(255, 214, 102))
        ->SetOutlineWidth(4);
    Localize(Label("Pitch", t, {0, -130}, {880, 180}, "", 60, tl::Color::white()), "txt-ad-pitch");
    tl::Image* bar = Picture("BarBack", t, "art/ui/loading_bar_back.svg", {0, -360}, {760, 60});
    bar->SetType(tl::Image::Type::Sliced);
    tl::Image* fill = Picture("BarFill", bar->transform(), "art/ui/loading_bar_fill.svg", {0, 0}, {740, 44});
    fill->SetType(tl::Image::Type::Filled);
    fill->SetFillMethod(tl::Image::FillMethod::Horizontal);
    fill->SetFillOrigin(tl::Image::Origin::Left);
    fill->SetFillAmount(0);
    ad->imgProgress = fill;
    Localize(Label("Reward", t, {0, -560}, {900, 90}, "", 50, tl::Color::FromRGBA8(190, 180, 255)),
             "txt-ad-reward");

    Picture("CountdownRing", t, "art/ads/countdown.svg", {400, 790}, {150, 150});
    ad->txtCountdown = Label("Countdown", t, {400, 790}, {150, 150}, "", 72, tl::Color::white());

    tl::Image* close = Picture("AdClose", t, "art/ads/close.svg", {-420, 790}, {130, 130});
    close->SetRaycastTarget(true);
    auto* button = close->gameObject()->AddComponent<tl::Button>();
    button->SetTargetGraphic(close);
    // The listener tests this Ref before it calls Close, instead of relying on a raw pointer.
    tl::Ref<RewardedStandIn> ref(ad);
    button->onClick.AddListener([ref] {
        if (ref) ref->Close();
    });

    // One on screen at a time: a newer request wins, the older reports not earned.
    if (RewardedStandIn* old = Current()) old->Close();
    Showing() = ad;
    ad->ShowCount();
    Debug::Log("Ads: stand-in rewarded video at '{0}' ({1} s)", ad->where_, ad->seconds_);
    return ad;
}

// Rounding up keeps 5 on the label with 4.2 s left and shows 0 only when the time is up. The text
// is set only when the whole number changes, and shown_ starts at -1 so the first call writes it.
// The bar moves on every call: 2 s left of 5 fills it to 0.6. A zero length counts as full, which
// avoids dividing by zero.
void RewardedStandIn::ShowCount() {
    int n = static_cast<int>(std::ceil(remaining_));
    if (n != shown_) {
        shown_ = n;
        if (txtCountdown) txtCountdown->SetText(std::to_string(n));
    }
    if (imgProgress) imgProgress->SetFillAmount(seconds_ > 0 ? 1 - remaining_ / seconds_ : 1);
}

void RewardedStandIn::Update() {
    if (finished_) return;
    // Held at 0, so a long frame cannot push the bar past full or the count below zero.
    remaining_ = std::max(0.0f, remaining_ - tl::Time::unscaledDeltaTime);
    ShowCount();
    if (tl::Transform* logo = imgLogo.get()) {
        // Swings between 0.95 and 1.05 about every 1.26 s (2 pi / 5), starting from 1 because it
        // follows the elapsed time.
        float k = 1 + 0.05f * std::sin((seconds_ - remaining_) * 5.0f);
        logo->SetLocalScale({k, k, 1});
    }
    if (remaining_ <= 0) Finish(true);
}

void RewardedStandIn::Close() {
    // Finish has the same guard; this one also keeps a second press out of the log.
    if (finished_) return;
    Debug::Log("Ads: stand-in rewarded video at '{0}' closed with {1} s left", where_, remaining_);
    Finish(false);
}

void RewardedStandIn::Finish(bool earned, bool destroy) {
    if (finished_) return;
    finished_ = true;
    if (destroy) tl::Destroy(gameObject());
    // Moved out first: the callback may request the next video.
    auto done = std::move(onComplete_);
    // A moved-from std::function has an unspecified state, so it is emptied explicitly.
    onComplete_ = nullptr;
    if (done) done(earned);
}

void RewardedStandIn::OnDestroy() {
    // Torn down before the end (a scene change): the reward was not earned.
    Finish(false, false);
}
