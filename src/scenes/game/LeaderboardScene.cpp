/*
 * Builds the leaderboard's two popups, the ranking and the profile where the player types a name,
 * and joins them to each other and to the end-of-game popup. BuildLeaderboard registers the
 * template for list rows, builds both popups and then sets the links that need both to exist. List
 * rows and the player's own row get their medal, frame and rank number from the same helper.
 * UseMessagePopups is a later step that gives both popups the loading and message popups, so it
 * needs the result of BuildLeaderboard.
 */
#include "scenes/game/LeaderboardScene.h"

#include <string>

#include "flow/PopupLoading.h"
#include "flow/PopupMessage.h"
#include "platform/core/Resources.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "rewards/PopupEndGame.h"
#include "rewards/leaderboard/LeaderboardServer.h"
#include "rewards/leaderboard/LeaderboardTexts.h"
#include "rewards/leaderboard/PopupLeaderboard.h"
#include "rewards/leaderboard/PopupLeaderboardProfile.h"
#include "rewards/leaderboard/RankRow.h"
#include "scenes/game/GameSceneArt.h"
#include "ui/UiBuild.h"

using namespace tl;
using namespace UiBuild;
using namespace Tessaloom::UI::Leaderboard;

namespace {

// BuildLeaderboard registers the row builder under this name and BuildRanking gives it to the
// popup as rowTemplate, so the two uses must stay the same.
constexpr const char* kRowTemplate = "TLM/LeaderboardUserItem";
constexpr const char* kArt = "art/leaderboard/";

// The ranking's layout, in card units from its centre.
constexpr float kCardW = 880, kCardH = 1600;
// Rows follow each other every 128 + 14 = 142 units.
constexpr float kRowW = 760, kRowH = 128, kRowGap = 14;
// Leaves 43 units above the player's own row, whose top edge is at -628 + 80 = -548.
constexpr float kListBottom = -505;
constexpr float kRankX = -300;
constexpr Color kOnGold = Color::FromRGBA8(90, 45, 0);
constexpr Color kScoreGold = Color::FromRGBA8(255, 214, 102);

std::string Art(const char* file) {
    return std::string(kArt) + file;
}

// A text that reads its tag again whenever it is shown, so a language chosen meanwhile shows.
class TaggedText : public Component {
  public:
    std::string tag;
    Ref<Text> text;
    // The reference is empty until Tagged fills it, so an enable that comes before that does
    // nothing.
    void OnEnable() override {
        if (text) text->SetText(LeaderboardText(tag));
    }
};

// Makes the label follow its language tag. The text is also set here at once, because an OnEnable
// that ran while the component was being added had neither tag nor text yet.
Text* Tagged(Text* text, const char* tag) {
    auto* t = text->gameObject()->AddComponent<TaggedText>();
    t->tag = tag;
    t->text = text;
    text->SetText(LeaderboardText(tag));
    return text;
}

// Stretches the picture as nine slices, so its corners keep their shape at any size. The border is
// set on the sprite, not on the image, so images holding the same sprite object share it and
// should pass the same value. An image without a sprite is left with the type alone.
Image* Sliced(Image* img, float border) {
    img->SetType(Image::Type::Sliced);
    if (auto s = img->sprite()) s->SetBorder({border, border, border, border});
    return img;
}

Button* MakeButton(Image* img) {
    img->SetRaycastTarget(true);
    auto* button = img->gameObject()->AddComponent<Button>();
    button->SetTargetGraphic(img);
    return button;
}

// The green OK pill.
Button* OkPill(const char* name, Transform* card, Vector2 pos) {
    Image* img = Picture(name, card, "art/popup/button_green.svg", pos, {460, 170});
    Button* button = MakeButton(img);
    Tagged(Label("Caption", img->transform(), {0, 8}, {400, 120}, "", 72, Color::white()),
           "txt-leaderboard-ok")
        ->SetOutlineWidth(2);
    return button;
}

// Keeps the text on a single line: with wrapping off, a long name shrinks from maxSize towards
// minSize instead of breaking into a second line.
Text* OneLine(Text* text, float maxSize, float minSize, TextAnchor anchor) {
    text->SetAlignment(anchor);
    text->SetWrap(false);
    text->SetResizeTextMaxSize(maxSize);
    text->SetResizeTextMinSize(minSize);
    text->SetResizeTextForBestFit(true);
    return text;
}

// What both kinds of row show of a rank: rays and medal, or the framed number with its suffix.
// Returns the frame.
GameObject* RankArt(RankRow* row, Transform* t, float size, DigitStyle digits) {
    Image* light = Picture("Light", t, "art/popup/rays.svg", {kRankX, 0}, {size * 1.5f, size * 1.5f});
    row->imgLight = light->transform();
    Image* frame = Picture("FrameRank", t, Art("frame_rank.svg"), {kRankX, 0}, {size, size});
    row->iconRank = Picture("IconRank", t, Art("medal_1.svg"), {kRankX, 4}, {size * 1.06f, size * 1.06f});
    row->spriteRank_1 = Sprite::Load(Art("medal_1.svg"));
    row->spriteRank_2 = Sprite::Load(Art("medal_2.svg"));
    row->spriteRank_3 = Sprite::Load(Art("medal_3.svg"));
    // The digit height is cut to a whole number: a frame of 104 gives 43 and one of 116 gives 48.
    // The number sits 8 units left of the frame's centre, which leaves some room for the suffix.
    NumberFont* number = MakeNumberFont("Rank", t, {kRankX - 8, 0}, static_cast<int>(size * 0.42f), digits,
                                        NumberFont::Alignment::Center);
    row->txtRank = number;
    Text* th = Label("Th", number->transform(), {0, size * 0.16f}, {60, 40}, "th", 30, Color::white());
    // With the pivot on the left edge, the x position marks where the suffix starts, not its
    // middle.
    th->transform()->SetPivot({0, 0.5f});
    th->SetAlignment(TextAnchor::MiddleLeft);
    th->SetOutlineWidth(2);
    th->SetOutlineColor(Color::FromRGBA8(36, 26, 99));
    row->txtTh = th;
    // All the rank art starts hidden, so a row shows no rank until one is set. The suffix needs no
    // entry here because it is a child of the number and hides with it.
    for (GameObject* go :
         {light->gameObject(), frame->gameObject(), row->iconRank->gameObject(), number->gameObject()})
        go->SetActive(false);
    return frame->gameObject();
}

// The template builder for one list row: its signature is the one RegisterTemplate is given, and
// it returns the row's root object.
GameObject* BuildUserItem(Transform* parent) {
    Image* bg = Sliced(Picture("UserItem", parent, Art("row.svg"), {0, 0}, {kRowW, kRowH}), 40);
    bg->SetRaycastTarget(true);  // the list drags from anywhere on a row
    auto* item = bg->gameObject()->AddComponent<UserItem>();
    Transform* t = bg->transform();
    // Made before the rank art and the texts so that it lies beneath them. It reaches 4 units past
    // the row on each side, which still fits in the 14 unit gap between rows.
    Image* select = Sliced(Picture("Select", t, Art("row_select.svg"), {0, 0}, {kRowW + 8, kRowH + 8}), 40);
    select->gameObject()->SetActive(false);
    item->imgSelect = select->gameObject();
    item->frameRank = RankArt(item, t, 104, DigitStyle::White);
    item->txtName = OneLine(Label("Name", t, {-30, 2}, {380, 80}, "", 46, Color::white()), 46, 28,
                            TextAnchor::MiddleLeft);
    item->txtScore =
        OneLine(Label("Score", t, {250, 2}, {220, 80}, "0", 50, kScoreGold), 50, 30, TextAnchor::MiddleRight);
    item->txtScore->SetOutlineWidth(2);
    item->txtScore->SetOutlineColor(Color::FromRGBA8(36, 26, 99));
    return bg->gameObject();
}

// Builds the player's own row as a child of the card, not of the scrolled content, so it stays in
// place while the list moves. It has a picture of its own for having no rank, at the same spot as
// the rank frame. The row starts hidden, and its profile link is set later by BuildLeaderboard.
MyItem* BuildMyItem(Transform* card) {
    Image* bg = Sliced(Picture("MyItem", card, Art("my_row.svg"), {0, -628}, {kRowW + 40, 160}), 44);
    auto* item = bg->gameObject()->AddComponent<MyItem>();
    Transform* t = bg->transform();
    item->frameRank = RankArt(item, t, 116, DigitStyle::White);
    Image* noRank = Picture("NoRank", t, Art("no_rank.svg"), {kRankX, 0}, {104, 104});
    noRank->gameObject()->SetActive(false);
    item->imgNoRank = noRank->gameObject();
    Tagged(Label("You", t, {-30, 40}, {380, 44}, "", 32, Color::FromRGBA8(140, 70, 0)), "txt-leaderboard-you")
        ->SetAlignment(TextAnchor::MiddleLeft);
    item->txtName =
        OneLine(Label("Name", t, {-30, -14}, {380, 70}, "", 46, kOnGold), 46, 28, TextAnchor::MiddleLeft);
    item->txtScore = OneLine(Label("Score", t, {260, 0}, {240, 90}, "0", 56, Color::white()), 56, 30,
                             TextAnchor::MiddleRight);
    item->txtScore->SetOutlineWidth(3);
    item->txtScore->SetOutlineColor(Color::FromRGBA8(150, 70, 0));
    bg->gameObject()->SetActive(false);
    return item;
}

Image* CloseButton(const char* name, Transform* card) {
    Image* close = PopupClose(name, card);
    close->SetRaycastTarget(true);
    return close;
}

PopupLeaderboard* BuildRanking(Transform* parent) {
    PopupParts p = MakePopup("PopupLeaderboard", parent, {kCardW, kCardH});
    auto* pop = p.root->AddComponent<PopupLeaderboard>();
    Tagged(PopupTitle(p.card, "", 84, kGold, kBandInset, kCloseRoom), "txt-leaderboard-title")
        ->SetOutlineWidth(3);
    Button* close = MakeButton(CloseButton("LeaderboardClose", p.card));
    OnClick(close, pop, &PopupLeaderboard::OnClick_Close);

    // The list fills the space from 24 units below the title band down to kListBottom. If top came
    // to 595, the height would be 595 + 505 = 1100 and the centre (595 - 505) / 2 = 45.
    float top = BandCentre(p.card) - kBandHeight / 2 - 24;
    float height = top - kListBottom;
    Vector2 listPos{0, (top + kListBottom) / 2};
    Sliced(Picture("ListBack", p.card, Art("list_back.svg"), listPos, {kRowW + 48, height}), 44);
    GameObject* view = GameObject::Create("ScrollList", p.card);
    view->transform()->SetAnchoredPosition(listPos);
    // Smaller than the backing by 8 units at each end, so rows are clipped inside its edge and not
    // on it.
    view->transform()->SetSizeDelta({kRowW + 40, height - 16});
    Image* catcher = view->AddComponent<Image>();  // takes the drags between rows
    catcher->SetColor(Color{0, 0, 0, 0});
    view->AddComponent<RectMask2D>();
    auto* scroll = view->AddComponent<ScrollRect>();
    GameObject* content = GameObject::Create("Content", view->transform());
    Transform* ct = content->transform();
    // Anchored along the view's top edge with its pivot there too, so the content is as wide as
    // the view and grows downwards as rows are added.
    ct->SetAnchors({0, 1}, {1, 1});
    ct->SetPivot({0.5f, 1});
    ct->SetSizeDelta({0, 0});
    auto* layout = content->AddComponent<VerticalLayoutGroup>();
    layout->padding = {0, 0, 14, 14};
    layout->spacing = kRowGap;
    layout->childAlignment = TextAnchor::UpperCenter;
    // Rows keep their own width of 760 and are centred in the 800 wide view, which leaves 20 units
    // on each side.
    layout->childControlWidth = false;
    layout->childForceExpandWidth = false;
    content->AddComponent<ContentSizeFitter>();
    scroll->SetContent(ct);
    pop->scrollList = scroll;
    pop->layoutGroup = ct;
    pop->rowTemplate = kRowTemplate;
    // Belongs to the card and not to the scrolled content, so it is neither laid out as a row nor
    // moved by scrolling.
    Text* empty = Tagged(Label("EmptyList", p.card, listPos, {kRowW, 200}, "", 46, kSoftWhite),
                         "txt-leaderboard-empty");
    empty->gameObject()->SetActive(false);
    pop->emptyList = empty->gameObject();

    pop->myItem = BuildMyItem(p.card);
    pop->urlAPI = LeaderboardServer::FetchTemplate();
    pop->perModeBoard = true;
    return pop;
}

// Builds the name entry popup. Its links to the ranking and the end-of-game popup stay unset here;
// BuildLeaderboard fills them in.
PopupLeaderboardProfile* BuildProfile(Transform* parent) {
    PopupParts p = MakePopup("PopupLeaderboardProfile", parent, {820, 1100});
    auto* pop = p.root->AddComponent<PopupLeaderboardProfile>();
    Tagged(PopupTitle(p.card, "", 80, kGold, kBandInset, kCloseRoom), "txt-leaderboard-profile-title")
        ->SetOutlineWidth(3);
    Button* close = MakeButton(CloseButton("ProfileClose", p.card));
    OnClick(close, pop, &PopupLeaderboardProfile::OnClick_Close);
    Picture("Avatar", p.card, Art("avatar.svg"), {0, 245}, {230, 230});
    Tagged(Label("Hint", p.card, {0, 50}, {720, 140}, "", 44, kSoftWhite), "txt-leaderboard-profile-hint");

    Image* box = Sliced(Picture("ProfileInput", p.card, "art/ui/input_box.svg", {0, -120}, {680, 140}), 40);
    box->SetRaycastTarget(true);
    // Left-aligned, so the caret starts where typing does.
    Vector2 inner{600, 110};
    Text* hint =
        Tagged(Label("Placeholder", box->transform(), {0, 0}, inner, "", 44, Color::FromRGBA8(150, 140, 210)),
               "txt-leaderboard-name-placeholder");
    hint->SetAlignment(TextAnchor::MiddleLeft);
    // Shares the placeholder's box and left alignment, so typed text begins where the hint did.
    // The 600 wide box leaves 40 units on each side of the 680 wide input picture, equal to its
    // slice border.
    Text* value = OneLine(Label("Text", box->transform(), {0, 0}, inner, "", 52, Color::white()), 52, 30,
                          TextAnchor::MiddleLeft);
    auto* field = box->gameObject()->AddComponent<InputField>();
    field->SetTargetGraphic(box);
    field->SetTextComponent(value);
    field->SetPlaceholder(hint);
    field->SetCharacterLimit(16);
    field->caretColor = kGold;
    pop->inputName = field;

    OnClick(OkPill("ProfileOK", p.card, {0, -345}), pop, &PopupLeaderboardProfile::OnClick_OK);
    pop->urlAPI = LeaderboardServer::SubmitAddress();
    pop->perModeBoard = true;
    return pop;
}

}  // namespace

