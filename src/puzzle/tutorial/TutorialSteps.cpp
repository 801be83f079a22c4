#include "puzzle/tutorial/TutorialSteps.h"

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "puzzle/tray/ShapeTable.h"

namespace {

using nlohmann::json;

bool ReadCoord(const json& j, BoardCoord* out) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number_integer() || !j[1].is_number_integer())
        return false;
    *out = {j[0].get<int>(), j[1].get<int>()};
    return true;
}

std::string Where(const BoardCoord& c) {
    return "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")";
}

// The board of the check: shape kinds per cell, -1 when empty.
class Grid {
  public:
    Grid(int rows, int columns) : rows_(rows), cols_(columns), cells_(size_t(rows * columns), -1) {}

    // The cells `def` covers with its anchor block on `at`; empty when it does not fit.
    std::vector<int> Cover(const ShapeDef& def, BoardCoord at) const {
        std::vector<int> out;
        const BlockOffset& anchor = def.blocks.front();
        for (const BlockOffset& b : def.blocks) {
            int r = at.x + b.row - anchor.row, c = at.y + b.column - anchor.column;
            if (r < 0 || c < 0 || r >= rows_ || c >= cols_ || cells_[Index(r, c)] != -1) return {};
            out.push_back(Index(r, c));
        }
        return out;
    }

    bool FitsAnywhere(const ShapeDef& def) const {
        for (int r = 0; r < rows_; ++r)
            for (int c = 0; c < cols_; ++c)
                if (!Cover(def, {r, c}).empty()) return true;
        return false;
    }

    void Fill(const std::vector<int>& cells, int id) {
        for (int i : cells)
            cells_[size_t(i)] = id;
    }

    // Rows plus columns that are full and run through one of `cells`.
    int FullLinesThrough(const std::vector<int>& cells) const {
        std::vector<bool> row(static_cast<size_t>(rows_)), col(static_cast<size_t>(cols_));
        for (int i : cells) {
            row[size_t(i / cols_)] = true;
            col[size_t(i % cols_)] = true;
        }
        int lines = 0;
        for (int r = 0; r < rows_; ++r)
            if (row[size_t(r)] && RowFull(r)) ++lines;
        for (int c = 0; c < cols_; ++c)
            if (col[size_t(c)] && ColumnFull(c)) ++lines;
        return lines;
    }

    // Lines that would be full with `cells` filled too.
    int LinesWith(const std::vector<int>& cells) const {
        Grid g = *this;
        g.Fill(cells, 0);
        return g.FullLinesThrough(cells);
    }

    bool AnyFullLine() const {
        for (int r = 0; r < rows_; ++r)
            if (RowFull(r)) return true;
        for (int c = 0; c < cols_; ++c)
            if (ColumnFull(c)) return true;
        return false;
    }

    // Fills `cells` and clears the full lines through them, rows and columns together.
    void Place(const std::vector<int>& cells, int id) {
        Fill(cells, id);
        std::vector<int> clear;
        for (int r = 0; r < rows_; ++r)
            if (RowFull(r))
                for (int c = 0; c < cols_; ++c)
                    clear.push_back(Index(r, c));
        for (int c = 0; c < cols_; ++c)
            if (ColumnFull(c))
                for (int r = 0; r < rows_; ++r)
                    clear.push_back(Index(r, c));
        for (int i : clear)
            cells_[size_t(i)] = -1;
    }

  private:
    int Index(int r, int c) const { return r * cols_ + c; }
    bool RowFull(int r) const {
        for (int c = 0; c < cols_; ++c)
            if (cells_[Index(r, c)] == -1) return false;
        return cols_ > 0;
    }
    bool ColumnFull(int c) const {
        for (int r = 0; r < rows_; ++r)
            if (cells_[Index(r, c)] == -1) return false;
        return rows_ > 0;
    }

    int rows_, cols_;
    std::vector<int> cells_;
};

}  // namespace

namespace TutorialSteps {

std::optional<std::vector<HelpNewStep>> Parse(std::string_view text, std::string* error) {
    auto fail = [error](std::string why) -> std::optional<std::vector<HelpNewStep>> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return fail("not a JSON object");
    auto list = doc.find("steps");
    if (list == doc.end() || !list->is_array()) return fail("needs \"steps\"");
    std::vector<HelpNewStep> steps;
    try {
        for (const json& s : *list) {
            std::string n = "step " + std::to_string(steps.size() + 1);
            if (!s.is_object()) return fail(n + " is not an object");
            HelpNewStep step;
            step.blockSpawner = s.value("shape", -1);
            if (!ReadCoord(s.value("target", json()), &step.placeTagetBlock))
                return fail(n + ": \"target\" is not [row, column]");
            // The hand aims at the target unless the step says otherwise.
            step.handTagetBlock = step.placeTagetBlock;
            if (s.contains("hand") && !ReadCoord(s["hand"], &step.handTagetBlock))
                return fail(n + ": \"hand\" is not [row, column]");
            const json pattern = s.value("pattern", json::array());
            if (!pattern.is_array()) return fail(n + ": \"pattern\" is not a list");
            for (const json& p : pattern) {
                HelpNewItem item;
                if (!p.is_object() || !ReadCoord(p.value("at", json()), &item.vector))
                    return fail(n + ": a pattern piece has no \"at\": [row, column]");
                item.shape = p.value("shape", -1);
                step.items.push_back(item);
            }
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

std::string Check(const std::vector<HelpNewStep>& steps, const ShapeTable& table, int rows, int columns) {
    if (int(steps.size()) != kStepCount)
        return "there are " + std::to_string(steps.size()) + " steps, not " + std::to_string(kStepCount);
    Grid grid(rows, columns);
    for (size_t i = 0; i < steps.size(); ++i) {
        const HelpNewStep& step = steps[i];
        std::string n = "step " + std::to_string(i + 1) + ": ";
        bool last = i + 1 == steps.size();
        if (!(step.handTagetBlock == step.placeTagetBlock))
            return n + "the hand aims at " + Where(step.handTagetBlock) + ", not at the target";
        for (const HelpNewItem& item : step.items) {
            const ShapeDef* def = table.Find(item.shape);
            if (!def) return n + "unknown pattern shape " + std::to_string(item.shape);
            std::vector<int> cells = grid.Cover(*def, item.vector);
            if (cells.empty()) return n + "the pattern piece at " + Where(item.vector) + " does not fit";
            grid.Fill(cells, item.shape);
        }
        if (grid.AnyFullLine()) return n + "the pattern completes a line by itself";
        const ShapeDef* dealt = table.Find(step.blockSpawner);
        if (!dealt) return n + "unknown shape " + std::to_string(step.blockSpawner);
        // The tray check must see a playable shape, or it would start the hold-slot hint.
        if (!grid.FitsAnywhere(*dealt)) return n + "the dealt shape fits nowhere";
        std::vector<int> asDealt = grid.Cover(*dealt, step.placeTagetBlock);
        const ShapeDef* placed = dealt;
        if (last) {
            placed = table.Find(dealt->next);
            if (!placed) return n + "the last step's shape does not turn";
            if (!asDealt.empty() && grid.LinesWith(asDealt) > 0)
                return n + "the last step can be done without turning the shape";
        }
        std::vector<int> cells = grid.Cover(*placed, step.placeTagetBlock);
        if (cells.empty()) return n + "the shape does not fit at the target " + Where(step.placeTagetBlock);
        if (grid.LinesWith(cells) == 0) return n + "the placement completes no line";
        grid.Place(cells, placed->id);
    }
    return {};
}

}  // namespace TutorialSteps
