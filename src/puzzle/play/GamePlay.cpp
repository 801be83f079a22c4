#include "puzzle/play/GamePlay.h"

#include <algorithm>

#include "flow/AudioManager.h"
#include "platform/core/Camera.h"
#include "platform/core/Log.h"
#include "platform/core/Singleton.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/tween/Tween.h"
#include "puzzle/board/Block.h"
#include "puzzle/board/GameBoardGenerator.h"
#include "puzzle/effects/BreakLinesEffect.h"
#include "puzzle/hold/HelpSaveBlock.h"
#include "puzzle/hold/SaveBlockParent.h"
#include "puzzle/play/GameController.h"
#include "puzzle/play/GamePlayUI.h"
#include "puzzle/play/ScoreManager.h"
#include "puzzle/progress/PuzzlePrefs.h"
#include "puzzle/rotation/ShapeParent.h"
#include "puzzle/rotation/ShapeRotationControl.h"
#include "puzzle/rules/PuzzleRules.h"
#include "puzzle/tray/BlockShapeSpawner.h"
#include "puzzle/tray/ShapeInfo.h"
#include "puzzle/tutorial/HelpNewControl.h"
#include "services/AdsControl.h"

namespace {

constexpr float kTapTime = 0.3f;
constexpr float kTapDistance = 100.0f;
constexpr float kLift = 1.0f;  // world units above the finger

template <typename T>
void AppendUnique(std::vector<int>& list, T value) {
    if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

tl::Vector2 PointerWorld(const tl::PointerEventData& e) {
    return tl::Camera::ScreenToWorldPoint({e.position.x, e.position.y, 0}).xy();
}

}  // namespace

GamePlay* GamePlay::Instance() {
    return tl::Singleton<GamePlay>::Instance();
}

bool GamePlay::IsShowHelp() const {
    return PuzzlePrefs::IsShowHelp();
}

int GamePlay::TotalRows() const {
    return boardGenerator ? boardGenerator->TotalRows : 0;
}

int GamePlay::TotalColumns() const {
    return boardGenerator ? boardGenerator->TotalColumns : 0;
}

float GamePlay::ShapeBlockScale() const {
    return spawner ? spawner->ShapeBlockScale() : 0.6f;
}

float GamePlay::BlockSize() const {
    return boardGenerator ? boardGenerator->BlockSize : 1.0f;
}

void GamePlay::PlaySound(const tl::AudioClipPtr& clip) const {
    if (clip) AudioManager::Instance()->PlaySound(clip);
}

Block* GamePlay::GetBlockGrid(int row, int column) const {
    int rows = TotalRows(), cols = TotalColumns();
    if (row < 0 || column < 0 || row >= rows || column >= cols) return nullptr;
    size_t i = size_t(row) * cols + column;
    return i < blockGrid.size() ? blockGrid[i].get() : nullptr;
}

std::vector<Block*> GamePlay::CanPlaceShape(Block* currentCell, ShapeInfo* shapeInfo) const {
    std::vector<Block*> cells;
    if (!currentCell || currentCell->isFilled || !shapeInfo) return cells;
    const auto& blocks = shapeInfo->ShapeBlocks();
    if (blocks.empty()) return cells;
    const ShapeBlock& anchor = blocks.front();
    cells.reserve(blocks.size());
    for (const ShapeBlock& b : blocks) {
        Block* cell = GetBlockGrid(currentCell->rowID + (b.rowID - anchor.rowID),
                                   currentCell->columnID + (b.columnID - anchor.columnID));
        if (!cell || cell->isFilled) return {};
        cells.push_back(cell);
    }
    return cells;
}

bool GamePlay::CanExistingBlocksPlaced(ShapeInfo* shapeInfo) const {
    if (!shapeInfo) return false;
    for (const auto& ref : blockGrid)
        if (Block* cell = ref.get(); cell && !CanPlaceShape(cell, shapeInfo).empty()) return true;
    return false;
}

bool GamePlay::CanExistingBlocksPlaced(const std::vector<ShapeInfo*>& shapeInfos) const {
    for (ShapeInfo* s : shapeInfos)
        if (CanExistingBlocksPlaced(s)) return true;
    return false;
}

// ---- lifecycle ----

void GamePlay::Awake() {
    if (!boardGenerator) boardGenerator = GetComponent<GameBoardGenerator>();
    if (!spawner) spawner = GetComponent<BlockShapeSpawner>();
    if (!scoreManager) scoreManager = GetComponent<ScoreManager>();
}

void GamePlay::OnEnable() {
    PuzzlePrefs::SetBool(PuzzlePrefs::KEY_IS_SCORE_BOOSTER_X2, false);
    // The badge shows until the pause button has been pressed once.
    if (imgNotifical) imgNotifical->SetActive(!PuzzlePrefs::GetBool(PuzzlePrefs::KEY_IS_TUTORIAL_MUSIC));
}

void GamePlay::Start() {
    highlightingBlocks.clear();
    StartRoutine(StartGame());
}

tl::Routine GamePlay::StartGame() {
    if (PuzzlePrefs::IsNewGameDue()) {
        if (spawner) spawner->ResetShapeBlockID();
        if (scoreManager) scoreManager->SetScoreValue(0);
    }
    bool tutorial = helpNewControl && helpNewControl->StartsTutorial();
    if (boardGenerator) boardGenerator->GenerateBoard();
    if (tutorial) helpNewControl->CreateGameBoard(false, 1);
    auto sizeText = [this] {
        Block* first = blockGrid.empty() ? nullptr : blockGrid.front().get();
        tl::Vector2 s = first ? first->transform()->sizeDelta() : tl::Vector2{};
        return std::to_string(int(s.x)) + "x" + std::to_string(int(s.y));
    };
    Debug::Log("========> Size: {0}", sizeText());
    co_await tl::Wait(0.5f);
    PlaySound(clipGameStart);
    co_await tl::Wait(1.0f);
    Debug::Log("========> Size: {0}", sizeText());
    if (tutorial) {
        if (saveBox) saveBox->isEnable = false;
        helpNewControl->CreateShape();
        helpNewControl->Show();
    } else {
        if (saveBox) saveBox->isEnable = true;
        if (spawner) spawner->FillShapeContainer();
    }
    if (shapeRotationControl) shapeRotationControl->SetEnable(!tutorial);
    if (!PuzzlePrefs::GetBool(PuzzlePrefs::KEY_IS_REPLAY) && spawner) spawner->SpawnSaveContainer();
    StartRoutine(CheckBoardStatus(IsShowHelp()));
}

// ---- picking, dragging, releasing ----

ShapeInfo* GamePlay::ShapeAt(tl::Vector2 world) const {
    for (tl::BoxCollider2D* c : tl::Physics2D::OverlapPointAll(world, layerMaskShapes)) {
        if (!c->gameObject()->activeInHierarchy() || c->gameObject()->IsDestroyPending()) continue;
        if (auto* s = c->gameObject()->GetComponent<ShapeInfo>()) return s;
    }
    return nullptr;
}

ShapeParent* GamePlay::SlotOf(ShapeInfo* shape) const {
    tl::Transform* slot = SlotTransformOf(shape);
    return slot ? slot->gameObject()->GetComponent<ShapeParent>() : nullptr;
}

tl::Transform* GamePlay::SlotTransformOf(ShapeInfo* shape) const {
    return shape ? shape->transform()->parent() : nullptr;
}

void GamePlay::OnPointerDown(tl::PointerEventData& eventData) {
    if (isFailGame) return;
    if (eventData.button != tl::PointerEventData::InputButton::Left || !eventData.WentDownThisFrame()) return;
    HelpNewControl* help = helpNewControl.get();
    if (help && !help->isHelpDone && help->stepIndex == 3 && !help->isTutClickRotation) return;
    tl::Vector2 world = PointerWorld(eventData);
    HandlePick(ShapeAt(world), world);
}

void GamePlay::HandlePick(ShapeInfo* shape, tl::Vector2 pointerWorld) {
    currentShape = nullptr;
    if (!shape || !shape->IsCanAction()) return;
    if (ShapeParent* slot = SlotOf(shape); slot && slot->rotating) return;
    currentShape = shape;
    tl::Transform* t = shape->transform();
    float bs = BlockSize();
    shape->scaleTween.Kill();
    shape->scaleTween = tl::Tween::Scale(t, {bs, bs, 1}, 0.3f);
    shape->moveTween.Kill();
    shape->moveTween = tl::Tween::Move(t, {pointerWorld.x, pointerWorld.y + kLift, 0}, 0.3f);
    shape->SetSelect(true);
    isDragCurrentShape = false;
    PlaySound(blockSelectSound);
    if (helpNewControl && !helpNewControl->isHelpDone) CheckHint();
    isHelpOnScreen = false;
    timePointerDown = tl::Time::time;
}

void GamePlay::OnBeginDrag(tl::PointerEventData& /*eventData*/) {
    // The drag event of the same frame positions the shape.
}

void GamePlay::OnDrag(tl::PointerEventData& eventData) {
    if (isFailGame) {
        if (currentShape) HandleRelease();
        return;
    }
    HandleDrag(PointerWorld(eventData));
}

void GamePlay::HandleDrag(tl::Vector2 pointerWorld) {
    HelpNewControl* help = helpNewControl.get();
    if (help && !help->isHelpDone && help->stepIndex == 3 && help->isTutClickRotation &&
        !help->isClickedRotation)
        return;
    ShapeInfo* shape = currentShape.get();
    if (!shape) return;
    tl::Transform* t = shape->transform();
    if (!isDragCurrentShape) {
        shape->scaleTween.Complete();
        shape->moveTween.Complete();
    }
    isDragCurrentShape = true;
    float bs = BlockSize();
    t->SetLocalScale({bs, bs, 1});
    t->SetPosition({pointerWorld.x, pointerWorld.y + kLift, 0});

    if (ShapeParent* slot = SlotOf(shape)) {
        if (t->localPosition().xy().Magnitude() > kTapDistance || tl::Time::time - timePointerDown > kTapTime)
            slot->SetShowImgRotation(false);
    }

    const ShapeBlock* anchor = shape->FirstBlock();
    tl::RaycastHit2D hit;
    if (anchor && anchor->block)
        hit = tl::Physics2D::Raycast(anchor->block->position().xy(), {0, 0}, 1, layerMask);
    bool overHold = false;
    if (tl::BoxCollider2D* box = shape->BoxColl2D()) {
        tl::Bounds b = box->bounds();
        overHold =
            static_cast<bool>(tl::Physics2D::BoxCast(b.center, b.size, 0, {1, 1}, 0.1f, layerMaskTestSave));
    }
    isHitSaveBox = overHold;
    if (shapeRotationControl) shapeRotationControl->OnSetHighlightBoxSave(overHold);

    if (hit) {
        tl::Transform* hitT = hit.collider->transform();
        if (hittingBlock && hittingBlock.get() == hitT) return;  // same cell: the preview stays
        Block* cell = hitT->gameObject()->GetComponent<Block>();
        bool allowed = cell && (!help || !help->IsRunning() ||
                                (cell->rowID == help->CurrentStep().placeTagetBlock.x &&
                                 cell->columnID == help->CurrentStep().placeTagetBlock.y));
        if (allowed) {
            hittingBlock = hitT;
            StopHighlighting();
            ++previewComputations;
            for (Block* b : CanPlaceShape(cell, shape))
                highlightingBlocks.emplace_back(b);
            SetHighLightImage();
            return;
        }
    }
    hittingBlock = nullptr;
    StopHighlighting();
}

void GamePlay::OnPointerUp(tl::PointerEventData& eventData) {
    if (eventData.button != tl::PointerEventData::InputButton::Left || !eventData.WentUpThisFrame()) return;
    HandleRelease();
}

void GamePlay::ReturnTurnedShapes() {
    if (shapeRotationControl) shapeRotationControl->RestoreTurnedShapes();
    if (spawner) spawner->CheckOnBoardShapeStatus();
}

void GamePlay::HandleRelease() {
    ShapeInfo* shape = currentShape.get();
    if (!shape) return;
    tl::Transform* t = shape->transform();
    tl::Transform* slotT = SlotTransformOf(shape);
    ShapeParent* slot = SlotOf(shape);
    ShapeRotationControl* rot = shapeRotationControl.get();
    HelpNewControl* help = helpNewControl.get();

    if (highlightingBlocks.empty()) {
        // A. Back to the slot, turned on a short tap, or parked in the hold slot.
        float noted = t->localPosition().xy().Magnitude();
        float s = ShapeBlockScale();
        shape->moveTween.Kill();
        shape->moveTween = tl::Tween::LocalMove(t, {0, 0, 0}, 0.3f);
        shape->scaleTween.Kill();
        shape->scaleTween = tl::Tween::Scale(t, {s, s, 1}, 0.3f);
        bool tap = rot && rot->RotaitonEnable() && rot->NumberRotation() > 0 && noted <= kTapDistance &&
                   tl::Time::time - timePointerDown < kTapTime && slot && slot->IsRotaion() &&
                   !slot->rotating;
        bool parked = false;
        if (tap) {
            if (helpSaveBlock && !helpSaveBlock->isComplete) helpSaveBlock->StopTutorial();
            shape->turnTween.Kill();
            shape->turnTween = tl::Tween::LocalRotate(t, -90, 0.3f, tl::RotateMode::FastBeyond360);
            tl::Ref<ShapeInfo> old(shape);
            tl::Ref<tl::Transform> container(slotT);
            tl::Ref<ShapeParent> slotRef(slot);
            slot->SetRotating(0.35f, [this, old, container, slotRef] {
                ShapeInfo* o = old.get();
                if (!o || !container || !slotRef || !spawner) return;
                ShapeInfo* next = o->NextRotationShapeInfo();
                if (!next) return;
                if (ShapeInfo* turned =
                        spawner->CreateShapeWithID(container, next->ShapeID, slotRef->shapeID)) {
                    turned->transform()->SetAsFirstSibling();
                    tl::Tween::Complete(o->transform());
                    tl::Destroy(o->gameObject());
                }
                spawner->CheckOnBoardShapeStatus();
                if (helpNewControl && !helpNewControl->isHelpDone && helpNewControl->stepIndex == 3 &&
                    !helpNewControl->isClickedRotation)
                    helpNewControl->OnDoneClickRotation();
            });
        } else if (isHitSaveBox) {
            isHitSaveBox = false;
            SaveBlockParent* hold = saveBox.get();
            if (hold && hold->IsEnable() && slotT != hold->transform()) {
                int kind = slot ? slot->shapeID : shape->ShapeID;
                if (slot) slot->SetDefault();
                hold->SetShapeInfo(shape);
                if (hold->shapeParent) hold->shapeParent->SetShape(shape, kind);
                if (spawner) spawner->CheckLstSaveBlockID(shape);
                shape->IndexShape = -1;
                if (helpSaveBlock) helpSaveBlock->StopTutorial();
                parked = true;
            }
        }
        shape->SetSelect(false);
        currentShape = nullptr;
        if (slot) slot->SetShowImgRotation(true);
        if (rot) rot->OnSetHighlightBoxSave(false);
        StopHintImage();
        PlaySound(blockNotPlacedSound);
        if (parked && spawner) spawner->FillShapeContainer();
    } else {
        // B. Placement.
        if (slot) {
            if (shape->ShapeID != slot->shapeID && rot) {
                rot->Number_Minus_1(0);
                slot->SetDefault();
                if (rot->NumberRotation() == 0) ReturnTurnedShapes();
            } else {
                slot->SetDefault();
            }
        }
        SetImageToPlacingBlocks();
        tl::Tween::Kill(t);
        if (spawner) spawner->CheckLstSaveBlockID(shape);
        shape->StartRoutine(shape->SetDestroy(hittingBlock));
        currentShape = nullptr;
        ++MoveCount;
        StartRoutine(CheckBoardStatus(IsShowHelp()));
        if (help && !help->isHelpDone) {
            bool rotStep = help->stepIndex == 3;
            if ((rotStep && help->isTutClickRotation && help->isClickedRotation) ||
                (!rotStep && !help->isTutClickRotation && !help->isClickedRotation)) {
                help->Done();
                if (help->IsShowHelpNew() && rot) rot->SetEnable(true);
            }
        }
    }
    isDragCurrentShape = false;
    hittingBlock = nullptr;
    if (IsShowHelp()) {
        PuzzlePrefs::SetBool(PuzzlePrefs::KEY_IS_REPLAY, false);
        PuzzlePrefs::SetBool(PuzzlePrefs::KEY_IS_SET_FADE, false);
    }
}

// ---- preview ----

void GamePlay::SetHighLightImage() {
    ShapeInfo* shape = currentShape.get();
    SpritePtr sprite = shape ? shape->BlockImage() : nullptr;
    for (auto& ref : highlightingBlocks)
        if (Block* b = ref.get()) b->SetHighlightImage(sprite);
    if (highlightingBlocks.empty()) return;
    CheckDemoBreaking();
    for (int r : demoBreakingRows)
        for (int c = 0; c < TotalColumns(); ++c)
            if (Block* b = GetBlockGrid(r, c)) b->SetDemoBreaking(sprite);
    for (int c : demoBreakingCols)
        for (int r = 0; r < TotalRows(); ++r)
            if (Block* b = GetBlockGrid(r, c)) b->SetDemoBreaking(sprite);
}

void GamePlay::StopHighlighting() {
    for (auto& ref : highlightingBlocks)
        if (Block* b = ref.get()) b->StopHighlighting();
    highlightingBlocks.clear();
    for (int r : demoBreakingRows)
        for (int c = 0; c < TotalColumns(); ++c)
            if (Block* b = GetBlockGrid(r, c)) b->StopDemoBreaking();
    for (int c : demoBreakingCols)
        for (int r = 0; r < TotalRows(); ++r)
            if (Block* b = GetBlockGrid(r, c)) b->StopDemoBreaking();
    demoBreakingRows.clear();
    demoBreakingCols.clear();
}

void GamePlay::CheckDemoBreaking() {
    std::vector<int> rows, cols;
    for (auto& ref : highlightingBlocks) {
        if (Block* b = ref.get()) {
            AppendUnique(rows, b->rowID);
            AppendUnique(cols, b->columnID);
        }
    }
    demoBreakingRows.clear();
    demoBreakingCols.clear();
    for (int r : rows)
        if (GetDemoEntireRow(r)) demoBreakingRows.push_back(r);
    for (int c : cols)
        if (GetDemoEntireColumn(c)) demoBreakingCols.push_back(c);
}

bool GamePlay::GetDemoEntireRow(int rowID) const {
    for (int c = 0; c < TotalColumns(); ++c) {
        Block* b = GetBlockGrid(rowID, c);
        if (!b || !(b->isFilled || b->isHighlight)) return false;
    }
    return TotalColumns() > 0;
}

bool GamePlay::GetDemoEntireColumn(int columnID) const {
    for (int r = 0; r < TotalRows(); ++r) {
        Block* b = GetBlockGrid(r, columnID);
        if (!b || !(b->isFilled || b->isHighlight)) return false;
    }
    return TotalRows() > 0;
}

void GamePlay::CheckHint() {
    StopHintImage();
    ShapeInfo* shape = currentShape.get();
    if (!shape) return;
    std::vector<Block*> only;
    for (auto& ref : blockGrid) {
        Block* cell = ref.get();
        auto cells = CanPlaceShape(cell, shape);
        if (cells.empty()) continue;
        if (!only.empty()) return;  // a second place: no hint
        only = std::move(cells);
    }
    for (Block* b : only) {
        hintBlocks.emplace_back(b);
        b->SetHintImage();
    }
}

void GamePlay::SetHintImage() {
    for (auto& ref : hintBlocks)
        if (Block* b = ref.get()) b->SetHintImage();
}

void GamePlay::StopHintImage() {
    for (auto& ref : hintBlocks)
        if (Block* b = ref.get()) b->StopHintImage();
    hintBlocks.clear();
}

void GamePlay::SetImageToPlacingBlocks() {
    ShapeInfo* shape = currentShape.get();
    if (!shape) return;
    SpritePtr sprite = shape->BlockImage();
    int id = shape->ShapeID;
    tl::Color effect = shape->BreakBlock_Color();
    for (auto& ref : highlightingBlocks)
        if (Block* b = ref.get()) b->SetBlockImage(sprite, id, effect);
    PlaySound(blockPlaceSound);
    for (int r : demoBreakingRows)
        for (int c = 0; c < TotalColumns(); ++c)
            if (Block* b = GetBlockGrid(r, c)) b->SetBlockImage(sprite, id, effect);
    for (int c : demoBreakingCols)
        for (int r = 0; r < TotalRows(); ++r)
            if (Block* b = GetBlockGrid(r, c)) b->SetBlockImage(sprite, id, effect);
    demoBreakingRows.clear();
    demoBreakingCols.clear();
}

// ---- after a placement ----

bool GamePlay::GetEntireRow(int rowID) const {
    for (int c = 0; c < TotalColumns(); ++c) {
        Block* b = GetBlockGrid(rowID, c);
        if (!b || !b->isFilled) return false;
    }
    return TotalColumns() > 0;
}

bool GamePlay::GetEntireColumn(int columnID) const {
    for (int r = 0; r < TotalRows(); ++r) {
        Block* b = GetBlockGrid(r, columnID);
        if (!b || !b->isFilled) return false;
    }
    return TotalRows() > 0;
}

tl::Routine GamePlay::CheckBoardStatus(bool isAddScore) {
    co_await tl::EndOfFrame();
    int placed = 0;
    std::vector<int> rows, cols;
    for (auto& ref : highlightingBlocks) {
        if (Block* b = ref.get()) {
            ++placed;
            AppendUnique(rows, b->rowID);
            AppendUnique(cols, b->columnID);
        }
    }
    highlightingBlocks.clear();
    std::vector<int> fullRows, fullCols;
    for (int r : rows)
        if (GetEntireRow(r)) fullRows.push_back(r);
    for (int c : cols)
        if (GetEntireColumn(c)) fullCols.push_back(c);
    if (!fullRows.empty() || !fullCols.empty()) {
        StartRoutine(BreakAllCompletedLines(isAddScore, fullRows, fullCols, placed));
    } else {
        if (spawner) spawner->FillShapeContainer();
        if (isAddScore && scoreManager)
            scoreManager->AddScore(placed * PuzzleRules::kPointsPerBlock, false, true);
    }
}

tl::Routine GamePlay::BreakAllCompletedLines(bool isAddScore, std::vector<int> breakingRows,
                                             std::vector<int> breakingColumns, int placingShapeBlockCount) {
    int lines = int(breakingRows.size() + breakingColumns.size());
    if (isAddScore && scoreManager)
        scoreManager->AddScore(PuzzleRules::PlacementPoints(placingShapeBlockCount, lines), true, true);
    if (!lineClears.empty()) {
        indexAudioClears = std::clamp(indexAudioClears, 0, int(lineClears.size()) - 1);
        tl::AudioClipPtr clip = lineClears[indexAudioClears];
        indexAudioClears = (indexAudioClears + 1) % int(lineClears.size());
        // Two plays at once: a fuller clear.
        PlaySound(clip);
        PlaySound(clip);
    }
    if (BreakLinesEffect* praise = breakLinesEffect.get()) praise->BreakLine(lines);
    for (int r : breakingRows)
        BreakThisRow(r);
    if (!breakingRows.empty()) co_await tl::Wait(0.2f);
    for (int c : breakingColumns)
        BreakThisColumn(c);
    co_await tl::Wait(1.0f);
    if (IsShowHelp() || !helpNewControl) {
        if (spawner) spawner->FillShapeContainer();
    } else {
        helpNewControl->CreateGameBoard(true, 3);
        co_await tl::Wait(0.5f);
        helpNewControl->CreateShape();
        helpNewControl->Show();
    }
}

void GamePlay::BreakThisRow(int row) {
    for (int c = 0; c < TotalColumns(); ++c)
        if (Block* b = GetBlockGrid(row, c)) b->ClearBlock(float(c) * 0.05f);
}

void GamePlay::BreakThisColumn(int col) {
    for (int r = 0; r < TotalRows(); ++r)
        if (Block* b = GetBlockGrid(r, col)) b->ClearBlock(float(r) * 0.05f);
}

// ---- failure and the end ----

void GamePlay::OnUnableToPlaceShape() {
    if (isFailGame) return;  // one failure at a time: a second fit check must not end the game twice
    bool rescue = MaxAllowedRescuePerGame < 0 || TotalRescueDone < MaxAllowedRescuePerGame;
    isFailGame = true;
    SetFaded();
    OnFailGame.Invoke();
    PlaySound(clipFailGame);
    GamePlayUI* ui = GetComponent<GamePlayUI>();
    if (ui) {
        ui->ShowRescue(GameOverReason::OUT_OF_MOVES, rescue);
    } else {
        OnGameOver();
    }
}

void GamePlay::OnGameOver() {
    AdsControl::Instance()->ShowInterAds("GameOver");
    int score = scoreManager ? scoreManager->Score() : 0;
    if (OnEndGame)
        OnEndGame(score);
    else
        Debug::Log("EndGame");
    if (scoreManager) scoreManager->SetScoreValue(0);
}

void GamePlay::SetFaded() {
    PuzzlePrefs::SetBool(PuzzlePrefs::KEY_IS_SET_FADE, true);
    for (auto& ref : blockGrid)
        if (Block* b = ref.get()) b->SetFaded();
}

void GamePlay::StopFaded() {
    PuzzlePrefs::SetBool(PuzzlePrefs::KEY_IS_SET_FADE, false);
    for (auto& ref : blockGrid)
        if (Block* b = ref.get()) b->StopFaded();
}
