/*
 * Publishes the state of the debug tools as one JSON object under the dump field "hack". Each time
 * the registered callback runs, it looks up the components afresh and holds no pointers between
 * dumps. Settings come from static calls and are present even without a panel, while values that
 * live in a component depend on finding it.
 */
#include "debug/DebugHooks.h"

#include <nlohmann/json.hpp>

#include "debug/CaptureScreen.h"
#include "debug/HackCode.h"
#include "debug/LogConsole.h"
#include "debug/PopupAdNetworks.h"
#include "debug/PopupHack.h"
#include "debug/ShowFPS.h"
#include "platform/core/Scene.h"
#include "platform/script/Dump.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Text.h"

namespace {

using Json = nlohmann::json;
using namespace Tessaloom::UI::Hack;

// A missing text gives null, which a reader can tell from a text that is present but empty.
Json TextOf(const tl::Ref<tl::Text>& t) {
    return t ? Json(t->text()) : Json();
}

Json Hack() {
    Json j;
    j["active"] = HackCode::IsHackActive();
    HackCode* code = tl::FindObjectOfType<HackCode>(true);
    j["clickNumber"] = code ? Json(code->clickNumber) : Json();
    j["clickCount"] = code ? Json(code->clickCount) : Json();
    j["clickTime"] = code ? Json(code->clickTime) : Json();
    j["blockSpawner"] = PopupHack::BlockSpawner();
    j["removeAds"] = PopupHack::IsRemoveAds();
    j["captureScreen"] = PopupHack::IsCaptureScreen();
    // The flag OnGame_Fail tests, reported beside the panel's own setting so that a dump shows
    // whether the two agree.
    j["capturing"] = CaptureScreen::isCaptureScreen;
    j["showFps"] = PopupHack::IsShowFps();
    j["debugLog"] = PopupHack::IsDebugLog();
    j["mediation"] = PopupHack::IsShowMediation();
    PopupHack* panel = tl::FindObjectOfType<PopupHack>(true);
    j["panel"] = panel && panel->IsShow();
    // Without a panel the keys labels, bagShown and modeShown are left out altogether, not set to
    // null.
    if (panel) {
        j["labels"] = {{"removeAds", TextOf(panel->txtRemoveAds)},
                       {"captureScreen", TextOf(panel->txtCaptureScreen)},
                       {"showFps", TextOf(panel->txtShowFps)},
                       {"debug", TextOf(panel->txtDebug)},
                       {"mediation", TextOf(panel->txtMediation)}};
        j["bagShown"] = panel->dropdownBlockSpawner ? Json(panel->dropdownBlockSpawner->value()) : Json();
        j["modeShown"] = panel->dropdownMode ? Json(panel->dropdownMode->value()) : Json();
    }
    ShowFPS* fps = tl::FindObjectOfType<ShowFPS>(true);
    // The list of name and value pairs becomes a JSON object because every entry starts with a
    // string.
    j["fps"] = fps ? Json{{"shown", fps->gameObject()->activeInHierarchy()},
                          {"label", TextOf(fps->txtFPS)},
                          {"work", TextOf(fps->txtWork)},
                          {"minFps", fps->minFps}}
                   : Json();
    LogConsole* console = tl::FindObjectOfType<LogConsole>(true);
    if (console) {
        // Every row is kept, with empty ones as empty text and missing ones as null, so an index
        // here is the row's place on screen.
        Json rows = Json::array();
        for (auto& r : console->rows)
            rows.push_back(TextOf(r));
        j["console"] = {{"shown", console->gameObject()->activeInHierarchy()},
                        {"lines", console->lines().size()},
                        {"scrollBack", console->scrollBack()},
                        {"rows", rows}};
    } else {
        j["console"] = nullptr;
    }
    PopupAdNetworks* ads = tl::FindObjectOfType<PopupAdNetworks>(true);
    if (ads) {
        Json rows = Json::array();
        // Unlike the console's rows, empty ones are dropped, so positions here do not match the
        // panel's row numbers.
        for (auto& r : ads->rows)
            if (r && !r->text().empty()) rows.push_back(r->text());
        j["adNetworks"] = {{"shown", ads->IsShow()}, {"rows", rows}};
    } else {
        j["adNetworks"] = nullptr;
    }
    return j;
}

}  // namespace

void RegisterDebugHooks() {
    // Registers a callback rather than a value, so the state is read when the field is asked for,
    // not at registration.
    tl::script::Dump::RegisterField("hack", [] { return Hack(); });
}
