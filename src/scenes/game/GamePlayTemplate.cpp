#include "scenes/game/GamePlayTemplate.h"

#include <map>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "puzzle/PuzzleHooks.h"
#include "puzzle/board/Block.h"
#include "puzzle/board/BlockAnimation.h"
#include "puzzle/board/GameBoardGenerator.h"
#include "puzzle/hold/HelpSaveBlock.h"
#include "puzzle/hold/SaveBlockParent.h"
#include "puzzle/play/GamePlay.h"
#include "puzzle/play/GamePlayUI.h"
#include "puzzle/play/ScoreManager.h"
#include "puzzle/progress/BlockData.h"
#include "puzzle/progress/GameProgressManager.h"
#include "puzzle/rotation/ShapeParent.h"
#include "puzzle/rotation/ShapeRotationControl.h"
#include "puzzle/tray/BlockShapeSpawner.h"
#include "puzzle/tray/ShapeInfo.h"
#include "puzzle/tray/ShapeLooks.h"
#include "puzzle/tray/ShapeTable.h"
#include "puzzle/tutorial/HelpNewControl.h"
#include "scenes/game/ClearEffectsArt.h"
#include "scenes/game/DragOnTop.h"
#include "scenes/game/GameBackdrop.h"
#include "scenes/game/GamePlayLayout.h"
#include "scenes/game/GameSceneArt.h"
#include "scenes/game/ModesArt.h"
#include "scenes/game/PausePopups.h"
#include "scenes/game/RotationLayout.h"
#include "scenes/game/ShapeFit.h"
#include "scenes/game/TutorialLayout.h"
#include "sound/GameSounds.h"
#include "ui/LocalizedText.h"
#include "ui/ThemeManager.h"
#include "ui/UiBuild.h"

using namespace tl;

using namespace UiBuild;