// Both popups must already be built, as their pointers are used without a check. The method can be
// const because it changes the popups pointed to and not the struct itself.
void LeaderboardPopups::UseMessagePopups(PopupLoading* loading, PopupMessage* message) const {
    ranking->popupLoading = loading;
    ranking->popupMessage = message;
    profile->popupLoading = loading;
    profile->popupMessage = message;
}

// The end-of-game popup may be null: the profile then holds a null link and no callback is
// installed.
LeaderboardPopups BuildLeaderboard(Transform* parent, PopupEndGame* endGame) {
    // The check keeps a second build of the scene from registering the row template again.
    if (!Resources::HasTemplate(kRowTemplate)) Resources::RegisterTemplate(kRowTemplate, BuildUserItem);
    LeaderboardPopups built{};
    built.ranking = BuildRanking(parent);
    // Above the ranking: the name is asked for over it.
    built.profile = BuildProfile(parent);
    built.ranking->leaderboardProfile = built.profile;
    built.profile->popupLeaderboard = built.ranking;
    built.profile->popupEndGame = endGame;
    // The player's row is made inside BuildRanking, before the profile exists, so this link has to
    // wait until here.
    built.ranking->myItem->profile = built.profile;
    if (endGame) {
        // The end-of-game popup keeps this callback, so it captures a Ref and tests it at every
        // call instead of relying on a raw pointer.
        Ref<PopupLeaderboard> ref = built.ranking;
        endGame->showLeaderboard = [ref] {
            if (ref) ref->Show();
        };
    }
    return built;
}
