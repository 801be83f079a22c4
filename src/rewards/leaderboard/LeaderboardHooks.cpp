/*
 * Publishes the online ranking as one dump field, "leaderboard". Its function reads the stored
 * profile first, then the name card, then the ranking popup with its rows, and adds a part only as
 * far as the objects exist. It reads state and sends no request.
 */
#include "rewards/leaderboard/LeaderboardHooks.h"

#include "platform/core/Scene.h"
#include "platform/script/Dump.h"
#include "platform/ui/InputField.h"
#include "rewards/leaderboard/PopupLeaderboard.h"
#include "rewards/leaderboard/PopupLeaderboardProfile.h"
#include "rewards/leaderboard/RankRow.h"

namespace Tessaloom::UI::Leaderboard {
namespace {

using Json = nlohmann::json;

// Takes the shared base RankRow, so list rows and the player's own row come out with the same
// members.
Json RowOf(const RankRow& row) {
    Json out = {{"rank", row.rank()},        {"name", row.ShownName()},     {"score", row.ShownScore()},
                {"medal", row.ShowsMedal()}, {"number", row.ShowsNumber()}, {"suffix", row.ShownSuffix()}};
    return out;
}

}  // namespace
}  // namespace Tessaloom::UI::Leaderboard

void RegisterLeaderboardHooks() {
    using namespace Tessaloom::UI::Leaderboard;
    tl::script::Dump::RegisterField("leaderboard", []() -> Json {
        Json out = Json::object();
        out["profileName"] = PopupLeaderboardProfile::ProfileName();
        out["profileScore"] = PopupLeaderboardProfile::ProfileScore();
        if (auto* profile = tl::FindObjectOfType<PopupLeaderboardProfile>(true)) {
            Json p = {{"shown", profile->IsShow()}, {"submissions", profile->submissions()}};
            // "input" is left out when the card has no field, just as "profile" is left out when
            // there is no card.
            if (tl::InputField* field = profile->inputName.get())
                p["input"] = {{"text", field->text()},
                              {"readOnly", field->readOnly()},
                              {"focused", field->isFocused()}};
            out["profile"] = p;
        }
        auto* ranking = tl::FindObjectOfType<PopupLeaderboard>(true);
        out["shown"] = ranking && ranking->IsShow();
        // Without a ranking popup the result ends here: "shown" is false, and "fetches", "rows"
        // and "myRow" are absent rather than null.
        if (!ranking) return out;
        out["fetches"] = ranking->fetches();
        Json rows = Json::array();
        for (const auto& item : ranking->items) {
            // Empty references are skipped, so a position in "rows" can differ from the position
            // in items; "rank" identifies the row.
            if (!item) continue;
            Json row = RowOf(*item);
            row["highlight"] = item->IsSelected();
            rows.push_back(row);
        }
        out["rows"] = rows;
        MyItem* mine = ranking->myItem.get();
        // Tests the row's own active flag and not its parents', so the row can be reported while
        // the popup itself is hidden.
        if (mine && mine->gameObject()->activeSelf()) {
            Json row = RowOf(*mine);
            row["noRank"] = mine->ShowsNoRank();
            out["myRow"] = row;
        } else {
            out["myRow"] = nullptr;
        }
        return out;
    });
}
