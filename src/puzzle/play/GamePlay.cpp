/*
 * Starts a game and answers questions about its board. Awake fills in unset components and
 * connects the features, then Start launches StartGame, which builds the board, waits for the
 * cells, and hands over to the tutorial or the tray. Placement questions take a fresh
 * BoardRules::Grid built from blockGrid, so they see the cells as they are at the moment of the
 * call.
 */
#include "puzzle/play/GamePlay.h"

#include "flow/AudioManager.h"
#include "foundations/PrefKeys.h"
#include "foundations/ZorbPlayerPrefs.h"
#include "platform/core/Singleton.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Physics2D.h"
#include "puzzle/board/Block.h"
#include "puzzle/board/GameBoardGenerator.h"
#include "puzzle/effects/BreakLinesEffect.h"
#include "puzzle/hold/HelpSaveBlock.h"
#include "puzzle/hold/SaveBlockParent.h"
#include "puzzle/play/ScoreManager.h"
#include "puzzle/progress/PuzzlePrefs.h"
#include "puzzle/rotation/ShapeRotationControl.h"
#include "puzzle/tray/BlockShapeSpawner.h"
#include "puzzle/tray/ShapeInfo.h"
#include "puzzle/tutorial/HelpNewControl.h"

GamePlay* GamePlay::Instance() {
    return tl::Singleton<GamePlay>::Instance();
}

bool GamePlay::IsShowHelp() const {
    return PuzzlePrefs::IsShowHelp();
}

