// UserItem and MyItem: the rows of the ranking. A row shows a rank as a medal with turning light
// rays for the top three, or as a number in a frame with its ordinal suffix ("st", "nd", "rd",
// "th") after it, then the player's name and score.
#pragma once

#include <memory>
#include <string>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/net/Json.h"

namespace tl {
class Image;
class Sprite;
class Text;
}  // namespace tl
class NumberFont;
class PopupLeaderboardFake;

namespace Tessaloom::UI::Leaderboard {

class PopupLeaderboardProfile;

// "st", "nd", "rd" or "th" for a rank (11th, 12th and 13th take "th").
std::string OrdinalSuffix(int rank);
// A member's text as received: a string as it is, a number or boolean in its JSON form; the
// fallback when the member is missing or of another kind.
std::string ShownText(const tl::Json& entry, const char* key, const std::string& fallback);
// "id_seq": an integer, or a string of digits; 0 when missing, unreadable or out of range.
int ReadRank(const tl::Json& entry);

class RankRow : public tl::Component {
  public:
    // Configuration.
    tl::Ref<tl::Image> iconRank;      // the medal for ranks 1 to 3
    tl::Ref<tl::Transform> imgLight;  // rays behind the medal
    tl::Ref<NumberFont> txtRank;      // the rank above 3
    tl::Ref<tl::Text> txtTh;          // its ordinal suffix, after the number
    tl::Ref<tl::Text> txtName;
    tl::Ref<tl::Text> txtScore;
    std::shared_ptr<tl::Sprite> spriteRank_1, spriteRank_2, spriteRank_3;
    float lightSpeed = -30;  // degrees a second of game time (clockwise)

    int rank() const { return rank_; }
    // What the row shows (tests, the dump).
    std::string ShownName() const;
    std::string ShownScore() const;
    bool ShowsMedal() const;
    bool ShowsNumber() const;
    std::string ShownSuffix() const;

    void Update() override;

  protected:
    // Medal and rays for 1 to 3, the number above; nothing of either for a rank of 0 or less.
    void ShowRank(int rank);
    int rank_ = 0;
};

// A row of the list.
class UserItem : public RankRow {
  public:
    tl::Ref<PopupLeaderboardProfile> profile;
    tl::Ref<tl::GameObject> frameRank;  // behind the number, for ranks above 3
    tl::Ref<tl::GameObject> imgSelect;  // the player's own row

    void SetData(int rank, const tl::Json& dicData);
    bool IsSelected() const;
};

// The player's own entry under the list.
class MyItem : public RankRow {
  public:
    tl::Ref<PopupLeaderboardFake> leaderboardfake;
    tl::Ref<PopupLeaderboardProfile> profile;
    tl::Ref<tl::GameObject> frameRank;
    tl::Ref<tl::GameObject> imgNoRank;  // no rank yet

    // Null: the row is switched off.
    void SetData(const tl::Json* dicData);
    bool ShowsNoRank() const;
};

}  // namespace Tessaloom::UI::Leaderboard
