// PopupLeaderboard: the ranking, opened from the end-game card. It first makes sure the player has
// a name and the server has the current best score, then fetches the top entries and the
// player's own rank, and shows itself only once they have arrived.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/net/Json.h"
#include "ui/Popup.h"

namespace tl {
class ScrollRect;
}  // namespace tl
class PopupLoading;
class PopupMessage;

namespace Tessaloom::UI::Leaderboard {

class MyItem;
class PopupLeaderboardProfile;
class UserItem;

class PopupLeaderboard : public Popup {
  public:
    // Configuration.
    tl::Ref<PopupLeaderboardProfile> leaderboardProfile;
    tl::Ref<PopupLoading> popupLoading;
    tl::Ref<PopupMessage> popupMessage;
    tl::Ref<tl::Transform> layoutGroup;  // the list the rows go into
    std::string rowTemplate;             // a template (tl::Resources) with a UserItem on its root
    tl::Ref<MyItem> myItem;
    tl::Ref<tl::ScrollRect> scrollList;  // back to the top at every fill
    tl::Ref<tl::GameObject> emptyList;   // shown while the list has no rows
    std::string urlAPI;                  // the fetch address; {0} stands for the device identifier
    bool perModeBoard = false;           // adds the current game mode to the address
    std::string error_text_tag = "txt-leaderboard-error";

    std::vector<tl::Ref<UserItem>> items;  // the rows shown, top first

    std::string ErrorMessage() const;

    void Show();
    // Fetches again (and shows once the answer is in).
    void ShowlLeaderboard();
    void BeginSendRequest();
    void EndSendRequest_Success(const std::string& result);
    void EndSendRequest_Error(const std::string& errorMessage);
    // Null: no list.
    void CreateLeaderboard(const tl::Json* listUsers);
    void Hide();
    void OnClick_Close();

    // The address the next fetch goes to.
    std::string FetchAddress() const;
    int fetches() const { return fetches_; }

  private:
    int fetches_ = 0;
};

// Whether "isSuccess" reads as true: the JSON true, or a string reading "true" in any letter case.
bool IsSuccess(const tl::Json& response);

}  // namespace Tessaloom::UI::Leaderboard
