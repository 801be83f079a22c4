/*
 * Runs the ranking popup from request to filled list. Show first sends the player to the name card
 * or submits a better score when needed; otherwise BeginSendRequest starts the fetch. The answer
 * comes back through EndSendRequest_Success or EndSendRequest_Error, and only a well-formed,
 * successful answer fills the rows and opens the popup. Failures log their reason and show the
 * player one general message.
 */
#include "rewards/leaderboard/PopupLeaderboard.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "flow/AudioManager.h"
#include "flow/PopupLoading.h"
#include "flow/PopupMessage.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/ui/ScrollRect.h"
#include "puzzle/play/GameController.h"
#include "rewards/leaderboard/LeaderboardServer.h"
#include "rewards/leaderboard/LeaderboardTexts.h"
#include "rewards/leaderboard/PopupLeaderboardProfile.h"
#include "rewards/leaderboard/RankRow.h"
#include "rewards/leaderboard/WebRequest.h"

namespace Tessaloom::UI::Leaderboard {

// A missing member or another type counts as failure: the string " True " passes, the number 1
// does not.
bool IsSuccess(const tl::Json& response) {
    if (!response.is_object()) return false;
    auto it = response.find("isSuccess");
    if (it == response.end()) return false;
    if (it->is_boolean()) return it->get<bool>();
    if (!it->is_string()) return false;
    std::string s = it->get<std::string>();
    auto space = [](unsigned char c) { return std::isspace(c) != 0; };
    // Cuts leading, then trailing white space. The helpers take unsigned char because isspace and
    // tolower are undefined for negative char values.
    s.erase(s.begin(), std::find_if_not(s.begin(), s.end(), space));
    s.erase(std::find_if_not(s.rbegin(), s.rend(), space).base(), s.end());
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s == "true";
}

std::string PopupLeaderboard::ErrorMessage() const {
    return LeaderboardText(error_text_tag);
}

void PopupLeaderboard::Show() {
    PopupLeaderboardProfile* profile = leaderboardProfile.get();
    if (!profile) {
        BeginSendRequest();
        return;
    }
    // Without a name there is nothing to submit under, so the name card takes over; its successful
    // submission starts the fetch.
    if (PopupLeaderboardProfile::ProfileName().empty()) {
        profile->Show();
        return;
    }
    // A successful submission fetches by itself.
    if (profile->CheckPushScore()) {
        // If this submission fails, the profile shows its error message and no fetch follows.
        profile->BeginPushData(PopupLeaderboardProfile::ProfileName());
        return;
    }
    BeginSendRequest();
}

void PopupLeaderboard::ShowlLeaderboard() {
    BeginSendRequest();
}

std::string PopupLeaderboard::FetchAddress() const {
    std::string url = urlAPI;
    const std::string id = PopupLeaderboardProfile::ProfileID();
    // The search resumes behind the inserted identifier, so an identifier that itself contained
    // "{0}" would not be replaced again without end.
    for (size_t at = url.find("{0}"); at != std::string::npos; at = url.find("{0}", at + id.size()))
        url.replace(at, 3, id);
    return perModeBoard ? LeaderboardServer::WithMode(url, GameModeName(GameController::gameMode)) : url;
}

void PopupLeaderboard::BeginSendRequest() {
    if (popupLoading) popupLoading->Show();
    ++fetches_;
    // The answer arrives later, so the callbacks hold a reference they can test and do nothing if
    // the popup is gone by then.
    tl::Ref<PopupLeaderboard> self = this;
    StartRoutine(WebRequest::SendRequest(
        FetchAddress(),
        [self](const std::string& error) {
            if (self) self->EndSendRequest_Error(error);
        },
        [self](const std::string& result) {
            if (self) self->EndSendRequest_Success(result);
        }));
}

void PopupLeaderboard::EndSendRequest_Success(const std::string& result) {
    // Comes before the checks, so no early return leaves the loading popup open.
    if (popupLoading) popupLoading->Hide();
    std::optional<tl::Json> json = result.empty() ? std::nullopt : tl::JsonUtil::Parse(result);
    if (!json || !json->is_object()) {
        Debug::Log("Du lieu khong phia dang json");
        if (popupMessage) popupMessage->Show(ErrorMessage());
        return;
    }
    if (!IsSuccess(*json)) {
        std::string message = tl::JsonUtil::GetString(*json, "message");
        Debug::Log("{0}", WebRequest::ForLog(message.empty() ? "Unknown message" : message));
        if (popupMessage) popupMessage->Show(ErrorMessage());
        return;
    }
    // Both pointers point into json and are valid only while it lives. They stay null when the
    // member is missing or has the wrong type.
    const tl::Json* myRank = nullptr;
    const tl::Json* data = nullptr;
    if (auto it = json->find("MyRank"); it != json->end() && it->is_object()) myRank = &*it;
    if (auto it = json->find("data"); it != json->end() && it->is_array()) data = &*it;
    // Called with null as well, so the player's row is updated even when the answer has no rank
    // for it.
    if (myItem) myItem->SetData(myRank);
    CreateLeaderboard(data);
    // Comes last, so the popup opens with its rows already in place.
    RunShow();
}

void PopupLeaderboard::EndSendRequest_Error(const std::string& errorMessage) {
    if (popupLoading) popupLoading->Hide();
    Debug::Log("{0}", WebRequest::ForLog(errorMessage));
    if (popupMessage) popupMessage->Show(ErrorMessage());
}

void PopupLeaderboard::CreateLeaderboard(const tl::Json* listUsers) {
    for (auto& item : items) {
        if (!item) continue;
        // Out of the list at once; gone at the end of the frame.
        item->gameObject()->SetActive(false);
        tl::Destroy(item->gameObject());
    }
    // Destroyed rows must leave the list here, because the new rows are appended to it.
    items.clear();
    if (listUsers && layoutGroup) {
        // The rank is the position in the server's array plus 1: an object, a number and an object
        // give ranks 1 and 3.
        for (size_t i = 0; i < listUsers->size(); ++i) {
            const tl::Json& entry = (*listUsers)[i];
            // Entries that are not objects still take their rank number.
            if (!entry.is_object()) continue;
            tl::GameObject* go = tl::Resources::Instantiate(rowTemplate, layoutGroup.get());
            UserItem* row = go ? go->GetComponent<UserItem>() : nullptr;
            if (!row) {
                Debug::LogError("Leaderboard: the row template '{0}' has no UserItem", rowTemplate);
                if (go) tl::Destroy(go);
                // Each further entry would use the same template and fail the same way, so one
                // error is enough.
                break;
            }
            row->profile = leaderboardProfile;
            go->name = "Rank" + std::to_string(i + 1);
            go->SetActive(true);
            row->SetData(static_cast<int>(i + 1), entry);
            items.push_back(row);
        }
    }
    // Also shown when there was no list or the template failed, since the test looks at the rows
    // actually made.
    if (emptyList) emptyList->SetActive(items.empty());
    if (scrollList) {
        // Left-over scrolling would carry the new list away from the top, which is position 1.
        scrollList->StopMovement();
        scrollList->SetVerticalNormalizedPosition(1);
    }
}

void PopupLeaderboard::Hide() {
    RunHide();
}

void PopupLeaderboard::OnClick_Close() {
    if (!IsShow()) return;
    AudioManager::Instance()->PlayButtonClickSound();
    Hide();
}

}  // namespace Tessaloom::UI::Leaderboard
