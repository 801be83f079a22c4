/*
 * Tests placements and lines on a plain grid without changing the caller's copy. CellsFilled is
 * the one placement test, and an empty result means the shape does not go there; FitsAnywhere
 * repeats it with the anchor on each cell. CompletedLines takes the cells of a placement and looks
 * only at the lines through them. CheckFit turns fit flags worked out beforehand into one verdict
 * and two lists in the order of its input.
 */
#include "puzzle/rules/BoardRules.h"

#include <algorithm>

namespace BoardRules {

Grid Grid::FromRows(std::initializer_list<std::string_view> rowTexts) {
    int columns = 0;
    // The widest text sets the width; cells past the end of a shorter text stay empty.
    for (std::string_view r : rowTexts)
        columns = std::max(columns, int(r.size()));
    Grid g(int(rowTexts.size()), columns);
    int r = 0;
    for (std::string_view text : rowTexts) {
        for (int c = 0; c < int(text.size()); ++c)
            g.Set(r, c, text[size_t(c)] == '#');
        ++r;
    }
    return g;
}

std::vector<Cell> CellsFilled(const Grid& grid, const Blocks& blocks, Cell at) {
    std::vector<Cell> cells;
    // A shape without blocks also gives an empty list, so it counts as fitting nowhere.
    if (blocks.empty() || !grid.Inside(at.row, at.column)) return cells;
    const BlockOffset& anchor = blocks.front();
    cells.reserve(blocks.size());
    for (const BlockOffset& b : blocks) {
        // Offsets count from the first block, wherever it lies: with the anchor at (0,1) and `at`
        // (4,4), a block at (1,1) lands on (5,4).
        Cell c{at.row + b.row - anchor.row, at.column + b.column - anchor.column};
        if (!grid.Inside(c.row, c.column) || grid.Filled(c.row, c.column)) return {};
        cells.push_back(c);
    }
    return cells;
}

bool FitsAnywhere(const Grid& grid, const Blocks& blocks) {
    for (int r = 0; r < grid.rows; ++r)
        for (int c = 0; c < grid.columns; ++c)
            if (!CellsFilled(grid, blocks, {r, c}).empty()) return true;
    return false;
}

Lines CompletedLines(const Grid& grid, const std::vector<Cell>& cells) {
    Grid after = grid;
    for (const Cell& c : cells)
        after.Set(c.row, c.column, true);
    auto rowFull = [&](int r) {
        for (int c = 0; c < after.columns; ++c)
            if (!after.Filled(r, c)) return false;
        // With no columns the loop finds no gap, so this keeps an empty row from counting as full.
        return after.columns > 0;
    };
    auto columnFull = [&](int c) {
        for (int r = 0; r < after.rows; ++r)
            if (!after.Filled(r, c)) return false;
        return after.rows > 0;
    };
    auto addOnce = [](std::vector<int>& list, int v) {
        if (std::find(list.begin(), list.end(), v) == list.end()) list.push_back(v);
    };
    Lines lines;
    for (const Cell& c : cells) {
        // Set ignored such a cell, but its row or column index alone could still name a full line.
        if (!after.Inside(c.row, c.column)) continue;
        if (rowFull(c.row)) addOnce(lines.rows, c.row);
        if (columnFull(c.column)) addOnce(lines.columns, c.column);
    }
    return lines;
}

int PlacementCost(int dealtKind, int placedKind, bool fromSlot) {
    return fromSlot && dealtKind != placedKind ? 1 : 0;
}

std::vector<int> RescueLines(int total) {
    std::vector<int> lines;
    // The cast truncates toward zero, and the range test below trims small boards: a total of 2
    // starts at -1 and gives only 0 and 1.
    int first = int(float(total) * 0.5f - 2);
    for (int i = first; i < first + 4; ++i)
        if (i >= 0 && i < total) lines.push_back(i);
    return lines;
}

FitCheck CheckFit(const std::vector<ShapeFit>& shapes, bool canTurn, bool holdEmpty) {
    FitCheck out;
    bool anyUsable = false;
    for (const ShapeFit& s : shapes) {
        bool usable = s.fits || (canTurn && s.fitsTurned);
        out.canPlace.push_back(s.fits);
        out.canAction.push_back(usable || holdEmpty || canTurn);
        anyUsable = anyUsable || usable;
    }
    // The order matters: an empty list must not reach NothingFits, and two stuck shapes fail even
    // with the hold slot empty.
    if (shapes.empty() || anyUsable)
        out.verdict = Verdict::Playable;
    else if (shapes.size() == 1 && holdEmpty)
        out.verdict = Verdict::HoldHint;
    else
        out.verdict = Verdict::NothingFits;
    return out;
}

}  // namespace BoardRules