int GamePlay::TotalRows() const {
    // Without a generator the board has no rows, so GetBlockGrid returns null for any position.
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

// ---- the board's questions ----

Block* GamePlay::GetBlockGrid(int row, int column) const {
    int rows = TotalRows(), cols = TotalColumns();
    if (row < 0 || column < 0 || row >= rows || column >= cols) return nullptr;
    // Row-major: with 10 columns, row 2 and column 3 give index 23. The size check below matters
    // before StartGame has assigned blockGrid, when the generator may already report its
    // dimensions.
    size_t i = size_t(row) * cols + column;
    return i < blockGrid.size() ? blockGrid[i].get() : nullptr;
}

BoardRules::Grid GamePlay::Grid() const {
    // A snapshot: cells filled later do not show up in a grid already returned.
    BoardRules::Grid grid(TotalRows(), TotalColumns());
    for (int r = 0; r < grid.rows; ++r)
        for (int c = 0; c < grid.columns; ++c) {
            Block* b = GetBlockGrid(r, c);
            // A missing cell counts as filled: nothing can be placed there.
            grid.Set(r, c, !b || b->isFilled);
        }
    return grid;
}

std::vector<Block*> GamePlay::CanPlaceShape(Block* currentCell, ShapeInfo* shapeInfo) const {
    std::vector<Block*> cells;
    if (!currentCell || !shapeInfo) return cells;
    // The shape's offsets are taken relative to the anchor cell's row and column. The resulting
    // coordinates are turned back into blocks, keeping their order.
    for (const BoardRules::Cell& c :
         BoardRules::CellsFilled(Grid(), shapeInfo->Offsets(), {currentCell->rowID, currentCell->columnID}))
        cells.push_back(GetBlockGrid(c.row, c.column));
    return cells;
}

bool GamePlay::CanExistingBlocksPlaced(ShapeInfo* shapeInfo) const {
    return shapeInfo && BoardRules::FitsAnywhere(Grid(), shapeInfo->Offsets());
}

bool GamePlay::CanExistingBlocksPlaced(const std::vector<ShapeInfo*>& shapeInfos) const {
    // One fitting shape is enough, and the search stops there. An empty list, or one holding just
    // null shapes, gives false.
    for (ShapeInfo* s : shapeInfos)
        if (CanExistingBlocksPlaced(s)) return true;
    return false;
}

ShapeInfo* GamePlay::ShapeAt(tl::Vector2 world) const {
    for (tl::BoxCollider2D* c : tl::Physics2D::OverlapPointAll(world, layerMaskShapes)) {
        // A placed shape can still have its collider while it waits to be destroyed; without this
        // test a press could pick it up again.
        if (!c->gameObject()->activeInHierarchy() || c->gameObject()->IsDestroyPending()) continue;
        if (auto* s = c->gameObject()->GetComponent<ShapeInfo>()) return s;
    }
    return nullptr;
}

// ---- lifecycle ----

void GamePlay::Awake() {
    // A configured reference wins; the lookup on this object is the fallback. This has to come
    // before ConnectFeatures, which reads the spawner once and adds no tray listeners when it is
    // null.
    if (!boardGenerator) boardGenerator = GetComponent<GameBoardGenerator>();
    if (!spawner) spawner = GetComponent<BlockShapeSpawner>();
    if (!scoreManager) scoreManager = GetComponent<ScoreManager>();
    ConnectFeatures();
}

// Every feature listens here, and only here. A listener holds its feature weakly: the
// features live on this object and die with it, but a listener must never outlive its target.
void GamePlay::ConnectFeatures() {
    // The references are read once, so a feature assigned after this call stays unconnected, and a
    // second call would add each listener twice.
    tl::Ref<GamePlay> self(this);
    ShapeRotationControl* rot = shapeRotationControl.get();
    HelpNewControl* help = helpNewControl.get();
    HelpSaveBlock* hint = helpSaveBlock.get();
    SaveBlockParent* hold = saveBox.get();
    BlockShapeSpawner* tray = spawner.get();

    if (tray) {
        tray->onNothingFits.AddListener([self] {
            if (self) self->OnUnableToPlaceShape();
        });
    }
    if (rot) {
        tl::Ref<ShapeRotationControl> r(rot);
        onShapeDragged.AddListener([r](ShapeInfo* s, bool tap) {
            if (r) r->OnShapeDragged(s, tap);
        });
        onHoldHover.AddListener([r](bool over) {
            if (r) r->OnSetHighlightBoxSave(over);
        });
        onShapeReleased.AddListener([r](ShapeInfo* s) {
            if (r) r->OnShapeReleased(s);
        });
    }
    if (help) {
        tl::Ref<HelpNewControl> h(help);
        onShapePlaced.AddListener([h](ShapeInfo*) {
            if (h) h->OnShapePlaced();
        });
        // StartGame leaves the hold slot closed during the tutorial; this opens it at the end.
        help->onFinished.AddListener([self] {
            if (self && self->saveBox) self->saveBox->isEnable = true;
        });
        if (rot) {
            rot->onModeButton.AddListener([h] {
                if (h) h->OnRotationButton();
            });
            rot->onTurned.AddListener([h](ShapeInfo*) {
                if (h) h->OnShapeTurned();
            });
        }
    }
    if (hint) {
        tl::Ref<HelpSaveBlock> h(hint);
        if (tray)
            tray->onOnlyHoldLeft.AddListener([h](ShapeInfo* s) {
                if (h) h->StartTutorial(s);
            });
        // A turn or a park answers the hint.
        if (rot)
            rot->onTurnStarted.AddListener([h](ShapeInfo*) {
                // A turn stops the hint just while it is not complete; a park, below, stops it in
                // either case.
                if (h && !h->isComplete) h->StopTutorial();
            });
        if (hold)
            hold->onParked.AddListener([h](ShapeInfo*) {
                if (h) h->StopTutorial();
            });
    }
    if (BreakLinesEffect* praise = breakLinesEffect.get()) {
        tl::Ref<BreakLinesEffect> p(praise);
        onLinesCleared.AddListener([p](int lines) {
            if (p) p->BreakLine(lines);
        });
    }
}

void GamePlay::OnEnable() {
    // The double-score booster does not carry over: enabling this component switches it off.
    ZorbPlayerPrefs::SetBool(PrefKeys::KEY_IS_SCORE_BOOSTER_X2, false);
    // The badge shows until the pause button has been pressed once, and only when there is
    // news to point at.
    if (imgNotifical)
        imgNotifical->SetActive(hasMusicNews && !ZorbPlayerPrefs::GetBool(PrefKeys::KEY_IS_TUTORIAL_MUSIC));
}

void GamePlay::Start() {
    // CheckBoardStatus takes this list as the cells just placed, so leftovers would be scored as a
    // move.
    preview.highlightingBlocks.clear();
    StartRoutine(StartGame());
}

tl::Routine GamePlay::StartGame() {
    // Asked once, before anything is reset, so the score, the tray and the modes all start from
    // the same answer.
    bool newGame = PuzzlePrefs::IsNewGameDue();
    if (newGame) {
        if (spawner) spawner->ResetShapeBlockID();
        if (scoreManager) scoreManager->SetScoreValue(0);
    }
    StartModes(newGame);
    // Kept in a local because the steps after the waits must follow the same choice, even if the
    // tutorial's state has changed by then.
    bool tutorial = helpNewControl && helpNewControl->StartsTutorial();
    // From here on GetBlockGrid can find cells. The tutorial sets up its own board after this, on
    // top of the generated one.
    if (boardGenerator) blockGrid = boardGenerator->GenerateBoard();
    if (tutorial) helpNewControl->CreateGameBoard(false, 1);
    co_await tl::Wait(0.5f);
    RestoreBombs();  // the cells have read their stored content by now
    PlaySound(clipGameStart);
    // Shapes appear 1.5 seconds after the start, counting both waits, so there is nothing new to
    // pick before that.
    co_await tl::Wait(1.0f);
    // The tutorial keeps the hold slot closed until its last step is placed.
    if (saveBox) saveBox->isEnable = !tutorial;
    if (tutorial) {
        helpNewControl->CreateShape();
        helpNewControl->Show();
    } else if (spawner) {
        spawner->FillShapeContainer();
    }
    // Rotation and the hold slot both start disabled in a tutorial and enabled otherwise.
    if (shapeRotationControl) shapeRotationControl->SetEnable(!tutorial);
    // The replay flag is cleared by the first release after the tutorial, in HandleRelease. While
    // it is set, the hold slot's saved content is not spawned.
    if (!ZorbPlayerPrefs::GetBool(PrefKeys::KEY_IS_REPLAY) && spawner) spawner->SpawnSaveContainer();
    // With no freshly placed cells the block score comes to zero; the call is still useful for its
    // tray refill and the bomb cycle.
    StartRoutine(CheckBoardStatus(IsShowHelp()));
}
