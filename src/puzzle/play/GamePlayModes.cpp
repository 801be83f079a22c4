// The timed and bomb modes: the time bar at the start and its time over; the bombs placed by
// move count and counted down after every board check, failing the game at 0; what a resumed
// game keeps of them (the stored bombs, the time left, the moves made).
#include <vector>

#include "foundations/PrefKeys.h"
#include "foundations/ZorbPlayerPrefs.h"
#include "platform/core/Random.h"
#include "platform/store/PlayerPrefs.h"
#include "puzzle/board/Block.h"
#include "puzzle/modes/Timer.h"
#include "puzzle/play/GamePlay.h"
#include "puzzle/progress/BlockData.h"
#include "puzzle/rules/ModeRules.h"

namespace {
bool Bombs() {
    return ModeRules::HasBombs(GameController::gameMode);
}
}  // namespace

void GamePlay::StartModes(bool newGame) {
    GameMode mode = GameController::gameMode;
    if (newGame) {
        Timer::ClearStored();
        tl::PlayerPrefs::DeleteKey(PrefKeys::KEY_MODE_MOVE_COUNT);
    }
    if (ModeRules::HasBombs(mode)) {
        // The schedule of bombs goes on from the moves a stored game had made.
        MoveCount = ZorbPlayerPrefs::GetInt(PrefKeys::KEY_MODE_MOVE_COUNT, 0);
        onShapePlaced.AddListener(
            [this](ShapeInfo*) { ZorbPlayerPrefs::SetInt(PrefKeys::KEY_MODE_MOVE_COUNT, MoveCount); });
        skipBombCycle_ = MoveCount > 0;
    }
    if (Timer* t = timeSlider.get()) {
        bool timed = ModeRules::HasTimer(mode);
        t->gameObject()->SetActive(timed);
        if (timed) {
            t->gamePlay = this;
            t->StartTimer();
        }
    }
}

void GamePlay::RestoreBombs() {
    if (!Bombs()) return;
    for (auto& ref : blockGrid) {
        Block* b = ref.get();
        if (!b || !b->blockData || b->isBomb) continue;
        int counter = b->blockData->BombCounter();
        if (counter < 0) continue;
        b->ConvertToBomb(counter, BombSprite);
        skipBombCycle_ = true;  // a stored bomb: the start moves nothing
    }
}

void GamePlay::AddTime(float seconds) {
    if (ModeRules::HasTimer(GameController::gameMode) && timeSlider) timeSlider->AddSeconds(seconds);
}

void GamePlay::ScheduleBombCycle() {
    if (!Bombs()) return;
    if (skipBombCycle_) {
        skipBombCycle_ = false;
        return;
    }
    Invoke("UpdateBlockCount", 0.5f, [this] { UpdateBlockCount(); });
}

void GamePlay::OnTimeOver() {
    FailGame(GameOverReason::TIME_OVER);
}

void GamePlay::OnBombCounterOver() {
    FailGame(GameOverReason::BOMB_COUNTER_ZERO);
}

void GamePlay::UpdateBlockCount() {
    // A failed board stands as it failed: no bomb ticks or lands under the rescue offer.
    if (isFailGame) return;
    for (auto& ref : blockGrid)
        if (Block* b = ref.get(); b && b->isBomb && b->DecreaseCounter()) OnBombCounterOver();
    if (!isFailGame && ModeRules::PlacesBombAt(MoveCount)) PlaceAtRandomPlace();
}

bool GamePlay::CheckRowForBombPlace(int rowIndex) const {
    int filled = 0, empty = 0;
    for (int c = 0; c < TotalColumns(); ++c)
        if (Block* b = GetBlockGrid(rowIndex, c)) ++(b->isFilled ? filled : empty);
    return ModeRules::IsBombRow(filled, empty);
}

void GamePlay::PlaceAtRandomPlace() {
    int rows = TotalRows();
    if (rows <= 0) return;
    std::vector<int> candidates;
    for (int r = 0; r < rows; ++r)
        if (CheckRowForBombPlace(r)) candidates.push_back(r);
    int row = candidates.empty() ? tl::Random::Range(0, rows)
                                 : candidates[size_t(tl::Random::Range(0, int(candidates.size())))];
    PlaceBombAtRow(row);
}

void GamePlay::PlaceBombAtRow(int rowIndex) {
    std::vector<Block*> empty;
    for (int c = 0; c < TotalColumns(); ++c)
        if (Block* b = GetBlockGrid(rowIndex, c); b && !b->isFilled) empty.push_back(b);
    if (empty.empty()) return;
    empty[size_t(tl::Random::Range(0, int(empty.size())))]->ConvertToBomb(ModeRules::kBombStartCounter,
                                                                          BombSprite);
}