namespace {

// The play area's units: the board's cells are 56 across at a pitch of 61, the board's centre
// is the origin. The reference 1080 x 1920 portrait screen shows the play area at 1.8 layout
// units per play unit, so the board fills most of a phone's width.
constexpr float kPlayScale = 1.8f;
constexpr float kCell = 56, kPitch = 61;
constexpr float kBoardSide = 8 * kPitch - (kPitch - kCell) + 34;  // the cells and the frame's rim
constexpr float kTrayY = -407, kSlotX = 190, kSlot = 176, kHold = 150;
// Resting in the tray a shape is at 0.6 of the board's size; the room a shape may take in a tray
// slot and in the hold slot, inside their rims (a longer shape draws its blocks closer).
constexpr float kTrayShapeScale = 0.6f;
constexpr Vector2 kSlotRoom{150, 150}, kHoldRoom{124, 124};

// The two arrangements (GamePlayLayout): what must show, and where the hold slot and the
// rotation button go. Portrait: in a row under the tray, the button under the left slot.
// Wide: either side of the tray.
constexpr float kPortraitHoldY = kTrayY - kSlot / 2 - 27 - kHold / 2;
constexpr float kBoardTop = kBoardSide / 2;
const GamePlayLayout::Arrangement kPortrait{
    {-300, kPortraitHoldY - kHold / 2, 600, kBoardTop - (kPortraitHoldY - kHold / 2)},
    {0, kPortraitHoldY},
    {-kSlotX, kPortraitHoldY}};
constexpr float kWideX = 410;  // clear of the tray with the rotation counter beside the button
const GamePlayLayout::Arrangement kWide{
    {-500, kTrayY - kSlot / 2 - 10, 1000, kBoardTop + 10 - (kTrayY - kSlot / 2 - 10)},
    {kWideX, kTrayY},
    {-kWideX, kTrayY}};

// The rest in layout units of the canvas. Portrait: the top bar takes a band of 232 from the top
// edge (best score, score, the pause button in the corner) and 12 stay free at the bottom, which
// on the reference screen gives the play area exactly its 1.8. Wide: 40 free above and below,
// each side margin at least 520 (the score under the pause button on the left).
GamePlayLayout::Numbers LayoutNumbers() {
    GamePlayLayout::Numbers n;
    n.referenceScale = kPlayScale;
    n.maxScale = 3;
    n.portrait = kPortrait;
    n.wide = kWide;
    n.topBand = 232;
    n.bottomMargin = 12;
    n.wideMargin = 40;
    n.sideReserve = 520;
    n.pause = {120, 130};
    n.bestFromTop = 58;
    n.scoreFromTop = 156;
    n.wideBestFromTop = 300;
    n.wideScoreFromTop = 398;
    return n;
}
const char* kCellTemplate = "TLM/Cell";

// Built shape templates of the current game-play object, by kind: what copies link their
// turned form to.
std::map<int, Ref<ShapeInfo>>& Templates() {
    static std::map<int, Ref<ShapeInfo>> templates;
    return templates;
}

Image* StretchedPicture(const char* name, Transform* parent, const std::string& art) {
    Image* img = Picture(name, parent, art, {0, 0}, {0, 0});
    img->transform()->SetAnchors({0, 0}, {1, 1});
    return img;
}

std::string ArtOf(const ShapeDef& def) {
    return "art/" + (def.art.empty() ? std::string("blocks/block-blue") : def.art) + ".svg";
}

void RegisterLooks(const ShapeTable& table) {
    for (const ShapeDef& def : table.shapes())
        ShapeLooks::Register({def.id, Sprite::Load(ArtOf(def)), def.clearColor});
}

GameObject* BuildShape(const ShapeDef& def, Transform* parent) {
    GameObject* go = GameObject::Create("Shape" + std::to_string(def.id), parent);
    go->layer = kLayerShapes;
    int rows = 0, cols = 0;
    for (const BlockOffset& b : def.blocks) {
        rows = std::max(rows, b.row + 1);
        cols = std::max(cols, b.column + 1);
    }
    Vector2 size{cols * kPitch - (kPitch - kCell), rows * kPitch - (kPitch - kCell)};
    go->transform()->SetSizeDelta(size);
    SpritePtr sprite = Sprite::Load(ArtOf(def));
    for (const BlockOffset& b : def.blocks) {
        std::string name = "Block-" + std::to_string(b.row) + "-" + std::to_string(b.column);
        // Centre the piece on its own origin, so it sits in the middle of its slot.
        Vector2 pos{b.column * kPitch - (size.x - kCell) / 2, -b.row * kPitch + (size.y - kCell) / 2};
        Image* img = Picture(name.c_str(), go->transform(), "", pos, {kCell, kCell});
        img->SetSprite(sprite);
    }
    auto* box = go->AddComponent<BoxCollider2D>();
    box->SetSize(size);
    auto* info = go->AddComponent<ShapeInfo>();
    info->ShapeID = def.id;
    info->breakBlock_Color = def.clearColor;
    if (def.next >= 0)
        if (auto it = Templates().find(def.next); it != Templates().end())
            info->nextRotationShapeInfo = it->second;
    auto* fit = go->AddComponent<ShapeSlotFit>();
    fit->restScale = kTrayShapeScale;
    fit->fullScale = 1;  // the board's BlockSize
    DragOnTop::AddLayer(go);
    return go;
}

GameObject* BuildCell(Transform* parent) {
    GameObject* go = GameObject::Create("Cell", parent);
    go->layer = kLayerCells;
    go->transform()->SetSizeDelta({kCell, kCell});
    auto* frame = go->AddComponent<Image>();
    frame->SetSprite("art/blocks/cell-empty.svg");
    frame->SetRaycastTarget(false);
    auto* box = go->AddComponent<BoxCollider2D>();
    box->SetSize({kCell, kCell});
    auto* data = go->AddComponent<BlockData>();
    auto* cell = go->AddComponent<Block>();
    cell->blockData = data;
    cell->frameImage = frame;
    cell->blockImage = StretchedPicture("Piece", go->transform(), "");
    cell->blockImage->SetColor(cell->colorDeactive);
    cell->blockFaded = StretchedPicture("Faded", go->transform(), "art/blocks/cell-faded.svg");
    cell->blockFaded->SetColor(Color(1, 1, 1, 0));
    cell->blockHint = StretchedPicture("Hint", go->transform(), "art/blocks/cell-hint.svg");
    cell->blockHint->SetEnabled(false);
    AddBombCounter(go, cell, kCell);
    go->AddComponent<BlockAnimation>();
    AddCellBurst(go, cell);
    ThemeTags::TagTree(go);
    return go;
}

GameObject* BuildGamePlay(Transform* parent) {
    const ShapeTable& table = ShapeTable::Default();
    GameObject* root = GameObject::Create("GamePlay", parent);
    root->transform()->SetAnchors({0, 0}, {1, 1});
    root->transform()->SetSizeDelta({0, 0});

    // The play area takes every press; the controller finds the shape under it itself.
    Image* catcher = StretchedPicture("InputCatcher", root->transform(), "");
    catcher->SetColor(Color::clear());
    catcher->SetRaycastTarget(true);

    auto* play = root->AddComponent<GamePlay>();
    auto* board = root->AddComponent<GameBoardGenerator>();
    auto* spawner = root->AddComponent<BlockShapeSpawner>();
    auto* score = root->AddComponent<ScoreManager>();
    auto* ui = root->AddComponent<GamePlayUI>();
    auto* rotation = root->AddComponent<ShapeRotationControl>();
    auto* help = root->AddComponent<HelpNewControl>();
    auto* helpSave = root->AddComponent<HelpSaveBlock>();
    root->AddComponent<GameProgressManager>();  // the snapshot written on every pause

    // The top bar; GamePlayLayout hangs it from the top edge.
    // The best score reads "BEST 2480": the caption ends left of the middle, the digits start right of it.
    score->txtBestScore =
        MakeNumberFont("Best", root->transform(), {0, 0}, 56, DigitStyle::Gold, NumberFont::Alignment::Left);
    Text* bestCaption =
        Localize(Label("BestCaption", root->transform(), {0, 0}, {220, 60}, "", 40, kGold), "txt-best");
    bestCaption->SetAlignment(TextAnchor::MiddleRight);
    bestCaption->transform()->SetPivot({1, 0.5f});
    score->txtScore = MakeNumberFont("Score", root->transform(), {0, 0}, 120, DigitStyle::White,
                                     NumberFont::Alignment::Center);
    BuildPauseButton(root->transform(), ui, play);

    // The play area: board, tray, hold slot and rotation button, scaled as one to the screen.
    GameObject* area = GameObject::Create("PlayArea", root->transform());
    area->transform()->SetLocalScale({kPlayScale, kPlayScale, 1});
    Image* frame = Picture("BoardFrame", area->transform(), "art/blocks/board-frame.svg", {0, 0},
                           {kBoardSide, kBoardSide});
    frame->SetType(Image::Type::Sliced);
    if (auto s = frame->sprite()) s->SetBorder({30, 30, 30, 30});
    GameObject* content = GameObject::Create("BoardContent", area->transform());

    board->TotalRows = 8;
    board->TotalColumns = 8;
    board->BoardContent = content->transform();
    board->emptyBlockTemplate = kCellTemplate;

    // Tray: frames first (drawn below), then the three slots that hold only shapes.
    GameObject* tray = GameObject::Create("Tray", area->transform());
    tray->transform()->SetAnchoredPosition({0, kTrayY});
    for (int i = 0; i < 3; ++i)
        Picture("SlotFrame", tray->transform(), "art/blocks/tray-slot.svg", {(i - 1) * kSlotX, 0},
                {kSlot, kSlot});
    for (int i = 0; i < 3; ++i) {
        GameObject* slot = GameObject::Create("Slot" + std::to_string(i), tray->transform());
        slot->transform()->SetAnchoredPosition({(i - 1) * kSlotX, 0});
        slot->AddComponent<SlotBox>()->inner = kSlotRoom;
        auto* parentComp = slot->AddComponent<ShapeParent>();
        parentComp->shapeParentID = i;
        spawner->ShapeContainers.emplace_back(slot->transform());
        spawner->lstSaveBlockID.push_back({i});
        rotation->shapeParents.emplace_back(parentComp);
    }

    BuildTimerBar(area->transform(), play, (-kBoardTop + kTrayY + kSlot / 2) / 2, kBoardSide - 40);

    GameObject* holdArea = GameObject::Create("HoldArea", area->transform());
    holdArea->transform()->SetAnchoredPosition(kPortrait.hold);
    Picture("HoldFrame", holdArea->transform(), "art/blocks/hold-slot.svg", {0, 0}, {kHold, kHold});
    Image* highlight = Picture("HoldHighlight", holdArea->transform(), "art/blocks/hold-highlight.svg",
                               {0, 0}, {kHold + 10, kHold + 10});
    highlight->gameObject()->SetActive(false);
    GameObject* hold = GameObject::Create("HoldSlot", holdArea->transform());
    hold->layer = kLayerHold;
    hold->transform()->SetSizeDelta({kHold, kHold});
    hold->AddComponent<BoxCollider2D>()->SetSize({kHold, kHold});
    hold->AddComponent<SlotBox>()->inner = kHoldRoom;
    auto* holdParent = hold->AddComponent<ShapeParent>();
    holdParent->shapeParentID = -1;
    auto* save = hold->AddComponent<SaveBlockParent>();
    save->shapeParent = holdParent;
    holdParent->saveBlockParent = save;

    rotation->objBoxSaveHighlight = highlight->gameObject();
    rotation->rotationMode = false;  // every game starts with the rotation mode off
    rotation->spawner = spawner;
    // The rotation button (rotation->btnRotaion), counter, badges, offer popup, hold-hint hand.
    RotationParts rotationParts =
        BuildRotationParts(root->transform(), rotation, helpSave, holdParent, kPortrait.rotation);

    // Shape templates: inactive instances the rules read (rotation links), one per kind.
    GameObject* templates = GameObject::Create("ShapeTemplates", root->transform());
    templates->SetActive(false);
    Templates().clear();
    std::vector<ShapeInfo*> built;
    for (const ShapeDef& def : table.shapes()) {
        GameObject* go = BuildShape(def, templates->transform());
        auto* info = go->GetComponent<ShapeInfo>();
        Templates()[def.id] = info;
        built.push_back(info);
    }
    for (size_t i = 0; i < built.size(); ++i) {
        const ShapeDef& def = table.shapes()[i];
        if (def.next >= 0) built[i]->nextRotationShapeInfo = Templates()[def.next];
        spawner->shapeBlockList.ShapeBlocks.push_back(
            {def.id, built[i], "TLM/Shape/" + std::to_string(def.id), def.weight});
    }
    // The harder list: shapes of four blocks and more come twice as often.
    spawner->shapeBlockList_Plus = spawner->shapeBlockList;
    for (size_t i = 0; i < built.size(); ++i)
        if (table.shapes()[i].blocks.size() >= 4)
            spawner->shapeBlockList_Plus.ShapeBlocks[i].spawnProbability *= 2;
    spawner->shapeRotationControl = rotation;
    spawner->saveContainers = save;
    spawner->gamePlay = play;
    spawner->shapeBlockPoolCount = 1;
    spawner->shapeBlockScale = kTrayShapeScale;
    // The slots keep their records when shapes close up, so a closed-up shape would be taken
    // for a turned one and turned back into its neighbour's kind: shapes stay in their slots.
    spawner->isReorderShapes = false;

    // The failure notice.
    GameObject* alert = GameObject::Create("Alert", root->transform());
    alert->transform()->SetSizeDelta({900, 200});
    Image* alertBack = alert->AddComponent<Image>();
    alertBack->SetSprite("art/blocks/board-frame.svg");
    alertBack->SetType(Image::Type::Sliced);
    alertBack->SetRaycastTarget(false);
    GameObject* alertTextGo = GameObject::Create("Text", alert->transform());
    alertTextGo->transform()->SetAnchors({0, 0}, {1, 1});
    alertTextGo->transform()->SetSizeDelta({0, 0});
    Text* alertText = alertTextGo->AddComponent<Text>();
    alertText->SetFont(UiBuild::kInterfaceFont);
    alertText->SetFontStyle(FontStyle::Bold);
    alertText->SetFontSize(90);
    alertText->SetAlignment(TextAnchor::MiddleCenter);
    alertText->SetColor(Color::FromRGBA8(255, 214, 102));
    alertText->SetRaycastTarget(false);
    alert->SetActive(false);
    ui->alertWindow = alert;
    ui->txtAlertText = alertText;
    ClearEffectsParts effects = BuildClearEffects(root->transform(), frame->transform(), play, score);

    // The first-play tutorial deals into the middle slot and lifts the rotation button.
    TutorialParts tutorial =
        BuildTutorial(help, area->transform(), spawner->ShapeContainers[1].get(),
                      rotation->btnRotaion ? rotation->btnRotaion->gameObject() : nullptr);
    help->shapeRotation = rotation;

    auto* layout = root->AddComponent<GamePlayLayout>();
    layout->numbers = LayoutNumbers();
    layout->playArea = area->transform();
    layout->pauseButton = root->transform()->Find("PauseButton");
    layout->best = score->txtBestScore->transform();
    layout->bestCaption = bestCaption->transform();
    layout->score = score->txtScore->transform();
    layout->holdArea = holdArea->transform();
    if (rotationParts.button) layout->rotationButton = rotationParts.button->transform();
    if (rotationParts.counter) layout->rotationRiders.emplace_back(rotationParts.counter);
    layout->boardFollowers = {alert->transform()};
    if (effects.banners) layout->boardFollowers.emplace_back(effects.banners);
    if (tutorial.overlay) layout->covers.emplace_back(tutorial.overlay);
    for (Transform* mark : {tutorial.buttonRing, tutorial.buttonHand})
        if (mark) layout->rotationMarks.emplace_back(mark);

    auto* onTop = root->AddComponent<DragOnTop>();
    onTop->play = play;
    if (tutorial.hands) onTop->hideWhileHeld.emplace_back(tutorial.hands);
    if (rotationParts.hand) onTop->hideWhileHeld.emplace_back(rotationParts.hand);

    // A new game shows once its board is there (the last game's still copy stands till then).
    root->AddComponent<CanvasGroup>()->SetAlpha(0);
    root->AddComponent<ShowWhenBoardBuilt>();

    play->shapeRotationControl = rotation;
    play->helpNewControl = help;
    play->helpSaveBlock = helpSave;
    play->saveBox = save;
    play->boardGenerator = board;
    play->spawner = spawner;
    play->scoreManager = score;
    play->layerMask = Physics2D::LayerBit(kLayerCells);
    play->layerMaskTestSave = Physics2D::LayerBit(kLayerHold);
    play->layerMaskShapes = Physics2D::LayerBit(kLayerShapes);
    play->blockPlaceSound = GameSounds::Get("place");
    play->blockSelectSound = GameSounds::Get("pick");
    play->blockNotPlacedSound = GameSounds::Get("drop_fail");
    play->clipGameStart = GameSounds::Get("start");
    play->clipFailGame = GameSounds::Get("fail");
    play->lineClears = {GameSounds::Get("clear1"), GameSounds::Get("clear2"), GameSounds::Get("clear3")};
    play->MaxAllowedRescuePerGame = 1;
    return root;
}

}  // namespace

void RegisterGamePlayTemplate() {
    const ShapeTable& table = ShapeTable::Default();
    if (table.empty()) Debug::LogError("GamePlay template: the shape table is empty");
    RegisterLooks(table);
    Resources::RegisterTemplate(kCellTemplate, [](Transform* parent) { return BuildCell(parent); });
    for (const ShapeDef& def : table.shapes()) {
        int id = def.id;
        Resources::RegisterTemplate("TLM/Shape/" + std::to_string(id),
                                    [id](Transform* parent) -> GameObject* {
                                        const ShapeDef* d = ShapeTable::Default().Find(id);
                                        return d ? BuildShape(*d, parent) : nullptr;
                                    });
    }
    RegisterPuzzleHooks();
    Resources::RegisterTemplate("TLM/GamePlay", [](Transform* parent) { return BuildGamePlay(parent); });
}
