// The rules of a move, free of scene objects: which cells a shape fills, which lines that
// completes, what a placement costs, which band a rescue clears, and whether anything in the
// tray or the hold slot can still be played. The components build a `Grid` from their cells
// and ask these; the unit tests pin them down as tables.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "puzzle/tray/ShapeTable.h"

namespace BoardRules {

struct Cell {
    int row = 0;
    int column = 0;
    bool operator==(const Cell&) const = default;
};

// Which cells are filled, row-major.
struct Grid {
    int rows = 0;
    int columns = 0;
    std::vector<uint8_t> filled;

    Grid() = default;
    Grid(int rows, int columns) : rows(rows), columns(columns), filled(size_t(rows) * columns, 0) {}
    // One text per row, '#' filled and anything else empty (tests and fixtures).
    static Grid FromRows(std::initializer_list<std::string_view> rowTexts);

    bool Inside(int r, int c) const { return r >= 0 && c >= 0 && r < rows && c < columns; }
    bool Filled(int r, int c) const { return Inside(r, c) && filled[size_t(r) * columns + c]; }
    void Set(int r, int c, bool on) {
        if (Inside(r, c)) filled[size_t(r) * columns + c] = on;
    }
};

// A shape's blocks in child order; the first is the anchor.
using Blocks = std::vector<BlockOffset>;

// The cells the shape fills with its anchor on `at`, in block order; empty when a block
// falls off the board or on a filled cell.
std::vector<Cell> CellsFilled(const Grid& grid, const Blocks& blocks, Cell at);
// Whether the shape fits on any cell of the board.
bool FitsAnywhere(const Grid& grid, const Blocks& blocks);

struct Lines {
    std::vector<int> rows, columns;  // in the order the cells first name them
    int Count() const { return int(rows.size() + columns.size()); }
    bool operator==(const Lines&) const = default;
};
// The rows and columns through `cells` that are full once `cells` count as filled too.
Lines CompletedLines(const Grid& grid, const std::vector<Cell>& cells);

// Turns a placement spends: one when the shape is not in the orientation its slot was dealt,
// none when it is (or when it was never dealt into a slot, as the tutorial's shapes).
int PlacementCost(int dealtKind, int placedKind, bool fromSlot);

// The four middle lines of a board side `total` long (2 to 5 on 8 and 9, 3 to 6 on 10).
std::vector<int> RescueLines(int total);

// One shape of the tray or the hold slot, as the fit check sees it.
struct ShapeFit {
    bool fits = false;        // as it is
    bool fitsTurned = false;  // in one of its other orientations
};
enum class Verdict {
    Playable,     // something can be placed
    HoldHint,     // one stuck shape and an empty hold slot: show where to park it
    NothingFits,  // the game fails
};
struct FitCheck {
    Verdict verdict = Verdict::Playable;
    std::vector<bool> canPlace;   // per shape: shown in full colour
    std::vector<bool> canAction;  // per shape: may be picked
};
// The fit check after every change of the tray: a shape is usable when it fits, or fits
// turned while turning is possible; it may be picked when usable, when the hold slot is
// empty (to park it) or while turning is possible (to turn it). No shapes: Playable.
FitCheck CheckFit(const std::vector<ShapeFit>& shapes, bool canTurn, bool holdEmpty);

}  // namespace BoardRules
