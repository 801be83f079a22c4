// PopupLeaderboardProfile: the name the player shows in the ranking, and sending the best score.
// The name is asked for once, on the first visit; it is stored (with the score sent) only once
// the server has accepted a submission, and never changed afterwards.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "ui/Popup.h"

namespace tl {
class InputField;
}  // namespace tl
class PopupEndGame;
class PopupLoading;
class PopupMessage;

namespace Tessaloom::UI::Leaderboard {

class PopupLeaderboard;

class PopupLeaderboardProfile : public Popup {
  public:
    // The characters a name may hold: Latin letters, digits, underscore, hyphen and space.
    static constexpr std::string_view NAME_CHAR =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_- ";
    static constexpr const char* KEY_DATA_ID = "Id";
    static constexpr const char* KEY_DATA_NAME = "Name";
    static constexpr const char* KEY_DATA_SCORE = "Score";

    // Configuration.
    tl::Ref<PopupEndGame> popupEndGame;
    tl::Ref<PopupLeaderboard> popupLeaderboard;
    tl::Ref<PopupLoading> popupLoading;
    tl::Ref<PopupMessage> popupMessage;
    tl::Ref<tl::InputField> inputName;
    std::string urlAPI;         // the submit address
    bool perModeBoard = false;  // adds the current game mode to the address
    std::string error_text_tag = "txt-leaderboard-error";
    std::string error_name_text_tag = "txt-leaderboard-name-error";

    static std::string ProfileName();
    static int ProfileScore();
    static std::string ProfileID();  // this device's identifier
    std::string ErrorMessage() const;
    std::string ErrorNameMessage() const;

    void Show();
    void Hide();
    // Empty for a valid name; otherwise why not (for the log).
    static std::string CheckName(std::string_view name);
    // The best score has grown since the last accepted submission.
    bool CheckPushScore() const;
    void BeginPushData(std::string name);
    void EndPushData_Success(const std::string& result);
    void EndPushData_Error(const std::string& errorMessage);
    void OnClick_OK();
    void OnClick_Close();

    // The address the next submission goes to.
    std::string SubmitAddress() const;
    // Submissions started (tests, the dump).
    int submissions() const { return submissions_; }

  private:
    tl::Routine FocusInput();
    void Failed(const std::string& reason);
    std::string pushingName_;
    int pushingScore_ = 0;
    int submissions_ = 0;
};

}  // namespace Tessaloom::UI::Leaderboard
