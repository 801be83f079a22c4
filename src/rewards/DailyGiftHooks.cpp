/*
 * Gives test scripts a command that moves the clock forward and a dump field that shows the gift
 * calendar. The command's argument is looked at twice: one function checks its rough form, and the
 * one that runs it has SecondsForward read it in full. The dump reports the day and its flags
 * whether or not a popup exists, and adds the ticks, buttons and success text only when those
 * popups are found.
 */
#include "rewards/DailyGiftHooks.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>

#include "foundations/VariableSystem.h"
#include "platform/core/Scene.h"
#include "platform/device/Clock.h"
#include "platform/script/Dump.h"
#include "platform/script/ScriptRunner.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "rewards/ItemDailyGift.h"
#include "rewards/PopupClaimDailySuccess.h"
#include "rewards/PopupDailyGift.h"

namespace {

using Json = nlohmann::json;
using tl::script::CommandResult;
using tl::script::ScriptCall;

// The whole text must be a number: "7x" and an empty text give nullopt. A minus sign is accepted,
// which is why the caller also tests for values below 0.
std::optional<int> Number(std::string_view text) {
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

// "+SECONDS": that many seconds; "HH:MM" or "HH:MM:SS": up to the next such local time
// (a full day when it is that time now). Nullopt for anything else.
std::optional<double> SecondsForward(const std::string& arg) {
    if (arg.size() > 1 && arg[0] == '+') {
        double s = 0;
        auto [end, ec] = std::from_chars(arg.data() + 1, arg.data() + arg.size(), s);
        // from_chars also reads "inf" and "nan", so the value must be tested for being finite.
        // Zero and negative amounts are refused because the clock may only go forward.
        if (ec != std::errc() || end != arg.data() + arg.size() || !std::isfinite(s) || s <= 0)
            return std::nullopt;
        return s;
    }
    // Only the seconds start with a value, so "HH:MM" means second 0 while a missing hour or
    // minute still fails.
    std::optional<int> h, m, sec = 0;
    size_t a = arg.find(':');
    if (a == std::string::npos) return std::nullopt;
    size_t b = arg.find(':', a + 1);
    h = Number(std::string_view(arg).substr(0, a));
    // For "07:30:15", a is 2 and b is 5, so two characters from position 3 are taken: "30". A
    // third colon ends up in the seconds text, where Number refuses it.
    m = Number(std::string_view(arg).substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1));
    if (b != std::string::npos) sec = Number(std::string_view(arg).substr(b + 1));
    if (!h || !m || !sec || *h < 0 || *h > 23 || *m < 0 || *m > 59 || *sec < 0 || *sec > 59)
        return std::nullopt;
    tl::DateTime now = tl::Clock::UnbiasedNow();
    // Seconds since midnight, fraction included. At 22:00 this is 79200; for "06:30" the target is
    // 23400, the wait comes to -55800, and adding a day gives 30600 seconds, or eight and a half
    // hours.
    double into = (now.ticks % tl::DateTime::TicksPerDay) / double(tl::DateTime::TicksPerSecond);
    double target = *h * 3600.0 + *m * 60.0 + *sec;
    double wait = target - into;
    return wait > 0 ? wait : wait + 86400;
}

// Null means there is no such button, false that it cannot be pressed now. A button under a hidden
// parent counts as false.
Json Usable(tl::Button* b) {
    if (!b) return nullptr;
    return b->gameObject()->activeInHierarchy() && b->interactable();
}

}  // namespace

void RegisterDailyGiftHooks() {
    using tl::script::ScriptRunner;
    ScriptRunner::RegisterCommand(
        "clock", {"s",
                  [](const ScriptCall& c) {
                      std::optional<double> s = SecondsForward(c.Str(0));
                      if (!s) return CommandResult::Fail("clock: " + c.Str(0) + " is not a time to move to");
                      tl::Clock::AdvanceForTests(*s);
                      return CommandResult::Done();
                  },
                  [](const ScriptCall& c) -> std::string {
                      // Rough form only: "25:00" passes here and fails when the command runs.
                      const std::string& a = c.Str(0);
                      bool forward = a.size() > 1 && a[0] == '+';
                      bool time = a.find(':') != std::string::npos;
                      return forward || time ? "" : "clock: +SECONDS or HH:MM[:SS]";
                  }});
    tl::script::Dump::RegisterField("gift", []() -> Json {
        Json out = Json::object();
        out["day"] = VariableSystem::DayInDailyGift();
        out["claimable"] = !PopupDailyGift::IsClaimDaily();
        out["shownToday"] = PopupDailyGift::IsShowDaily();
        // What each day draws: its tick (the stored ones are "istrueClick" + day in `prefs`).
        PopupDailyGift* pop = tl::FindObjectOfType<PopupDailyGift>(true);
        out["open"] = pop && pop->IsShow();
        if (pop) {
            Json ticks = Json::array(), framed = nullptr;
            for (auto& item : pop->lstItemDaily) {
                // Adds one entry per list place, false for a missing item or image, so positions
                // in "ticks" match the list.
                ticks.push_back(item && item->imgTick && item->imgTick->gameObject()->activeSelf());
                if (item && item->imgFrameNextDay && item->imgFrameNextDay->gameObject()->activeSelf())
                    framed = item->ID();
            }
            out["ticks"] = ticks;
            out["framed"] = framed;
            out["claim"] = Usable(pop->btnClaimDaily.get());
            out["claimX2"] = Usable(pop->btnClaimX2Daily.get());
            out["waitingForVideo"] = pop->IsWaitingForVideo();
        }
        if (PopupClaimDailySuccess* ok = tl::FindObjectOfType<PopupClaimDailySuccess>(true)) {
            out["success"] = {{"open", ok->IsShow()},
                              {"text", ok->ShownValue()},
                              {"icon", ok->ShowsRotationIcon()  ? "rotation"
                                       : ok->ShowsBoosterIcon() ? "booster"
                                                                : ""}};
        }
        return out;
    });
}
