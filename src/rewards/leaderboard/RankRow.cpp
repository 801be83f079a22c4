/*
 * Turns one leaderboard entry, received as JSON, into what a ranking row displays. Both SetData
 * methods fetch name and score through ShownText, which puts a fallback in place of a missing or
 * unusable member, then hand the rank to ShowRank to choose medal, number or neither. UserItem
 * gets its rank from the caller, while MyItem takes it from the entry with ReadRank, where 0
 * stands for no rank. Apart from rank_, a row keeps no copy of what it shows: the query methods
 * read it back from the UI objects.
 */
#include "rewards/leaderboard/RankRow.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/core/Singleton.h"
#include "platform/core/Time.h"
#include "platform/device/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "rewards/PopupEndGame.h"
#include "rewards/leaderboard/PopupLeaderboardProfile.h"
#include "ui/LocalizationManager.h"
#include "ui/NumberFont.h"

namespace Tessaloom::UI::Leaderboard {

namespace {

void SetActive(tl::Component* c, bool on) {
    if (c && c->gameObject()->activeSelf() != on) c->gameObject()->SetActive(on);
}
void SetActive(tl::GameObject* go, bool on) {
    if (go && go->activeSelf() != on) go->SetActive(on);
}
bool Shown(const tl::Component* c) {
    return c && c->gameObject()->activeSelf();
}

}  // namespace

namespace {
// What a row without a name shows, in the player's language.
std::string NoName() {
    if (tl::Singleton<LocalizationManager>::Exists())
        if (auto text = LocalizationManager::Instance()->GetLocalizedTextForTag("txt-leaderboard-no-name"))
            return *text;
    return "No Name";
}
}  // namespace

std::string OrdinalSuffix(int rank) {
    // Other languages mark a rank with one suffix of their table (or none); English by its rules.
    if (tl::Singleton<LocalizationManager>::Exists()) {
        LocalizationManager* m = LocalizationManager::Instance();
        // A language whose lookup yields no suffix falls through to the English rules below.
        if (m->getCurrentLanguageCode() != "en")
            if (auto suffix = m->GetLocalizedTextForTag("txt-rank-suffix")) return *suffix;
    }
    // The last two digits are tested before the last one, or 111 would end in "st": 111 leaves 11
    // and gives "th", while 121 leaves 21 and goes on to "st".
    int lastTwo = std::abs(rank) % 100;
    if (lastTwo >= 11 && lastTwo <= 13) return "th";
    switch (std::abs(rank) % 10) {
        case 1:
            return "st";
        case 2:
            return "nd";
        case 3:
            return "rd";
        default:
            return "th";
    }
}

std::string ShownText(const tl::Json& entry, const char* key, const std::string& fallback) {
    if (!entry.is_object()) return fallback;
    auto it = entry.find(key);
    if (it == entry.end()) return fallback;
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number() || it->is_boolean()) return it->dump();
    return fallback;
}

int ReadRank(const tl::Json& entry) {
    if (!entry.is_object()) return 0;
    auto it = entry.find("id_seq");
    if (it == entry.end()) return 0;
    constexpr double kMax = std::numeric_limits<int>::max();
    if (it->is_number_unsigned()) {
        unsigned long long v = it->get<unsigned long long>();
        return v > static_cast<unsigned long long>(kMax) ? 0 : static_cast<int>(v);
    }
    if (it->is_number_integer()) {
        long long v = it->get<long long>();
        return v > kMax || v < 0 ? 0 : static_cast<int>(v);
    }
    if (it->is_number_float()) {
        double d = it->get<double>();
        // A whole float such as 3.0 is accepted as 3; 3.5, zero, negatives and infinities give 0.
        // The range is checked before the cast, which is undefined for a value that does not fit
        // an int.
        return std::isfinite(d) && d == std::floor(d) && d > 0 && d <= kMax ? static_cast<int>(d) : 0;
    }
    if (it->is_string()) {
        const std::string& s = it->get_ref<const std::string&>();
        if (s.empty()) return 0;
        // from_chars would accept a leading minus, so "-5" has to be turned away here. Digits too
        // large for an int, such as "2147483648", pass this loop but set ec below and also give 0.
        for (char ch : s)
            if (ch < '0' || ch > '9') return 0;
        int v = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        return ec == std::errc() && end == s.data() + s.size() ? v : 0;
    }
    return 0;
}

