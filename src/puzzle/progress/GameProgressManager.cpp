/*
 * Saves an unfinished game as XML text in the preference store, one snapshot per game mode, and
 * reads it back. On saving, Collect copies the live game into a plain state, Write fills the board
 * template with it, and SaveGame stores the result. On loading, GetPreviousSessionData passes the
 * stored text to Read, which returns nothing when there is no usable snapshot. Write and Read have
 * to agree on element and attribute names, and on which modes carry bombs and time.
 */
#include "puzzle/progress/GameProgressManager.h"

#include <charconv>
#include <sstream>

#include "foundations/PrefKeys.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/store/PlayerPrefs.h"
#include "puzzle/board/Block.h"
#include "puzzle/modes/Timer.h"
#include "puzzle/play/GamePlay.h"
#include "puzzle/play/ScoreManager.h"
#include "puzzle/tray/BlockShapeSpawner.h"
#include "puzzle/tray/ShapeInfo.h"

namespace {

// Decides for both Write and Read whether the bomb list is used; a mode added to only one side
// would lose its bombs on resuming.
bool HasBombs(GameMode m) {
    return m == GameMode::BLAST || m == GameMode::CHALLENGE;
}

bool HasTimer(GameMode m) {
    return m == GameMode::TIMED || m == GameMode::CHALLENGE;
}

// Whole text as int; 0 when it is not one.
int ToInt(std::string_view s) {
    int v = 0;
    // Success alone is not enough, since from_chars stops at the first character it can't use:
    // "12x" parses as 12 but ends early, so it gives 0. Empty text and numbers too large for an
    // int give 0 as well.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && end == s.data() + s.size() ? v : 0;
}

// The values 3, -1 and 7 become "3,-1,7"; with n at 0 the text is empty.
std::string Join(const int* values, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        if (i) out += ',';
        out += std::to_string(values[i]);
    }
    return out;
}

std::optional<GameMode> ModeNamed(std::string_view name) {
    return GameModeFromName(name);
}

}  // namespace

// The key follows the mode that is current at the time of the call, so saving, reading and
// clearing have to happen before gameMode changes to reach the same snapshot.
std::string GameProgressManager::ProgressKey() {
    return PrefKeys::GameProgress(GameModeName(GameController::gameMode));
}

pugi::xml_node GameProgressManager::CreateXElement(pugi::xml_node parent, const char* elementName,
                                                   std::string_view value) {
    pugi::xml_node e = parent.append_child(elementName);
    // The copy into a string adds the terminating null that set() needs and a string_view does not
    // promise.
    e.text().set(std::string(value).c_str());
    return e;
}

pugi::xml_node GameProgressManager::CreateBombElement(pugi::xml_node parent, int rowID, int columnID,
                                                      int bombCounter) {
    pugi::xml_node e = parent.append_child("Bomb");
    e.append_attribute("rowID") = rowID;
    e.append_attribute("columnID") = columnID;
    e.append_attribute("bombCounter") = bombCounter;
    return e;
}

// A missing or malformed attribute reads as 0, so a damaged bomb entry still yields a bomb
// position rather than an error.
PlacedBomb GameProgressManager::ConverToPlacedBombInfo(const pugi::xml_node& element) {
    auto attr = [&](const char* name) { return ToInt(element.attribute(name).value()); };
    return {attr("rowID"), attr("columnID"), attr("bombCounter")};
}

std::optional<std::string> GameProgressManager::Write(std::string_view templateText,
                                                      const GameProgressState& state) {
    pugi::xml_document doc;
    if (!doc.load_buffer(templateText.data(), templateText.size())) {
        Debug::LogWarning("GameProgress: the board template does not parse");
        return std::nullopt;
    }
    pugi::xml_node root = doc.document_element();
    // Checked before anything is filled in, because setting text on a missing child does nothing
    // in pugixml and the value would be lost without a sign.
    for (const char* name : kElements) {
        if (!root.child(name)) {
            Debug::LogWarning("GameProgress: the board template has no {0}", name);
            return std::nullopt;
        }
    }
    auto set = [&](const char* name, const std::string& value) {
        root.child(name).text().set(value.c_str());
    };
    set("ModeName", GameModeName(state.mode));
    pugi::xml_node rows = root.child("BlockData");
    // Zero columns would keep start from advancing and the loop from ending. Cells are cut into
    // full rows only: 20 cells at 8 columns give rows from 0 and 8, and the last 4 are left out
    // because 16 + 8 passes 20.
    if (state.columns > 0)
        for (size_t start = 0; start + state.columns <= state.cells.size(); start += state.columns)
            CreateXElement(rows, "Row", Join(state.cells.data() + start, size_t(state.columns)));
    set("ShapeInfo", Join(state.tray.data(), state.tray.size()));
    set("Score", std::to_string(state.score));
    set("TotalRescueDone", std::to_string(state.totalRescueDone));
    set("TotalFreeRescueDone", std::to_string(state.totalFreeRescueDone));
    // In other modes the PlacedBombs element stays as the template has it.
    if (HasBombs(state.mode)) {
        pugi::xml_node bombs = root.child("PlacedBombs");
        for (const PlacedBomb& b : state.bombs)
            CreateBombElement(bombs, b.rowID, b.columnID, b.bombCounter);
    }
    if (HasTimer(state.mode)) set("RemainingTime", std::to_string(state.remainingTime));
    set("MovesCount", std::to_string(state.movesCount));
    std::ostringstream out;
    doc.save(out);  // the library's default indentation
    return out.str();
}

