/*
 * Each popup is a MakePopup card: its component goes on the root, while pictures and labels hang
 * from the card. The three builders return that component, and BuildMessagePopups runs them in
 * drawing order, because a later sibling is drawn over an earlier one. Fixed captions are bound to
 * text tags through Localize, so only the message text is left to be set at run time.
 */
#include "scenes/game/MessagePopups.h"

#include "flow/GameManager.h"
#include "flow/PopupLoading.h"
#include "flow/PopupMessage.h"
#include "flow/PopupNoInternet.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/LocalizedText.h"
#include "ui/UiBuild.h"

using namespace tl;

using namespace UiBuild;

namespace {

// The green OK pill, pressing into handler while target lives.
template <typename T>
void OkButton(const char* name, Transform* card, Vector2 pos, T* target, void (T::*handler)()) {
    Image* img = Picture(name, card, "art/popup/button_green.svg", pos, {460, 170});
    // The button gets its presses through this image, so the image has to take raycasts.
    img->SetRaycastTarget(true);
    Button* button = img->gameObject()->AddComponent<Button>();
    button->SetTargetGraphic(img);
    Localize(Label("Caption", img->transform(), {0, 8}, {400, 120}, "", 72, Color::white()), "txt-ok")
        ->SetOutlineWidth(2);
    // The listener keeps a Ref and not the raw pointer, so a press that arrives after the popup is
    // destroyed does nothing.
    Ref<T> ref = target;
    button->onClick.AddListener([ref, handler] {
        if (ref) (ref.get()->*handler)();
    });
}

PopupLoading* BuildLoading(Transform* parent) {
    auto [root, card] = MakePopup("PopupLoading", parent, {480, 480});
    auto* pop = root->AddComponent<PopupLoading>();
    // The caption is a sibling of the spinner and not its child, so turning or scaling this
    // transform leaves the text alone.
    pop->imgLoading = Picture("Spinner", card, "art/popup/spinner.svg", {0, 40}, {250, 250})->transform();
    Localize(Label("Caption", card, {0, -160}, {420, 80}, "", 52, kSoftWhite), "txt-loading");
    return pop;
}

PopupMessage* BuildMessage(Transform* parent) {
    auto [root, card] = MakePopup("PopupMessage", parent, {800, 640});
    auto* pop = root->AddComponent<PopupMessage>();
    // Unlike the other labels this one has no text tag: it starts empty and is filled through
    // txtMessage.
    pop->txtMessage = Label("Message", card, {0, 90}, {700, 300}, "", 58, kSoftWhite);
    OkButton("MessageOk", card, {0, -180}, pop, &PopupMessage::OnClick_OK);
    return pop;
}

PopupNoInternet* BuildNoInternet(Transform* parent) {
    auto [root, card] = MakePopup("PopupNoInternet", parent, {800, 1000});
    auto* pop = root->AddComponent<PopupNoInternet>();
    Localize(PopupTitle(card, "", 84, kGold), "txt-no-connection")->SetOutlineWidth(3);
    Picture("Icon", card, "art/popup/no_connection.svg", {0, 190}, {260, 260});
    Localize(Label("Message", card, {0, -70}, {700, 160}, "", 54, kSoftWhite), "txt-no-connection-message");
    OkButton("NoInternetOk", card, {0, -290}, pop, &PopupNoInternet::OnClick_OK);
    return pop;
}

}  // namespace

MessagePopups BuildMessagePopups(Transform* parent, GameManager* gm) {
    MessagePopups built{};
    built.message = BuildMessage(parent);
    built.noInternet = BuildNoInternet(parent);
    // Last, so the spinner stands above a message it waits with.
    built.loading = BuildLoading(parent);
    // Without a manager the notice is still built and returned to the caller.
    if (gm) gm->popupNoInternet = built.noInternet;
    return built;
}
