/*
 * Turns the tutorial's JSON text into steps and can play those steps on a simulated board to see
 * whether they work. Load fetches the text and hands it to Parse, which judges form only: kinds of
 * values, shape numbers in range, coordinate pairs. Check judges meaning, using the shape table
 * and board size its caller gives. Load does not run Check, so a caller that wants the teaching
 * rules held must call it. In Check one Board is carried from step to step, so the order of the
 * steps matters.
 */
#include "puzzle/tutorial/TutorialSteps.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "puzzle/rules/BoardRules.h"
#include "puzzle/tray/ShapeTable.h"

namespace {

using nlohmann::json;

// Accepts exactly two JSON integers, so [5, 3.0] is refused. The range is not looked at here: a
// cell off the board gets through Parse. On failure *out keeps its old value.
bool ReadCoord(const json& j, BoardCoord* out) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number_integer() || !j[1].is_number_integer())
        return false;
    *out = {j[0].get<int>(), j[1].get<int>()};
    return true;
}

std::string Where(const BoardCoord& c) {
    return "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")";
}

using BoardRules::Cell;

Cell At(BoardCoord c) {
    return {c.x, c.y};
}

// The board of the check: what the game's cells would hold.
struct Board {
    BoardRules::Grid grid;

    // An empty list means the shape does not fit there; Check tests for that before it uses the
    // cells.
    std::vector<Cell> Cover(const ShapeDef& def, BoardCoord at) const {
        return BoardRules::CellsFilled(grid, def.blocks, At(at));
    }
    void Fill(const std::vector<Cell>& cells) {
        for (const Cell& c : cells)
            grid.Set(c.row, c.column, true);
    }
    // Counts the lines that would be full with `cells` added, and leaves the grid as it is. If a
    // row of 8 has columns 0 to 4 filled, cells at columns 5, 6 and 7 give 1.
    int LinesWith(const std::vector<Cell>& cells) const {
        return BoardRules::CompletedLines(grid, cells).Count();
    }
    // Hands in every filled cell as if it had just been placed, so no line that holds a block is
    // missed.
    bool AnyFullLine() const {
        std::vector<Cell> all;
        for (int r = 0; r < grid.rows; ++r)
            for (int c = 0; c < grid.columns; ++c)
                if (grid.Filled(r, c)) all.push_back({r, c});
        return BoardRules::CompletedLines(grid, all).Count() > 0;
    }
    // Fills `cells` and clears the full lines through them, rows and columns together.
    void Place(const std::vector<Cell>& cells) {
        // Rows and columns are both collected before anything is cleared. Clearing a full row
        // first would punch a hole in a full column that crosses it, and that column would then be
        // missed.
        BoardRules::Lines lines = BoardRules::CompletedLines(grid, cells);
        Fill(cells);
        for (int r : lines.rows)
            for (int c = 0; c < grid.columns; ++c)
                grid.Set(r, c, false);
        for (int c : lines.columns)
            for (int r = 0; r < grid.rows; ++r)
                grid.Set(r, c, false);
    }
};

}  // namespace

