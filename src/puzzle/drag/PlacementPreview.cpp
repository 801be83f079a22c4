/*
 * Marks the board blocks a dragged shape would fill, then either takes the marks off or turns them
 * into a real placement. Show stores the target blocks and the lines they would complete in member
 * lists, and Stop or Fill later walks those same lists. Show adds to highlightingBlocks without
 * clearing it, so Stop belongs between two previews. The hint keeps a separate list and can come
 * and go independently of the drag.
 */
#include "puzzle/drag/PlacementPreview.h"

#include "puzzle/board/Block.h"
#include "puzzle/play/GamePlay.h"
#include "puzzle/rules/BoardRules.h"
#include "puzzle/tray/ShapeInfo.h"

// A block where a listed row and column cross gets f twice, so f must be harmless when repeated.
// Grid places without a block are skipped.
template <typename F>
void PlacementPreview::ForLineCells(const GamePlay& play, F f) const {
    for (int r : demoBreakingRows)
        for (int c = 0; c < play.TotalColumns(); ++c)
            if (Block* b = play.GetBlockGrid(r, c)) f(b);
    for (int c : demoBreakingCols)
        for (int r = 0; r < play.TotalRows(); ++r)
            if (Block* b = play.GetBlockGrid(r, c)) f(b);
}

void PlacementPreview::Show(const GamePlay& play, const std::vector<Block*>& cells, const SpritePtr& sprite) {
    std::vector<BoardRules::Cell> at;
    for (Block* b : cells) {
        highlightingBlocks.emplace_back(b);
        b->SetHighlightImage(sprite);
        at.push_back({b->rowID, b->columnID});
    }
    if (cells.empty()) return;
    BoardRules::Lines lines = BoardRules::CompletedLines(play.Grid(), at);
    demoBreakingRows = std::move(lines.rows);
    demoBreakingCols = std::move(lines.columns);
    ForLineCells(play, [&](Block* b) { b->SetDemoBreaking(sprite); });
}

void PlacementPreview::Stop(const GamePlay& play) {
    for (auto& ref : highlightingBlocks)
        if (Block* b = ref.get()) b->StopHighlighting();
    highlightingBlocks.clear();
    // Has to run before the line lists are cleared, because it finds its blocks through them.
    ForLineCells(play, [](Block* b) { b->StopDemoBreaking(); });
    demoBreakingRows.clear();
    demoBreakingCols.clear();
}

void PlacementPreview::Fill(const GamePlay& play, const SpritePtr& sprite, int shapeID, tl::Color effect) {
    for (auto& ref : highlightingBlocks)
        if (Block* b = ref.get()) b->SetBlockImage(sprite, shapeID, effect);
    ForLineCells(play, [&](Block* b) { b->SetBlockImage(sprite, shapeID, effect); });
    demoBreakingRows.clear();
    demoBreakingCols.clear();
}

void PlacementPreview::ShowHint(const GamePlay& play, ShapeInfo* shape) {
    // Runs before the null check, so passing a null shape simply removes the old hint.
    StopHint();
    if (!shape) return;
    BoardRules::Grid grid = play.Grid();
    std::vector<BlockOffset> blocks = shape->Offsets();
    // Marking waits for the whole scan, so finding a second place leaves no block marked.
    std::vector<BoardRules::Cell> only;
    for (int r = 0; r < grid.rows; ++r)
        for (int c = 0; c < grid.columns; ++c) {
            auto cells = BoardRules::CellsFilled(grid, blocks, {r, c});
            if (cells.empty()) continue;
            if (!only.empty()) return;  // a second place: no hint
            only = std::move(cells);
        }
    for (const BoardRules::Cell& c : only)
        if (Block* b = play.GetBlockGrid(c.row, c.column)) {
            hintBlocks.emplace_back(b);
            b->SetHintImage();
        }
}

void PlacementPreview::StopHint() {
    for (auto& ref : hintBlocks)
        if (Block* b = ref.get()) b->StopHintImage();
    hintBlocks.clear();
}
