/*
 * Lets a script play the puzzle with pointer events and read its state. The place and tapshape
 * commands find a shape through TrayShape, turn world positions into window pixels and hand them
 * to Drag, so the game meets them as touches and its own rules decide what happens. The dump
 * fields read the current GamePlay, the saved prefs or the game mode. GamePlay is looked up anew
 * at each call, so the hooks can be registered before a game exists.
 */
#include "scenes/game/PuzzleHooks.h"

#include <memory>

#include "platform/core/Camera.h"
#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/script/Dump.h"
#include "platform/script/ScriptRunner.h"
#include "puzzle/board/Block.h"
#include "puzzle/board/GameBoardGenerator.h"
#include "puzzle/hold/SaveBlockParent.h"
#include "puzzle/play/GameController.h"
#include "puzzle/play/GamePlay.h"
#include "puzzle/play/ScoreManager.h"
#include "puzzle/progress/PuzzlePrefs.h"
#include "puzzle/tray/BlockShapeSpawner.h"
#include "puzzle/tray/ShapeInfo.h"

using namespace tl;

namespace {

using script::CommandResult;
using script::ScriptCall;
using Json = nlohmann::json;

constexpr int kDragFrames = 12;

GamePlay* Play() {
    return FindObjectOfType<GamePlay>();
}

// Gives null for an empty slot as well as for a missing game, spawner or hold box, so callers need
// a single test.
ShapeInfo* TrayShape(GamePlay* play, const std::string& slot) {
    if (!play || !play->spawner) return nullptr;
    if (slot == "hold")
        return play->saveBox ? BlockShapeSpawner::ShapeIn(play->saveBox->transform()) : nullptr;
    // Text that is not a number would turn into slot 0 here; the argument checks registered with
    // both commands let through only 0, 1, 2 and hold.
    int i = std::atoi(slot.c_str());
    auto& slots = play->spawner->ShapeContainers;
    if (i < 0 || i >= int(slots.size())) return nullptr;
    return BlockShapeSpawner::ShapeIn(slots[i]);
}

Vector2 PressPoint(ShapeInfo* shape) {
    // The centre of the collider is preferred because the shape's own position may lie away from
    // it.
    if (BoxCollider2D* box = shape->BoxColl2D()) return box->bounds().center;
    return shape->transform()->position().xy();
}

// Presses on the shape, moves frame by frame to `to` (window pixels) and releases there.
CommandResult Drag(Vector2 from, Vector2 to, int frames) {
    Input::PushPointer(RawInputEvent::Type::PointerDown, from);
    // The counter is shared, so copies of the closure go on counting together.
    auto k = std::make_shared<int>(0);
    // With 12 frames, calls 1 to 12 move the pointer, the last one exactly onto the target, call
    // 13 releases it and call 14 ends the command, so the release is queued one call before the
    // script goes on. With 0 frames the first call releases at once, and the division by frames is
    // never reached.
    return CommandResult::Until([k, from, to, frames] {
        ++*k;
        if (*k <= frames) {
            Input::PushPointer(RawInputEvent::Type::PointerMove, Vector2::Lerp(from, to, float(*k) / frames));
            return false;
        }
        if (*k == frames + 1) {
            Input::PushPointer(RawInputEvent::Type::PointerUp, to);
            return false;
        }
        return true;
    });
}

CommandResult Place(const std::string& slot, int row, int col) {
    GamePlay* play = Play();
    if (!play) return CommandResult::Fail("place: no game in progress");
    ShapeInfo* shape = TrayShape(play, slot);
    if (!shape) return CommandResult::Fail("place: slot " + slot + " holds no shape");
    Block* cell = play->GetBlockGrid(row, col);
    if (!cell)
        return CommandResult::Fail("place: no cell " + std::to_string(row) + " " + std::to_string(col));
    const ShapeBlock* anchor = shape->FirstBlock();
    if (!anchor || !anchor->block) return CommandResult::Fail("place: the shape has no blocks");
    // Where the finger must end so that the lifted shape's anchor lies on the cell: the
    // anchor's offset grows from the tray scale to the board scale when the shape is picked.
    Vector2 offset = anchor->block->position().xy() - shape->transform()->position().xy();
    // With the shape at scale 0.5 and a BlockSize of 1, an offset of 0.3 grows to 0.6. A scale of
    // zero would divide by zero, so the offset is then left as it is.
    float now = shape->transform()->localScale().x;
    float picked = play->boardGenerator ? play->boardGenerator->BlockSize : 1.0f;
    if (now > 0) offset = offset * (picked / now);
    // The final term puts the finger one world unit below the shape's position, which fits a shape
    // carried that far above the finger; the two distances have to stay equal.
    Vector2 finger = cell->transform()->position().xy() - offset - Vector2{0, 1.0f};
    return Drag(Camera::WorldToPixel(PressPoint(shape)), Camera::WorldToPixel(finger), kDragFrames);
}

// Gives a list of rows, each with one number per column: the blockID of a filled cell, or -1 for
// an empty or absent one. Without a game the result is null and not an empty list.
Json Board() {
    GamePlay* play = Play();
    if (!play) return nullptr;
    Json rows = Json::array();
    for (int r = 0; r < play->TotalRows(); ++r) {
        Json row = Json::array();
        for (int c = 0; c < play->TotalColumns(); ++c) {
            Block* b = play->GetBlockGrid(r, c);
            row.push_back(b && b->isFilled ? b->blockID : -1);
        }
        rows.push_back(row);
    }
    return rows;
}

// Gives one entry per tray container, in slot order. An empty slot still calls f, with null, so f
// has to handle null and the entries stay in line with the slot numbers.
template <typename F>
Json PerSlot(F f) {
    GamePlay* play = Play();
    if (!play || !play->spawner) return nullptr;
    Json out = Json::array();
    for (auto& c : play->spawner->ShapeContainers)
        out.push_back(f(BlockShapeSpawner::ShapeIn(c)));
    return out;
}

}  // namespace