namespace TutorialSteps {

std::optional<std::vector<HelpNewStep>> Parse(std::string_view text, std::string* error) {
    auto fail = [error](std::string why) -> std::optional<std::vector<HelpNewStep>> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // Looks at the raw text, so input nested too deeply is turned away before a document is built
    // from it.
    if (!DataField::NestedWithin(text, DataField::kMaxDepth))
        return fail("nested deeper than " + std::to_string(DataField::kMaxDepth) + " levels");
    // The last argument turns parse exceptions off: malformed text comes back as a discarded
    // value, which the next line tests.
    json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return fail("not a JSON object");
    auto list = doc.find("steps");
    if (list == doc.end() || !list->is_array()) return fail("needs \"steps\"");
    std::vector<HelpNewStep> steps;
    const int kMaxShape = ShapeTable::kMaxId;
    try {
        for (const json& s : *list) {
            // A step is pushed only once it is complete, so size + 1 is the number of the one
            // being read, counted from 1. Pattern pieces are counted from 0: the first piece of
            // the second step is reported as step 2: "pattern"[0].
            std::string n = "step " + std::to_string(steps.size() + 1), why;
            if (!s.is_object()) return fail(n + " is not an object");
            HelpNewStep step;
            if (!DataField::Int(s, "shape", 0, kMaxShape, true, &step.blockSpawner, &why))
                return fail(n + ": " + why);
            // A missing "target" becomes a JSON null, which ReadCoord refuses, so the field is
            // required.
            if (!ReadCoord(s.value("target", json()), &step.placeTagetBlock))
                return fail(n + ": \"target\" is not [row, column]");
            // The hand aims at the target unless the step says otherwise.
            step.handTagetBlock = step.placeTagetBlock;
            if (s.contains("hand") && !ReadCoord(s["hand"], &step.handTagetBlock))
                return fail(n + ": \"hand\" is not [row, column]");
            // A missing "pattern" counts as an empty list: the step adds no blocks of its own.
            const json pattern = s.value("pattern", json::array());
            if (!pattern.is_array()) return fail(n + ": \"pattern\" is not a list");
            for (size_t k = 0; k < pattern.size(); ++k) {
                const json& p = pattern[k];
                const std::string piece = n + ": \"pattern\"[" + std::to_string(k) + "]";
                HelpNewItem item;
                if (!p.is_object() || !ReadCoord(p.value("at", json()), &item.vector))
                    return fail(piece + " has no \"at\": [row, column]");
                if (!DataField::Int(p, "shape", 0, kMaxShape, true, &item.shape, &why))
                    return fail(piece + ": " + why);
                step.items.push_back(item);
            }
            if (!DataField::Flag(s, "turn", &step.turn, &why)) return fail(n + ": " + why);
            steps.push_back(std::move(step));
        }
    } catch (const json::exception& e) {
        return fail(std::string("a value of the wrong kind: ") + e.what());
    }
    return steps;
}

std::vector<HelpNewStep> Load() {
    auto text = tl::Resources::LoadText("data/tutorial.json");
    if (!text) {
        Debug::LogError("TutorialSteps: data/tutorial.json is missing");
        return {};
    }
    std::string why;
    auto steps = Parse(*text, &why);
    if (!steps) {
        Debug::LogError("TutorialSteps: data/tutorial.json: {0}", why);
        return {};
    }
    return std::move(*steps);
}

// Stops at the first broken rule and names its step, counted from 1.
std::string Check(const std::vector<HelpNewStep>& steps, const ShapeTable& table, int rows, int columns) {
    if (steps.empty()) return "there are no steps";
    if (std::none_of(steps.begin(), steps.end(), [](const HelpNewStep& s) { return s.turn; }))
        return "no step teaches a turn";
    // One board serves all steps. Blocks that a step leaves outside its cleared lines are still
    // there when the next step's pattern is laid, so changing an early step can break a later one.
    Board board{BoardRules::Grid(rows, columns)};
    for (size_t i = 0; i < steps.size(); ++i) {
        const HelpNewStep& step = steps[i];
        std::string n = "step " + std::to_string(i + 1) + ": ";
        if (!(step.handTagetBlock == step.placeTagetBlock))
            return n + "the hand aims at " + Where(step.handTagetBlock) + ", not at the target";
        for (const HelpNewItem& item : step.items) {
            const ShapeDef* def = table.Find(item.shape);
            if (!def) return n + "unknown pattern shape " + std::to_string(item.shape);
            // Each piece is filled in before the next is tested, so two overlapping pieces are
            // reported as one that does not fit.
            std::vector<Cell> cells = board.Cover(*def, item.vector);
            if (cells.empty()) return n + "the pattern piece at " + Where(item.vector) + " does not fit";
            board.Fill(cells);
        }
        // Must come before the dealt shape is tried: only then is a line found further down surely
        // the work of the placement.
        if (board.AnyFullLine()) return n + "the pattern completes a line by itself";
        const ShapeDef* dealt = table.Find(step.blockSpawner);
        if (!dealt) return n + "unknown shape " + std::to_string(step.blockSpawner);
        // The tray check must see a playable shape, or it would start the hold-slot hint.
        if (!BoardRules::FitsAnywhere(board.grid, dealt->blocks)) return n + "the dealt shape fits nowhere";
        std::vector<Cell> asDealt = board.Cover(*dealt, step.placeTagetBlock);
        const ShapeDef* placed = dealt;
        if (step.turn) {
            // `next` is the shape after one turn. From here on the step is judged with that shape,
            // while the dealt one is kept to show that it cannot do the job.
            placed = table.Find(dealt->next);
            if (!placed) return n + "the turn step's shape does not turn";
            // The unturned shape may fit at the target, or not fit at all; it is refused only when
            // it would complete a line there.
            if (!asDealt.empty() && board.LinesWith(asDealt) > 0)
                return n + "the turn step can be done without turning the shape";
        }
        std::vector<Cell> cells = board.Cover(*placed, step.placeTagetBlock);
        if (cells.empty()) return n + "the shape does not fit at the target " + Where(step.placeTagetBlock);
        if (board.LinesWith(cells) == 0) return n + "the placement completes no line";
        // Leaves the board as the player would have it, lines cleared, for the next step.
        board.Place(cells);
    }
    return {};
}

}  // namespace TutorialSteps
