// Script commands `place SLOT ROW COLUMN` and `tapshape SLOT`; the score, board, tray and
// game state in the dump.
#include <memory>
#include <string>

#include "flow/GameManager.h"
#include "foundations/PrefKeys.h"
#include "foundations/ZorbPlayerPrefs.h"
#include "platform/core/Camera.h"
#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/script/Dump.h"
#include "platform/script/ScriptRunner.h"
#include "platform/ui/Image.h"
#include "puzzle/PuzzleHooks.h"
#include "puzzle/board/Block.h"
#include "puzzle/board/GameBoardGenerator.h"
#include "puzzle/play/GameController.h"
#include "puzzle/play/GamePlay.h"
#include "puzzle/play/ScoreManager.h"
#include "puzzle/tray/BlockShapeSpawner.h"
#include "puzzle/tray/ShapeInfo.h"
#include "ui/NumberFont.h"

namespace {

using Json = nlohmann::json;
using tl::script::CommandResult;
using tl::script::ScriptCall;
using namespace PuzzleHooks;

CommandResult Place(const std::string& slot, int row, int col) {
    GamePlay* play = Play();
    if (!play) return CommandResult::Fail("place: no game in progress");
    ShapeInfo* shape = SlotShape(play, slot);
    if (!shape) return CommandResult::Fail("place: slot " + slot + " holds no shape");
    Block* cell = play->GetBlockGrid(row, col);
    if (!cell)
        return CommandResult::Fail("place: no cell " + std::to_string(row) + " " + std::to_string(col));
    const ShapeBlock* anchor = shape->FirstBlock();
    if (!anchor || !anchor->block) return CommandResult::Fail("place: the shape has no blocks");
    // Where the finger must end so that the lifted shape's anchor lies on the cell: the
    // anchor's offset grows from the tray scale to the board scale when the shape is picked.
    tl::Vector2 offset = anchor->block->position().xy() - shape->transform()->position().xy();
    float now = shape->transform()->localScale().x;
    float picked = play->boardGenerator ? play->boardGenerator->BlockSize : 1.0f;
    if (now > 0) offset = offset * (picked / now);
    tl::Vector2 finger = cell->transform()->position().xy() - offset - tl::Vector2{0, GamePlay::kLift};
    // A shape resting in a slot too small for it draws its blocks closer than on the board, so
    // once it rides the finger at board size the aim is taken again from where its anchor is.
    tl::Vector2 from = PressPixel(shape);
    auto to = std::make_shared<tl::Vector2>(tl::Camera::WorldToPixel(finger));
    auto last = std::make_shared<tl::Vector2>(from);
    auto k = std::make_shared<int>(0);
    tl::Ref<ShapeInfo> held(shape);
    tl::Ref<tl::Transform> target(cell->transform());
    tl::Ref<GamePlay> game(play);
    tl::Input::PushPointer(tl::RawInputEvent::Type::PointerDown, from);
    return CommandResult::Until([=] {
        ++*k;
        if (*k > 1 && held && target && game && game->currentShape.get() == held.get() &&
            held->transform()->localScale().x == picked)
            if (const ShapeBlock* a = held->FirstBlock(); a && a->block) {
                tl::Vector2 rides = a->block->position().xy() - tl::Camera::PixelToWorld(*last);
                *to = tl::Camera::WorldToPixel(target->position().xy() - rides);
            }
        if (*k <= kDragFrames) {
            *last = tl::Vector2::Lerp(from, *to, float(*k) / kDragFrames);
            tl::Input::PushPointer(tl::RawInputEvent::Type::PointerMove, *last);
            return false;
        }
        if (*k == kDragFrames + 1) {
            tl::Input::PushPointer(tl::RawInputEvent::Type::PointerUp, *last);
            return false;
        }
        return true;
    });
}

// The first tray or held shape that fits, placed on the first cell where it fits (row-major);
// when none fits and the hold slot is empty, the first tray shape is parked. Play that goes on
// for as long as the board allows, whatever the bag deals.
CommandResult AutoPlace() {
    GamePlay* play = Play();
    if (!play) return CommandResult::Fail("autoplace: no game in progress");
    for (const char* slot : {"0", "1", "2", "hold"}) {
        ShapeInfo* shape = SlotShape(play, slot);
        if (!shape || !shape->IsCanAction()) continue;
        for (int r = 0; r < play->TotalRows(); ++r)
            for (int c = 0; c < play->TotalColumns(); ++c)
                if (!play->CanPlaceShape(play->GetBlockGrid(r, c), shape).empty()) return Place(slot, r, c);
    }
    if (!SlotShape(play, "hold"))
        for (int slot = 0; slot < 3; ++slot)
            if (SlotShape(play, std::to_string(slot))) return Park(slot);
    return CommandResult::Fail("autoplace: nothing fits");
}

std::string CheckSlot(const char* command, const ScriptCall& c) {
    const std::string& s = c.Str(0);
    if (s == "hold" || s == "0" || s == "1" || s == "2") return "";
    return std::string(command) + ": the slot is 0, 1, 2 or hold";
}

// Rows of f(cell) over the board, row 0 first (a missing cell is null).
template <typename F>
Json PerCell(F f) {
    GamePlay* play = Play();
    if (!play) return nullptr;
    Json rows = Json::array();
    for (int r = 0; r < play->TotalRows(); ++r) {
        Json row = Json::array();
        for (int c = 0; c < play->TotalColumns(); ++c)
            row.push_back(f(play->GetBlockGrid(r, c)));
        rows.push_back(row);
    }
    return rows;
}

// What a cell draws: 0 nothing, 1 a piece, 2 a blank square (a piece with no picture).
int CellLook(Block* b) {
    tl::Image* piece = b ? b->blockImage.get() : nullptr;
    bool drawn =
        piece && piece->enabled() && piece->color().a > 0.5f && piece->transform()->localScale().x > 0.5f;
    return !drawn ? 0 : piece->sprite() ? 1 : 2;
}

template <typename F>
Json PerSlot(F f) {
    GamePlay* play = Play();
    if (!play || !play->spawner) return nullptr;
    Json out = Json::array();
    for (auto& c : play->spawner->ShapeContainers)
        out.push_back(f(BlockShapeSpawner::ShapeIn(c)));
    return out;
}

// What the score header's number font of the current game shows now.
Json Shown(tl::Ref<NumberFont> ScoreManager::*font) {
    GameManager* gm = tl::FindObjectOfType<GameManager>(true);
    tl::GameObject* game = gm ? gm->currentGamePlay.get() : nullptr;
    ScoreManager* score = game ? game->GetComponent<ScoreManager>() : nullptr;
    NumberFont* f = score ? (score->*font).get() : nullptr;
    return f ? Json(f->Number()) : Json();
}

}  // namespace

