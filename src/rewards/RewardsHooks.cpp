/*
 * Lets scripts observe and steer the end of a game. RegisterRewardsHooks adds one command, which
 * detaches the end-of-game handler, and three dump fields whose functions read the live scene
 * objects when called. The field functions change nothing; they turn a missing object, a hidden
 * part or an unreadable text into a JSON null, so a script can tell "not there" from a real 0.
 */
#include "rewards/RewardsHooks.h"

#include <charconv>
#include <string>

#include "foundations/VariableSystem.h"
#include "platform/core/Scene.h"
#include "platform/script/Dump.h"
#include "platform/script/ScriptRunner.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "puzzle/play/GamePlay.h"
#include "rewards/GameOver.h"
#include "rewards/PopupEndGame.h"
#include "ui/NumberFont.h"

namespace {

using Json = nlohmann::json;

// True only if the object and its parents are active; a null pointer counts as not shown.
bool Shown(const tl::GameObject* go) {
    return go && go->activeInHierarchy();
}

// A text of digits as a number, null when it holds none.
Json Digits(const tl::Text* text) {
    if (!text) return nullptr;
    const std::string& s = text->text();
    int value = 0;
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The whole text must be one int: "120" gives 120, while an empty text, "12a" or a number too
    // large for int gives null.
    if (error != std::errc() || end != s.data() + s.size()) return nullptr;
    return value;
}

Json EndGame() {
    PopupEndGame* card = tl::FindObjectOfType<PopupEndGame>(true);
    if (!card) return nullptr;
    Json out = Json::object();
    // The number on display and the scoreFake field are reported separately, so a script can
    // compare them.
    out["shown"] = card->txtScore ? Json(card->txtScore->Number()) : Json();
    out["scoreFake"] = card->scoreFake;
    out["doubled"] = card->IsClickDouble;
    out["best"] = card->txtBestScore ? Json(card->txtBestScore->Number()) : Json();
    out["labelX2"] = Shown(card->imgLabelX2.get());
    out["hint"] = Shown(card->TutorialX2.get());
    // Null while the badge is hidden, whatever its text still holds.
    out["badge"] = Shown(card->imgCircleValueX2.get()) ? Digits(card->txtValueDoubleScore.get()) : Json();
    // An object while the frame is visible and null otherwise, so its members need no visibility
    // flag of their own.
    out["invite"] = Shown(card->imgFrameNewBest.get())
                        ? Json{{"score", Digits(card->txtScoreFake.get())},
                               {"doubled", Digits(card->txtBestScoreFake.get())},
                               {"hand", Shown(card->imgHandClickDouble.get())}}
                        : Json();
    tl::Button* x2 = card->btnDoubleScore.get();
    out["doubleUsable"] = x2 && x2->IsInteractable();
    out["checks"] = card->followUpChecks();
    return out;
}

Json FallbackScreen() {
    GameOver* screen = tl::FindObjectOfType<GameOver>(true);
    // The object can exist while inactive, so finding it is not enough to report the screen as
    // open.
    if (!screen || !screen->gameObject()->activeInHierarchy()) return nullptr;
    return {{"score", Digits(screen->txtScore.get())},
            {"best", Digits(screen->txtBestScore.get())},
            {"coins", Digits(screen->txtCoinReward.get())}};
}

}  // namespace

void RegisterRewardsHooks() {
    using tl::script::CommandResult;
    using tl::script::ScriptCall;
    using tl::script::ScriptRunner;
    // The game in play loses its end-of-game handler, so its end shows the fallback screen.
    ScriptRunner::RegisterCommand("unwire", {"s",
                                             [](const ScriptCall&) {
                                                 GamePlay* play = tl::FindObjectOfType<GamePlay>();
                                                 if (!play)
                                                     return CommandResult::Fail("unwire: no game in play");
                                                 // Affects just the GamePlay object found now. The
                                                 // call's argument is ignored here, because the check
                                                 // below answers any word but "endgame" with the
                                                 // usage text.
                                                 play->OnEndGame = nullptr;
                                                 return CommandResult::Done();
                                             },
                                             [](const ScriptCall& c) -> std::string {
                                                 return c.Str(0) == "endgame" ? "" : "unwire: endgame";
                                             }});
    using tl::script::Dump::RegisterField;
    // A function is registered rather than a value, so the stock is read when the function runs
    // and not at registration.
    RegisterField("boosters", [] { return Json(VariableSystem::indexDoubleScoreBooster()); });
    RegisterField("endGame", EndGame);
    RegisterField("gameOver", FallbackScreen);
}
