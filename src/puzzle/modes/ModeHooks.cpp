// The timed and bomb modes in the dump (`modes`) and the script command `timer SECONDS`.
#include <nlohmann/json.hpp>

#include "platform/script/Dump.h"
#include "platform/script/ScriptRunner.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "puzzle/PuzzleHooks.h"
#include "puzzle/board/Block.h"
#include "puzzle/modes/Timer.h"
#include "puzzle/play/GameController.h"
#include "puzzle/play/GamePlay.h"
#include "puzzle/play/GamePlayUI.h"
#include "puzzle/tray/BlockShapeSpawner.h"

namespace {

using Json = nlohmann::json;
using tl::script::CommandResult;
using tl::script::ScriptCall;

// The switch has no default case, so a value outside the three reasons falls through to the empty
// string.
const char* ReasonName(GameOverReason r) {
    switch (r) {
        case GameOverReason::OUT_OF_MOVES:
            return "OUT_OF_MOVES";
        case GameOverReason::BOMB_COUNTER_ZERO:
            return "BOMB_COUNTER_ZERO";
        case GameOverReason::TIME_OVER:
            return "TIME_OVER";
    }
    return "";
}

// Collects the mode state into one JSON object. Every key is written even without a game, with
// null, zero or an empty array in place of the details, so a reader can rely on the keys being
// there.
Json Modes() {
    Json j;
    j["mode"] = GameModeName(GameController::gameMode);
    GamePlay* play = PuzzleHooks::Play();
    Timer* t = play ? play->timeSlider.get() : nullptr;
    // A time bar that exists but is hidden is reported as null, the same as no time bar.
    if (t && t->gameObject()->activeInHierarchy()) {
        j["timer"] = {{"remaining", t->timeRemaining},
                      {"seconds", t->GetRemainingTime()},
                      {"ticking", t->IsTicking()},
                      {"held", t->IsHeld()},
                      {"fill", t->imageProgress ? Json(t->imageProgress->fillAmount()) : Json()},
                      {"label", t->txtSeconds ? Json(t->txtSeconds->text()) : Json()}};
    } else {
        j["timer"] = nullptr;
    }
    Json bombs = Json::array();
    int labels = 0;
    if (play)
        for (auto& ref : play->blockGrid) {
            Block* b = ref.get();
            if (!b) continue;
            // Counted for every block, not just bombs, so a label showing on an ordinary block is
            // noticed: two labelled bombs and one such block give two entries in bombs but a
            // counterLabels of 3.
            bool shown = b->txtCounter && b->txtCounter->gameObject()->activeSelf();
            if (shown) ++labels;
            if (b->isBomb)
                bombs.push_back({{"row", b->rowID},
                                 {"column", b->columnID},
                                 {"counter", b->bombCounter},
                                 {"label", b->txtCounter ? Json(b->txtCounter->text()) : Json()}});
        }
    j["bombs"] = bombs;
    j["counterLabels"] = labels;  // counter labels shown on the board
    GamePlayUI* ui = play ? play->GetComponent<GamePlayUI>() : nullptr;
    // The reason is reported only while the game counts as failed, since the field alone does not
    // tell whether it has ended.
    j["failReason"] = ui && play->isFailGame ? Json(ReasonName(ui->currentGameOverReson)) : Json();
    // Null unless the alert window is really visible, so text kept in a hidden window is not
    // reported as a notice.
    j["notice"] = ui && ui->alertWindow && ui->alertWindow->activeInHierarchy() && ui->txtAlertText
                      ? Json(ui->txtAlertText->text())
                      : Json();
    j["slotBySlot"] = play && play->spawner ? Json(play->spawner->keepFilledAlways) : Json();
    return j;
}

}  // namespace

namespace PuzzleHooks {

void RegisterModes() {
    tl::script::ScriptRunner::RegisterCommand(
        "timer", {"n",
                  [](const ScriptCall& c) {
                      GamePlay* play = Play();
                      Timer* t = play ? play->timeSlider.get() : nullptr;
                      // Uses the same test as the dump, so the command works exactly when the dump
                      // shows a timer.
                      if (!t || !t->gameObject()->activeInHierarchy())
                          return CommandResult::Fail("timer: no time bar in this game");
                      t->SetTime(c.Number(0));
                      return CommandResult::Done();
                  },
                  {}});
    tl::script::Dump::RegisterField("modes", [] { return Modes(); });
}

}  // namespace PuzzleHooks