void RegisterPuzzleHooks() {
    using script::ScriptRunner;
    // The arguments are the slot as text, then row and column as integers. The second function
    // checks the slot and returns an empty text when it is acceptable.
    ScriptRunner::RegisterCommand(
        "place", {"sii", [](const ScriptCall& c) { return Place(c.Str(0), c.Int(1), c.Int(2)); },
                  [](const ScriptCall& c) -> std::string {
                      const std::string& s = c.Str(0);
                      if (s == "hold" || s == "0" || s == "1" || s == "2") return "";
                      return "place: the slot is 0, 1, 2 or hold";
                  }});
    ScriptRunner::RegisterCommand(
        "tapshape", {"s",
                     [](const ScriptCall& c) {
                         ShapeInfo* shape = TrayShape(Play(), c.Str(0));
                         if (!shape)
                             return CommandResult::Fail("tapshape: slot " + c.Str(0) + " holds no shape");
                         Vector2 p = Camera::WorldToPixel(PressPoint(shape));
                         // A tap is a drag of no frames from a point to itself: press, then
                         // release, with no move between them.
                         return Drag(p, p, 0);
                     },
                     [](const ScriptCall& c) -> std::string {
                         const std::string& s = c.Str(0);
                         if (s == "hold" || s == "0" || s == "1" || s == "2") return "";
                         return "tapshape: the slot is 0, 1, 2 or hold";
                     }});

    using script::Dump::RegisterField;
    RegisterField("score", []() -> Json { return PuzzlePrefs::GetInt(PuzzlePrefs::KEY_SCORE, 0); });
    // When no best score is stored under the current key, the running score stands in for it.
    RegisterField("best", []() -> Json {
        return PuzzlePrefs::GetInt(ScoreManager::BestScoreKey(),
                                   PuzzlePrefs::GetInt(PuzzlePrefs::KEY_SCORE, 0));
    });
    RegisterField("board", [] { return Board(); });
    RegisterField("tray", [] { return PerSlot([](ShapeInfo* s) { return s ? s->ShapeID : -1; }); });
    // An empty slot reads as false here, while the tray field shows it as -1.
    RegisterField("trayUsable", [] { return PerSlot([](ShapeInfo* s) { return s && s->IsCanAction(); }); });
    // The value -1 means an empty hold box or no game at all.
    RegisterField("hold", []() -> Json {
        GamePlay* play = Play();
        ShapeInfo* s = play ? TrayShape(play, "hold") : nullptr;
        return s ? s->ShapeID : -1;
    });
    // Null means that there is no game, which a script can tell from false.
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
