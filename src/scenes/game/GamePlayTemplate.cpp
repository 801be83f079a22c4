#include "scenes/game/GamePlayTemplate.h"

#include <map>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/Sprite.h"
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
#include "scenes/game/GameSceneArt.h"
#include "scenes/game/PausePopups.h"
#include "scenes/game/RotationLayout.h"
#include "scenes/game/TutorialLayout.h"
#include "sound/GameSounds.h"
#include "ui/UiBuild.h"

using namespace tl;

using namespace UiBuild;

namespace {

// Layout units of the reference 1080 x 1920 canvas. The play area is scaled so the
// 8 x 8 board of 56-unit cells fills most of a portrait phone's width.
constexpr float kPlayScale = 1.8f;
constexpr float kCell = 56, kPitch = 61;
constexpr Vector2 kBoardCentre{0, 145};
constexpr float kTrayY = -262, kSlotX = 190, kHoldY = -452;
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
    go->AddComponent<BlockAnimation>();
    AddCellBurst(go, cell);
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

    score->txtBestScore = MakeNumberFont("Best", root->transform(), {0, 880}, 56, DigitStyle::Gold,
                                         NumberFont::Alignment::Center);
    score->txtScore = MakeNumberFont("Score", root->transform(), {0, 770}, 120, DigitStyle::White,
                                     NumberFont::Alignment::Center);
    BuildPauseButton(root->transform(), ui, play);

    GameObject* area = GameObject::Create("PlayArea", root->transform());
    area->transform()->SetLocalScale({kPlayScale, kPlayScale, 1});
    float boardSide = 8 * kPitch - (kPitch - kCell) + 34;
    Image* frame = Picture("BoardFrame", area->transform(), "art/blocks/board-frame.svg", kBoardCentre,
                           {boardSide, boardSide});
    frame->SetType(Image::Type::Sliced);
    if (auto s = frame->sprite()) s->SetBorder({30, 30, 30, 30});
    GameObject* content = GameObject::Create("BoardContent", area->transform());
    content->transform()->SetAnchoredPosition(kBoardCentre);

    board->TotalRows = 8;
    board->TotalColumns = 8;
    board->BoardContent = content->transform();
    board->emptyBlockTemplate = kCellTemplate;

    // Tray: frames first (drawn below), then the three slots that hold only shapes.
    GameObject* tray = GameObject::Create("Tray", area->transform());
    tray->transform()->SetAnchoredPosition({0, kTrayY});
    for (int i = 0; i < 3; ++i)
        Picture("SlotFrame", tray->transform(), "art/blocks/tray-slot.svg", {(i - 1) * kSlotX, 0},
                {176, 176});
    for (int i = 0; i < 3; ++i) {
        GameObject* slot = GameObject::Create("Slot" + std::to_string(i), tray->transform());
        slot->transform()->SetAnchoredPosition({(i - 1) * kSlotX, 0});
        auto* parentComp = slot->AddComponent<ShapeParent>();
        parentComp->shapeParentID = i;
        spawner->ShapeContainers.emplace_back(slot->transform());
        spawner->lstSaveBlockID.push_back({i});
        rotation->shapeParents.emplace_back(parentComp);
    }

    GameObject* holdArea = GameObject::Create("HoldArea", area->transform());
    holdArea->transform()->SetAnchoredPosition({0, kHoldY});
    Picture("HoldFrame", holdArea->transform(), "art/blocks/hold-slot.svg", {0, 0}, {150, 150});
    Image* highlight =
        Picture("HoldHighlight", holdArea->transform(), "art/blocks/hold-highlight.svg", {0, 0}, {160, 160});
    highlight->gameObject()->SetActive(false);
    GameObject* hold = GameObject::Create("HoldSlot", holdArea->transform());
    hold->layer = kLayerHold;
    hold->transform()->SetSizeDelta({150, 150});
    hold->AddComponent<BoxCollider2D>()->SetSize({150, 150});
    auto* holdParent = hold->AddComponent<ShapeParent>();
    holdParent->shapeParentID = -1;
    auto* save = hold->AddComponent<SaveBlockParent>();
    save->shapeParent = holdParent;
    holdParent->saveBlockParent = save;

    rotation->objBoxSaveHighlight = highlight->gameObject();
    rotation->rotationMode = false;  // every game starts with the rotation mode off
    rotation->spawner = spawner;
    // The rotation button (rotation->btnRotaion), counter, badges, offer popup, hold-hint hand.
    BuildRotationParts(root->transform(), rotation, helpSave, holdParent);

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
    spawner->shapeBlockList_Plus = spawner->shapeBlockList;
    spawner->shapeRotationControl = rotation;
    spawner->saveContainers = save;
    spawner->gamePlay = play;
    spawner->shapeBlockPoolCount = 1;
    // The slots keep their records when shapes close up, so a closed-up shape would be taken
    // for a turned one and turned back into its neighbour's kind: shapes stay in their slots.
    spawner->isReorderShapes = false;

    // The failure notice.
    GameObject* alert = GameObject::Create("Alert", root->transform());
    alert->transform()->SetAnchoredPosition({0, kBoardCentre.y * kPlayScale});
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
    BuildClearEffects(root->transform(), kBoardCentre * kPlayScale, play, score);

    // The first-play tutorial deals into the middle slot and lifts the rotation button.
    BuildTutorial(help, area->transform(), spawner->ShapeContainers[1].get(),
                  rotation->btnRotaion ? rotation->btnRotaion->gameObject() : nullptr);
    help->shapeRotation = rotation;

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