std::string RankRow::ShownName() const {
    return txtName ? txtName->text() : std::string();
}
std::string RankRow::ShownScore() const {
    return txtScore ? txtScore->text() : std::string();
}
bool RankRow::ShowsMedal() const {
    return Shown(iconRank.get());
}
bool RankRow::ShowsNumber() const {
    return Shown(txtRank.get());
}
// ShowRank leaves txtTh untouched for medal ranks, so an old suffix may still be active; it counts
// only while the number is shown too.
std::string RankRow::ShownSuffix() const {
    return ShowsNumber() && Shown(txtTh.get()) ? txtTh->text() : std::string();
}

// fmod keeps the angle within one turn however long the row stays up; at -30 degrees a second a
// turn takes 12 seconds.
void RankRow::Update() {
    if (imgLight && imgLight->gameObject()->activeInHierarchy())
        imgLight->SetLocalRotation(
            std::fmod(imgLight->localRotation() + lightSpeed * tl::Time::deltaTime, 360.0f));
}

// Medal and number are both switched on every call, so a row given a new rank drops its earlier
// look: going from 2 to 15 hides the medal and rays and shows 15 with "th".
void RankRow::ShowRank(int rank) {
    rank_ = rank;
    bool medal = rank >= 1 && rank <= 3;
    bool number = rank > 3;
    SetActive(iconRank.get(), medal);
    if (imgLight) SetActive(imgLight->gameObject(), medal);
    if (medal && iconRank)
        iconRank->SetSprite(rank == 1 ? spriteRank_1 : rank == 2 ? spriteRank_2 : spriteRank_3);
    SetActive(txtRank.get(), number);
    if (number && txtRank) {
        // The number must be set before TextWidth is read, since the suffix is offset by half that
        // width: a number 60 wide puts it at x = 30.
        txtRank->SetNumber(rank);
        if (txtTh) {
            txtTh->SetText(OrdinalSuffix(rank));
            // The suffix starts where the number ends (the number is centred on its object).
            tl::Vector2 p = txtTh->transform()->anchoredPosition();
            txtTh->transform()->SetAnchoredPosition({txtRank->TextWidth() / 2, p.y});
        }
    }
}

void UserItem::SetData(int rank, const tl::Json& dicData) {
    bool own = dicData.is_object() && dicData.contains("") &&
               ShownText(dicData, "", "") == PopupLeaderboardProfile::ProfileID();
    SetActive(imgSelect.get(), own);
    if (txtName) txtName->SetText(ShownText(dicData, "Name", NoName()));
    if (txtScore) txtScore->SetText(ShownText(dicData, "Score", "0"));
    ShowRank(rank);
    SetActive(frameRank.get(), rank > 3);
}

bool UserItem::IsSelected() const {
    return imgSelect && imgSelect->activeSelf();
}

void MyItem::SetData(const tl::Json* dicData) {
    if (!dicData) {
        gameObject()->SetActive(false);
        return;
    }
    // Needed when an earlier null entry has switched the row off.
    gameObject()->SetActive(true);
    int rank = ReadRank(*dicData);
    if (txtName) txtName->SetText(ShownText(*dicData, "Name", PopupLeaderboardProfile::ProfileName()));
    if (txtScore) txtScore->SetText(ShownText(*dicData, "Score", std::to_string(PopupEndGame::BestScore())));
    ShowRank(rank);
    SetActive(frameRank.get(), rank > 3);
    // Covers exactly the ranks for which ShowRank shows neither medal nor number.
    SetActive(imgNoRank.get(), rank <= 0);
}

bool MyItem::ShowsNoRank() const {
    return imgNoRank && imgNoRank->activeSelf();
}

}  // namespace Tessaloom::UI::Leaderboard
