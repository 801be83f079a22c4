/*
 * Keeps the player's leaderboard name and last submitted score, and submits new ones. OnClick_OK
 * checks the typed name and calls BeginPushData; PopupLeaderboard calls BeginPushData directly
 * when a name is already stored. The name and score being sent wait in pushingName_ and
 * pushingScore_ and reach the stored preferences only after the server confirms them. Success then
 * starts the ranking's fetch and hides the card, while a failure goes through Failed, which
 * unlocks the field for another try.
 */
#include "rewards/leaderboard/PopupLeaderboardProfile.h"

#include <utility>

#include "flow/AudioManager.h"
#include "flow/PopupLoading.h"
#include "flow/PopupMessage.h"
#include "foundations/PrefKeys.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/net/Json.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/InputField.h"
#include "puzzle/play/GameController.h"
#include "rewards/PopupEndGame.h"
#include "rewards/leaderboard/LeaderboardServer.h"
#include "rewards/leaderboard/LeaderboardTexts.h"
#include "rewards/leaderboard/PopupLeaderboard.h"
#include "rewards/leaderboard/WebRequest.h"

namespace Tessaloom::UI::Leaderboard {

std::string PopupLeaderboardProfile::ProfileName() {
    return tl::PlayerPrefs::GetString(PrefKeys::KEY_LEADERBOARD_PROFILE_NAME, "");
}

int PopupLeaderboardProfile::ProfileScore() {
    return tl::PlayerPrefs::GetInt(PrefKeys::KEY_LEADERBOARD_PROFILE_SCORE, 0);
}

std::string PopupLeaderboardProfile::ProfileID() {
    return tl::Device::UniqueIdentifier();
}

std::string PopupLeaderboardProfile::ErrorMessage() const {
    return LeaderboardText(error_text_tag);
}

std::string PopupLeaderboardProfile::ErrorNameMessage() const {
    return LeaderboardText(error_name_text_tag);
}

void PopupLeaderboardProfile::Show() {
    // OnClick_OK locks the field and a successful submission does not unlock it, so each opening
    // does.
    if (inputName) inputName->SetReadOnly(false);
    RunShow();
    StartRoutine(FocusInput());
}

tl::Routine PopupLeaderboardProfile::FocusInput() {
    // The field takes focus once the card is on screen, so the keyboard opens with it.
    co_await tl::NextFrame();
    // Checked again after the frame's wait, since the card may have been hidden in the meantime.
    if (IsShow() && inputName && inputName->gameObject()->activeInHierarchy())
        inputName->ActivateInputField();
}

void PopupLeaderboardProfile::Hide() {
    if (inputName) inputName->DeactivateInputField();
    RunHide();
}

// Returns the problem, or an empty string for a usable name. The text is meant for the log; the
// player sees ErrorNameMessage instead.
std::string PopupLeaderboardProfile::CheckName(std::string_view name) {
    if (name.empty()) return "Name can not empty";
    for (char c : name)
        if (NAME_CHAR.find(c) == std::string_view::npos) return "Name cannot contain special characters";
    return {};
}

bool PopupLeaderboardProfile::CheckPushScore() const {
    // Strictly less: 80 submitted and a best of 120 needs a submission, an equal score does not.
    // With nothing submitted the stored score reads 0, so a best of 0 is not sent.
    return ProfileScore() < PopupEndGame::BestScore();
}

std::string PopupLeaderboardProfile::SubmitAddress() const {
    return perModeBoard ? LeaderboardServer::WithMode(urlAPI, GameModeName(GameController::gameMode))
                        : urlAPI;
}

void PopupLeaderboardProfile::BeginPushData(std::string name) {
    if (popupLoading) popupLoading->Show();
    pushingName_ = std::move(name);
    // Read once and kept, so the score sent and the score stored on success are the same even if
    // the best changes while the request runs.
    pushingScore_ = PopupEndGame::BestScore();
    // Members in this order, written compactly.
    nlohmann::ordered_json body;
    // ordered_json keeps the order of insertion; the plain json type would sort the members by
    // key.
    body[KEY_DATA_ID] = ProfileID();
    body[KEY_DATA_NAME] = pushingName_;
    body[KEY_DATA_SCORE] = pushingScore_;
    ++submissions_;
    // Tested in the callbacks, because the answer may arrive after this object is gone.
    tl::Ref<PopupLeaderboardProfile> self = this;
    StartRoutine(WebRequest::SendData(
        SubmitAddress(), body.dump(),
        [self](const std::string& error) {
            if (self) self->EndPushData_Error(error);
        },
        [self](const std::string& result) {
            if (self) self->EndPushData_Success(result);
        }));
}

void PopupLeaderboardProfile::EndPushData_Success(const std::string& result) {
    if (popupLoading) popupLoading->Hide();
    std::optional<tl::Json> json = result.empty() ? std::nullopt : tl::JsonUtil::Parse(result);
    // A reply that cannot be read counts as a failed submission, so nothing is stored.
    if (!json || !json->is_object()) {
        Failed("Du lieu khong phia dang json");
        return;
    }
    if (!IsSuccess(*json)) {
        std::string message = tl::JsonUtil::GetString(*json, "message");
        Failed(message.empty() ? "Unknown message" : message);
        return;
    }
    // A name already stored stays as it is; only the first confirmed submission sets it.
    if (ProfileName().empty())
        tl::PlayerPrefs::SetString(PrefKeys::KEY_LEADERBOARD_PROFILE_NAME, pushingName_);
    // The score that was sent: a best that grew meanwhile is sent next time.
    tl::PlayerPrefs::SetInt(PrefKeys::KEY_LEADERBOARD_PROFILE_SCORE, pushingScore_);
    // Saved before the fetch starts, so the confirmed score is not submitted again if the game
    // ends now.
    tl::PlayerPrefs::Save();
    if (popupLeaderboard) popupLeaderboard->BeginSendRequest();
    // Also reached when PopupLeaderboard started the submission without opening this card.
    Hide();
}

void PopupLeaderboardProfile::EndPushData_Error(const std::string& errorMessage) {
    if (popupLoading) popupLoading->Hide();
    Failed(errorMessage);
}

// Shared end of the failure paths. The stored score is left alone, so CheckPushScore still asks
// for a submission at the next opening.
void PopupLeaderboardProfile::Failed(const std::string& reason) {
    Debug::Log("{0}", WebRequest::ForLog(reason));
    if (inputName) inputName->SetReadOnly(false);
    if (popupMessage) popupMessage->Show(ErrorMessage());
}

void PopupLeaderboardProfile::OnClick_OK() {
    if (!IsShow()) return;
    AudioManager::Instance()->PlayButtonClickSound();
    std::string name = inputName ? inputName->text() : std::string();
    std::string problem = CheckName(name);
    // Returns before the field is locked, so the player can correct the name straight away.
    if (!problem.empty()) {
        Debug::Log("{0}", problem);
        if (popupMessage) popupMessage->Show(ErrorNameMessage());
        return;
    }
    if (inputName) {
        // Keeps the typed name from changing while the request runs.
        inputName->SetReadOnly(true);
        inputName->DeactivateInputField();
    }
    BeginPushData(name);
}

void PopupLeaderboardProfile::OnClick_Close() {
    if (!IsShow()) return;
    AudioManager::Instance()->PlayButtonClickSound();
    Hide();
}

}  // namespace Tessaloom::UI::Leaderboard