void PuzzleHooks::RegisterPlay() {
    using tl::script::ScriptRunner;
    ScriptRunner::RegisterCommand(
        "place", {"sii", [](const ScriptCall& c) { return Place(c.Str(0), c.Int(1), c.Int(2)); },
                  [](const ScriptCall& c) { return CheckSlot("place", c); }});
    ScriptRunner::RegisterCommand("autoplace", {"", [](const ScriptCall&) { return AutoPlace(); }, {}});
    ScriptRunner::RegisterCommand(
        "tapshape", {"s",
                     [](const ScriptCall& c) {
                         ShapeInfo* shape = SlotShape(Play(), c.Str(0));
                         if (!shape)
                             return CommandResult::Fail("tapshape: slot " + c.Str(0) + " holds no shape");
                         tl::Vector2 p = PressPixel(shape);
                         return FingerDrag(p, p, 0);
                     },
                     [](const ScriptCall& c) { return CheckSlot("tapshape", c); }});

    using tl::script::Dump::RegisterField;
    RegisterField("score", []() -> Json { return ZorbPlayerPrefs::GetInt(PrefKeys::KEY_SCORE, 0); });
    RegisterField("best", []() -> Json {
        return ZorbPlayerPrefs::GetInt(ScoreManager::BestScoreKey(),
                                       ZorbPlayerPrefs::GetInt(PrefKeys::KEY_SCORE, 0));
    });
    RegisterField("shownScore", [] { return Shown(&ScoreManager::txtScore); });
    RegisterField("shownBest", [] { return Shown(&ScoreManager::txtBestScore); });
    RegisterField("board",
                  [] { return PerCell([](Block* b) { return b && b->isFilled ? b->blockID : -1; }); });
    RegisterField("cellLooks", [] { return PerCell(CellLook); });
    RegisterField("tray", [] { return PerSlot([](ShapeInfo* s) { return s ? s->ShapeID : -1; }); });
    RegisterField("trayUsable", [] { return PerSlot([](ShapeInfo* s) { return s && s->IsCanAction(); }); });
    RegisterField("isFailGame", []() -> Json {
        GamePlay* play = Play();
        return play ? Json(play->isFailGame) : Json();
    });
    RegisterField("moveCount", []() -> Json {
        GamePlay* play = Play();
        return play ? Json(play->MoveCount) : Json();
    });
    RegisterField("gameMode", []() -> Json { return GameModeName(GameController::gameMode); });
}