// Only empty or unparsable text gives no result. An element that is missing from a parsed snapshot
// reads as empty text, so its number becomes 0 and its list stays empty.
std::optional<PreviousSessionData> GameProgressManager::Read(std::string_view xml, GameMode currentMode) {
    if (xml.empty()) return std::nullopt;
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.data(), xml.size())) {
        Debug::LogWarning("GameProgress: the stored snapshot does not parse");
        return std::nullopt;
    }
    pugi::xml_node root = doc.document_element();
    // The views point into doc's own memory and are good only while doc lives.
    auto text = [&](const char* name) { return std::string_view(root.child(name).text().get()); };
    PreviousSessionData data;
    // An unknown or missing mode name falls back to the mode the caller is in, so the rest of the
    // snapshot can still be used.
    if (auto mode = ModeNamed(text("ModeName")))
        data.currentMode = *mode;
    else
        data.currentMode = currentMode;
    for (pugi::xml_node row : root.child("BlockData").children("Row"))
        data.blockGridInfo.emplace_back(row.text().get());
    data.shapeInfo = text("ShapeInfo");
    data.score = ToInt(text("Score"));
    data.totalRescueDone = ToInt(text("TotalRescueDone"));
    data.totalFreeRescueDone = ToInt(text("TotalFreeRescueDone"));
    // The caller's mode decides here, not the name found in the snapshot.
    if (HasBombs(currentMode))
        for (pugi::xml_node b : root.child("PlacedBombs").children("Bomb"))
            data.placedBombInfo.push_back(ConverToPlacedBombInfo(b));
    if (HasTimer(currentMode)) data.remainingTime = ToInt(text("RemainingTime"));
    data.movesCount = ToInt(text("MovesCount"));
    return data;
}

// Cells go out row by row, the order in which Write cuts them up again: with 8 columns, row 2
// column 3 is entry 19.
GameProgressState GameProgressManager::Collect(const GamePlay& play) {
    GameProgressState s;
    s.mode = GameController::gameMode;
    s.columns = play.TotalColumns();
    int rows = play.TotalRows();
    s.cells.reserve(size_t(rows) * s.columns);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < s.columns; ++c) {
            Block* b = play.GetBlockGrid(r, c);
            // A missing cell is stored as -1 like an empty one; skipping it would shift all the
            // cells after it.
            s.cells.push_back(b && b->isFilled ? b->blockID : -1);
            if (b && b->isBomb) s.bombs.push_back({r, c, b->bombCounter});
        }
    }
    if (BlockShapeSpawner* spawner = play.spawner.get())
        for (auto& slot : spawner->ShapeContainers) {
            // An empty slot keeps its place as -1, so a tray holding 4, nothing and 9 is stored as
            // "4,-1,9" and each shape keeps its slot.
            ShapeInfo* shape = BlockShapeSpawner::ShapeIn(slot.get());
            s.tray.push_back(shape ? shape->ShapeID : -1);
        }
    s.score = play.scoreManager ? play.scoreManager->Score() : 0;
    s.totalRescueDone = play.TotalRescueDone;
    s.totalFreeRescueDone = play.TotalFreeRescueDone;
    if (Timer* t = play.timeSlider.get(); t && HasTimer(s.mode)) s.remainingTime = t->GetRemainingTime();
    s.movesCount = play.MoveCount;
    return s;
}

// An assigned gamePlay wins over the component on the same object; the result may be null, which
// SaveGame checks.
GamePlay* GameProgressManager::Target() const {
    return gamePlay ? gamePlay.get() : GetComponent<GamePlay>();
}

void GameProgressManager::SaveGame() {
    GamePlay* play = Target();
    if (!play) {
        Debug::LogWarning("GameProgress: no game to save");
        return;
    }
    std::optional<std::string> templateText = tl::Resources::LoadText(boardTemplate);
    if (!templateText) {
        Debug::LogWarning("GameProgress: no template '{0}'", boardTemplate);
        return;
    }
    // The store is written only once the whole text is built, so a failed save leaves the previous
    // snapshot in place.
    if (std::optional<std::string> xml = Write(*templateText, Collect(*play)))
        tl::PlayerPrefs::SetString(ProgressKey(), *xml);
}

std::optional<PreviousSessionData> GameProgressManager::GetPreviousSessionData() const {
    return Read(tl::PlayerPrefs::GetString(ProgressKey(), ""), GameController::gameMode);
}

void GameProgressManager::ClearProgress() {
    tl::PlayerPrefs::DeleteKey(ProgressKey());
}

void GameProgressManager::OnApplicationPause(bool paused) {
    // Written on the way to the background only; the app saves the store right after.
    if (paused) SaveGame();
}
